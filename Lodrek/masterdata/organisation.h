#pragma once

#include "data/globals.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The company row of ORGANISATION: always the row with ID 1.
namespace organisation {

inline constexpr qint64 kCompanyRowId = 1;

// The company row's values in OrgRecord's order; nullopt when there is no
// row 1, and when the read failed (then with *error, when given: an editor
// must not take a row it could not read for none and save over it).
std::optional<OrgRecord> load(const QSqlDatabase &db, QString *error = nullptr);
// Writes values as row 1: an update when the row exists, else an insert of
// row 1 itself. False with the database's text when nothing was stored.
bool save(const QSqlDatabase &db, const OrgRecord &values, QString *error);

} // namespace organisation
