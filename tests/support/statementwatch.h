#pragma once

#include "data/globals.h"
#include "data/sqlfunctions.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <sqlite3.h>

// Calls back with the text of every statement run on the company
// connection while it lives.
class StatementWatch {
public:
    explicit StatementWatch(std::function<void(const QString &)> onStatement) : m_onStatement(std::move(onStatement))
    {
        m_db = sql::sqliteConnection(companyDb());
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
    // The lines of the query plan of a statement's text, its parameters unbound.
    QStringList plan(const QString &text) const
    {
        QStringList lines;
        sqlite3_stmt *statement = nullptr;
        const QByteArray sql = "explain query plan " + text.toUtf8();
        if (m_db && sqlite3_prepare_v2(m_db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW)
                lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 3)));
        sqlite3_finalize(statement);
        return lines;
    }

private:
    static int traced(unsigned, void *self, void *, void *text)
    {
        static_cast<StatementWatch *>(self)->m_onStatement(QString::fromUtf8(static_cast<const char *>(text)));
        return 0;
    }
    sqlite3 *m_db = nullptr;
    std::function<void(const QString &)> m_onStatement;
};
