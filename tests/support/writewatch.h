#pragma once

#include "data/globals.h"
#include "data/sqlfunctions.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <sqlite3.h>

// Calls back once from inside the first statement on the company connection
// that begins as written ("insert into DEPARTMENT", "update DOCHEADER"),
// while SQLite runs it (its progress handler, between the statement's start
// and its end): what the program does then happens while the row is
// written, as it would in a busy wait or a loop run inside the write.
class WriteWatch {
public:
    WriteWatch(const QString &statementStart, std::function<void()> during)
        : m_start(statementStart.toUtf8().toLower()), m_during(std::move(during))
    {
        m_db = sql::sqliteConnection(companyDb());
        if (!m_db)
            return;
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE, &WriteWatch::traced, this);
        sqlite3_progress_handler(m_db, 1, &WriteWatch::progress, this);
    }
    ~WriteWatch()
    {
        if (!m_db)
            return;
        sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    }
    WriteWatch(const WriteWatch &) = delete;
    WriteWatch &operator=(const WriteWatch &) = delete;

    // Whether the call back ran, and the statement was running through it.
    bool calledDuringTheWrite() const { return m_called && m_busyThrough; }

private:
    static int traced(unsigned kind, void *self, void *statement, void *)
    {
        auto *watch = static_cast<WriteWatch *>(self);
        auto *stmt = static_cast<sqlite3_stmt *>(statement);
        if (kind == SQLITE_TRACE_STMT && !watch->m_called && !watch->m_running) {
            if (QByteArray(sqlite3_sql(stmt)).trimmed().toLower().startsWith(watch->m_start))
                watch->m_running = stmt;
        } else if (kind == SQLITE_TRACE_PROFILE && stmt == watch->m_running) {
            watch->m_running = nullptr;
        }
        return 0;
    }

    static int progress(void *self)
    {
        auto *watch = static_cast<WriteWatch *>(self);
        if (!watch->m_running || watch->m_called)
            return 0;
        watch->m_called = true;
        sqlite3_stmt *write = watch->m_running;
        watch->m_during();
        watch->m_busyThrough = sqlite3_stmt_busy(write) != 0 && watch->m_running == write;
        return 0;
    }

    sqlite3 *m_db = nullptr;
    QByteArray m_start;
    std::function<void()> m_during;
    sqlite3_stmt *m_running = nullptr;
    bool m_called = false;
    bool m_busyThrough = false;
};
