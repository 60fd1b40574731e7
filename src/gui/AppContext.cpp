/*
 * Reads the database password from the shared settings, which must be set.
 */
#include "gui/AppContext.h"

#include "data/Settings.h"

QString AppContext::databasePassword() const {
    return ShopFiles::DatabasePassword(*settings);
}
