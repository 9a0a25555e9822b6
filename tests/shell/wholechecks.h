#pragma once

// How many of SQLite's whole checks (integrity_check) the program's own
// connections run: books read through as they open, or not.

#include <QByteArray>
#include <functional>
#include <sqlite3.h>

namespace wholecheck {

inline int &count()
{
    static int checks = 0;
    return checks;
}

// Called as each whole check begins, before SQLite reads a page of it.
inline std::function<void()> &atEachCheck()
{
    static std::function<void()> call;
    return call;
}

inline int countWholeCheck(unsigned, void *, void *statement, void *)
{
    const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(statement));
    if (sql && qstrnicmp(sql, "pragma integrity_check", 22) == 0) {
        ++count();
        if (atEachCheck())
            atEachCheck()();
    }
    return 0;
}

inline int traceWholeChecks(sqlite3 *db, const char **, const struct sqlite3_api_routines *)
{
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, countWholeCheck, nullptr);
    return SQLITE_OK;
}

} // namespace wholecheck

// The whole checks of every connection opened since the counting began.
inline int &wholeChecks() { return wholecheck::count(); }

// Counts the whole checks of every connection opened while it lives, and
// calls atEachCheck, when given, as each begins: the check's first step.
struct WholeCheckCount {
    explicit WholeCheckCount(std::function<void()> atEachCheck = {})
    {
        wholeChecks() = 0;
        wholecheck::atEachCheck() = std::move(atEachCheck);
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(wholecheck::traceWholeChecks));
    }
    ~WholeCheckCount()
    {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(wholecheck::traceWholeChecks));
        wholecheck::atEachCheck() = {};
    }
    WholeCheckCount(const WholeCheckCount &) = delete;
    WholeCheckCount &operator=(const WholeCheckCount &) = delete;
};
