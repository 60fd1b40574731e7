#include "lists/IconRules.h"

#include "data/Database.h"

int IconRules::iconFor(const ResultSet& row) const {
    int icon = m_default;
    // Every rule is checked, so when two rules match, the later rule's icon is the one kept.
    for (const IconRule& rule : m_rules) {
        if (!rule.field.isEmpty() && row.FieldText(rule.field) == rule.value) icon = rule.icon;
    }
    return icon;
}
