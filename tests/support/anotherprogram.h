#pragma once

#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

// Another program on the books: a connection of its own, which waits for
// no lock. While the program holds the open company's books
// (openCompanyDb, data/globals.h), its every read and write of them is
// refused (SQLITE_BUSY).
class AnotherProgram {
public:
    explicit AnotherProgram(const QString &file)
    {
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    }
    ~AnotherProgram() { sqlite3_close(m_db); }
    AnotherProgram(const AnotherProgram &) = delete;
    AnotherProgram &operator=(const AnotherProgram &) = delete;

    // SQLite's result of sql, the primary code; a transaction a statement
    // left open is rolled back.
    int run(const char *sql, bool keepOpen = false)
    {
        const int code = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) & 0xff;
        if (code != SQLITE_OK && !keepOpen && !sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "rollback", nullptr, nullptr, nullptr);
        return code;
    }

private:
    sqlite3 *m_db = nullptr;
};
