#include "data/booksversion.h"

#include "data/dberror.h"
#include "data/sql.h"

bool readBooksVersion(const QSqlDatabase &db, BooksVersion &version, QString *error)
{
    sql::Query q(db);
    return readBooksVersion(q, version, error);
}

bool readBooksVersion(sql::Query &q, BooksVersion &version, QString *error)
{
    // The pragma starts a read of its own, so its data version is that of
    // the file now, not of the last read of this connection. Its one row is
    // read to the end, so that no read stays open. A change of the schema
    // changes no row, and this connection's own commits leave its data
    // version: the schema's version counts them.
    bool found = false;
    const bool read = q.forEachRow(sql::Statement{QStringLiteral("select total_changes(), data_version, schema_version "
                                                                 "from pragma_data_version, pragma_schema_version"),
                                                  {}},
                                   [&] {
                                       version = {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()};
                                       found = true;
                                   });
    if (read && found)
        return true;
    if (error)
        *error = q.error().isEmpty() ? unknownDbErrorText() : q.error();
    return false;
}
