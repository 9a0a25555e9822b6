#pragma once

#include "data/sql.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

namespace sql {

// A statement prepared once and run many times with new values: the batch
// writers' way to touch thousands of rows without parsing the SQL per row.
// The shape is built with the statement builders; its bound values only fix
// the number and order of the parameters, which run() then supplies.
//
//   sql::Prepared upd(db, sql::Update(col::ENTRIES).set(col::ENTRYNO, 0).where(col::ID == 0));
//   for (...) if (!upd.run({n, id})) return fail(upd.error());
class Prepared {
public:
    Prepared(const QSqlDatabase &db, const Statement &shape);

    bool isPrepared() const { return m_prepared; }
    // Binds values in order (as sql::boundValue writes them) and executes;
    // false with error() set when preparing or executing failed.
    bool run(const QVariantList &values);
    bool next() { return m_query.next(); } // rows of a prepared select
    QVariant value(int index) const { return m_query.value(index); }
    int rowsAffected() const { return m_query.numRowsAffected(); }
    qint64 lastInsertId() const;
    QString error() const { return m_error; }

private:
    QSqlDatabase m_db;
    QSqlQuery m_query;
    int m_count = 0;
    bool m_prepared = false;
    QString m_error;
};

} // namespace sql
