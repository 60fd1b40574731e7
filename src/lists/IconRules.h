#pragma once

#include <QString>
#include <QVector>

class ResultSet;

// The picture of a row of the main list:
//   0 book in the shop, 1 book rented out, 2 book lost,
//   3 初级会员 (or any unknown level), 4 中级会员, 5 高级会员, 6 VIP会员,
//   7 rental not yet paid, 8 rental paid.
// A row gets the default picture unless a rule matches: a rule names a field, the exact text it must
// hold and the picture it then gets. Rules are tried in order and a later match wins.
struct IconRule {
    QString field;  // empty: the rule is ignored
    QString value;
    int icon = 0;
};

class IconRules {
public:
    IconRules() = default;
    explicit IconRules(int defaultIcon, QVector<IconRule> rules = {})
        : m_default(defaultIcon), m_rules(std::move(rules)) {}

    int defaultIcon() const { return m_default; }
    const QVector<IconRule>& rules() const { return m_rules; }

    // The picture of the current record of `row`.
    int iconFor(const ResultSet& row) const;

private:
    int m_default = 0;
    QVector<IconRule> m_rules;
};
