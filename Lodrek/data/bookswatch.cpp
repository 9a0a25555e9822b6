#include "data/bookswatch.h"

#include "data/globals.h"
#include "data/sidefiles.h"
#include "data/sqlfunctions.h"

#include <QFile>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// What a write to the file changes: its size and times (contents and
// metadata, which no program sets back), and which file the name holds.
struct FileState {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    qint64 mtimeSec = 0, mtimeNsec = 0, ctimeSec = 0, ctimeNsec = 0;
    friend bool operator==(const FileState &, const FileState &) = default;
};

std::optional<FileState> stateOf(const QByteArray &file)
{
    struct stat st {};
    if (::stat(file.constData(), &st) != 0)
        return std::nullopt;
    return FileState{st.st_dev,
                     st.st_ino,
                     st.st_size,
                     qint64(st.st_mtim.tv_sec),
                     qint64(st.st_mtim.tv_nsec),
                     qint64(st.st_ctim.tv_sec),
                     qint64(st.st_ctim.tv_nsec)};
}

struct Watch {
    QString connection; // empty while nothing is watched, or the books are closed
    QByteArray file;    // empty while nothing is watched
    qint64 dataVersion = -1;
    std::optional<FileState> state; // as the program's last write left the file
    bool elsewhere = false;
};

Watch &watch()
{
    static Watch w;
    return w;
}

// SQLite's data version of db: it changes with every commit of another
// connection to its file, never with one of its own. The pragma starts a
// read of its own, so it tells the file as it is now. -1 when it does not read.
qint64 dataVersionOf(const QSqlDatabase &db)
{
    sqlite3 *handle = sql::sqliteConnection(db);
    if (!handle)
        return -1;
    sqlite3_stmt *statement = nullptr;
    qint64 version = -1;
    if (sqlite3_prepare_v2(handle, "pragma data_version", -1, &statement, nullptr) == SQLITE_OK
        && sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return version;
}

bool watched(const QSqlDatabase &db) { return !watch().connection.isEmpty() && db.connectionName() == watch().connection; }

// The file as the program's last write left it, or something else wrote it.
void look()
{
    Watch &w = watch();
    if (w.elsewhere)
        return;
    const std::optional<FileState> now = stateOf(w.file);
    w.elsewhere = !now || !w.state || *now != *w.state;
}

} // namespace

void watchCompanyBooks()
{
    const QSqlDatabase db = companyDb();
    Watch &w = watch();
    w = Watch{};
    if (!db.isOpen())
        return;
    w.connection = db.connectionName();
    w.file = QFile::encodeName(db.databaseName());
    w.dataVersion = dataVersionOf(db);
    w.state = stateOf(w.file);
    w.elsewhere = w.dataVersion < 0 || !w.state;
}

void keepWatchingCompanyBooks()
{
    const QSqlDatabase db = companyDb();
    Watch &w = watch();
    if (w.file.isEmpty() || !w.connection.isEmpty() || !db.isOpen() || QFile::encodeName(db.databaseName()) != w.file) {
        watchCompanyBooks();
        watch().elsewhere = true;
        return;
    }
    look();
    w.connection = db.connectionName();
    w.dataVersion = dataVersionOf(db);
    w.elsewhere = w.elsewhere || w.dataVersion < 0;
}

bool companyBooksWrittenElsewhere()
{
    Watch &w = watch();
    if (w.connection.isEmpty())
        return true;
    look();
    // SQLite's read looks at the side files, and waits on a pipe there or
    // removes it: what is no file of SQLite's kind is another program's.
    if (!w.elsewhere && !irregularCompanyFile(QFile::decodeName(w.file)).isEmpty())
        w.elsewhere = true;
    if (!w.elsewhere) {
        const qint64 version = dataVersionOf(QSqlDatabase::database(w.connection, false));
        w.elsewhere = version < 0 || version != w.dataVersion;
    }
    return w.elsewhere;
}

void stopWatchingCompanyBooks() { watch() = Watch{}; }

void companyBooksClosing()
{
    if (!watch().connection.isEmpty())
        companyBooksWrittenElsewhere();
}

void companyBooksClosed()
{
    Watch &w = watch();
    if (w.connection.isEmpty())
        return;
    w.connection.clear();
    w.state = stateOf(w.file);
}

void companyWriteBegins(const QSqlDatabase &db)
{
    if (watched(db))
        look();
}

void companyWriteEnded(const QSqlDatabase &db)
{
    if (watched(db))
        watch().state = stateOf(watch().file);
}
