#pragma once

#include "data/sql.h"
#include "documents/doclistcolumns.h"
#include "core/filtersettings.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <limits>
#include <optional>

// The rows of a document list: one per stored document of a type that the
// filter lets through, in the order they were entered. Values in the order
// of the list's columns (doclistcolumns.h), tradeColumns for the trade
// document lists.
namespace docList {

// Every non-empty field of the filter applies, active or not.
sql::Expr condition(const QString &docType, const FilterSettings &filter);
// The part every document list shares: the type, and the filter's period,
// client, account, department and project, on DOCHEADER's columns. What
// the paid state means is each list's own.
sql::Expr filterCondition(const QString &docType, const FilterSettings &filter);
// The rows of the documents that meet cond, in the order they were
// entered, with the values of columns; false, with *error, when they cannot
// be read (rows then holds those read).
bool loadRows(const QSqlDatabase &db, const QList<Column> &columns, const sql::Expr &cond, QList<QVariantList> &rows,
              QString *error = nullptr);
// The row of document id with the values of columns; nullopt when it is not
// stored (*error empty) or cannot be read (*error set).
std::optional<QVariantList> loadRow(const QSqlDatabase &db, const QList<Column> &columns, qint64 id, QString *error = nullptr);
// False, with *error, when the rows cannot be read (rows then holds those read).
bool load(const QSqlDatabase &db, const QString &docType, const FilterSettings &filter, QList<QVariantList> &rows,
          QString *error = nullptr);
// Where a list read in slices has come to: the last document id taken in
// (the next slice starts after it), and whether it was the last slice.
struct Slice {
    qint64 after = std::numeric_limits<qint64>::min();
    bool last = false;
};
// The next slice of load's rows: those of the next `documents` documents of
// the type in ID order that the filter lets through (all the rest in the
// last slice), so that a list is read in bounded steps however few rows the
// filter lets through. The rows of all slices are load's, in its order.
// False, with *error, when they cannot be read (slice then unchanged).
bool loadSlice(const QSqlDatabase &db, const QString &docType, const FilterSettings &filter, qsizetype documents, Slice &slice,
               QList<QVariantList> &rows, QString *error = nullptr);
// The rows of a list query, the first `columns` values of each; false, with
// *error, when they cannot be read (out then holds those read).
bool fetchRows(const QSqlDatabase &db, const sql::Select &s, int columns, QList<QVariantList> &out, QString *error = nullptr);
// The first row of a list query; nullopt when there is none (*error empty)
// or it cannot be read (*error set).
std::optional<QVariantList> fetchRow(const QSqlDatabase &db, const sql::Select &s, int columns, QString *error = nullptr);

// One document's row, whatever its type or the filter; nullopt when it is not
// stored (*error empty) or cannot be read (*error set).
std::optional<QVariantList> row(const QSqlDatabase &db, const QString &docType, qint64 id, QString *error = nullptr);

} // namespace docList
