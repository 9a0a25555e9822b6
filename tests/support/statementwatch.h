#pragma once

#include "data/globals.h"

#include <QSqlDriver>
#include <QString>
#include <functional>
#include <sqlite3.h>

// Calls back with the text of every statement run on the company
// connection while it lives.
class StatementWatch {
public:
    explicit StatementWatch(std::function<void(const QString &)> onStatement) : m_onStatement(std::move(onStatement))
    {
        const QVariant handle = companyDb().driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3 *const *>(handle.constData());
        if (m_db)
            sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementWatch::traced, this);
    }
    ~StatementWatch()
    {
        if (m_db)
            sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }
    StatementWatch(const StatementWatch &) = delete;
    StatementWatch &operator=(const StatementWatch &) = delete;

    // The connection watched; null when the company connection is no SQLite one.
    sqlite3 *handle() const { return m_db; }

private:
    static int traced(unsigned, void *self, void *, void *text)
    {
        static_cast<StatementWatch *>(self)->m_onStatement(QString::fromUtf8(static_cast<const char *>(text)));
        return 0;
    }
    sqlite3 *m_db = nullptr;
    std::function<void(const QString &)> m_onStatement;
};
