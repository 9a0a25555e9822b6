#pragma once

#include "data/sql.h"
#include "ui/filtersettings.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

// The rows of a document list: one per stored document of a type that the
// filter lets through, in the order they were entered. Values in column
// order: ID, ENTRYNO, DOCNO, DOCDATE, client NAME, ACCOUNT, TOTALSUM, then
// for invoices PAYSUM and DUEDATE, then DEPARTMENTID and PROJECTID.
namespace docList {

int columnCount(const QString &docType); // 11 for invoices, 9 otherwise
// Every non-empty field of the filter applies, active or not.
sql::Expr condition(const QString &docType, const FilterSettings &filter);
QList<QVariantList> load(const QSqlDatabase &db, const QString &docType, const FilterSettings &filter);
// One document's row, whatever its type or the filter.
std::optional<QVariantList> row(const QSqlDatabase &db, const QString &docType, qint64 id);

} // namespace docList
