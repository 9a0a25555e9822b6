#pragma once

// Statements of the benchmarks' company generators, each failure named on
// stderr. Header-only.

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <cstdio>

namespace bench {

inline bool run(QSqlQuery &q, const QString &text)
{
    if (q.exec(text))
        return true;
    std::fprintf(stderr, "failed: %s\n", qPrintable(text));
    return false;
}

// Executes the prepared statement with the values bound.
inline bool execPrepared(QSqlQuery &q)
{
    if (q.exec())
        return true;
    std::fprintf(stderr, "failed: %s: %s\n", qPrintable(q.lastQuery()), qPrintable(q.lastError().text()));
    return false;
}

} // namespace bench
