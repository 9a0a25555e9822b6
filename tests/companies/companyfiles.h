#pragma once

// Shared fixture of the company file tests: each test runs in a private
// temporary folder made the current directory, as the program keeps the
// company list, the databases and the archives there.

#include "data/globals.h"
#include "companies/companylist.h"
#include "companies/journals.h"
#include "data/sidefiles.h"
#include "data/sidefiles_fortests.h"
#include "companies/zipreader.h"
#include "companies/zipstream.h"

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>

namespace companytest {

inline QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The data of entry index of an opened archive, expected to read whole.
inline QByteArray entryBytes(ZipReader &zip, qint64 index)
{
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    EXPECT_EQ(zip.extract(index, buf), ZipReader::Result::Ok) << index;
    return data;
}

// An archive of the given entries, written by the program's own writer.
inline void makeArchive(const QString &name, const QList<std::pair<QString, QByteArray>> &entries)
{
    xZipStream zip(name);
    for (const auto &[entry, data] : entries)
        ASSERT_TRUE(zip.AddString(data, entry, {}, QDateTime(QDate(2026, 12, 11), QTime(10, 0))));
    ASSERT_TRUE(zip.Finish());
}

// archive (bytes of a ZIP archive without a comment) with its entry index
// marked as made on Unix with the file mode mode (S_IFLNK | 0777: a link,
// whose data are its target's name), in the central directory's version
// made by and external attributes, as Info-ZIP's zip --symlinks writes it.
inline QByteArray withUnixMode(QByteArray archive, int index, quint32 mode)
{
    const auto le16 = [&archive](qsizetype at) { return int(quint8(archive[at]) | (quint8(archive[at + 1]) << 8)); };
    const auto le32 = [&](qsizetype at) { return quint32(le16(at)) | (quint32(le16(at + 2)) << 16); };
    qsizetype at = qsizetype(le32(archive.size() - 6)); // the central directory's offset
    for (int i = 0; i < index; ++i)
        at += 46 + le16(at + 28) + le16(at + 30) + le16(at + 32);
    archive[at + 5] = char(3); // Unix
    const quint32 attributes = mode << 16;
    for (int b = 0; b < 4; ++b)
        archive[at + 38 + b] = char((attributes >> (8 * b)) & 0xff);
    return archive;
}

// archive (bytes of a ZIP archive without a comment, as makeArchive writes
// it) with its last entry declaring size bytes, a ZIP64 size as large as
// wanted; its data stay as they are, so only an entry that is never
// extracted reads as it declares.
inline QByteArray withDeclaredSize(QByteArray archive, quint64 size)
{
    const auto le16 = [&archive](qsizetype at) { return int(quint8(archive[at]) | (quint8(archive[at + 1]) << 8)); };
    const auto le32 = [&](qsizetype at) { return quint32(le16(at)) | (quint32(le16(at + 2)) << 16); };
    const auto put = [&archive](qsizetype at, quint64 value, int bytes) {
        for (int b = 0; b < bytes; ++b)
            archive[at + b] = char((value >> (8 * b)) & 0xff);
    };
    const qsizetype end = archive.size() - 22; // the end record
    const qsizetype directory = qsizetype(le32(end + 16));
    qsizetype central = directory;
    for (int i = 1; i < le16(end + 10); ++i)
        central += 46 + le16(central + 28) + le16(central + 30) + le16(central + 32);
    const qsizetype local = qsizetype(le32(central + 42));
    // Both sizes in the extra field, in the local header and the central one alike.
    const quint32 compressed = le32(central + 20);
    QByteArray extra(20, '\0');
    const auto putExtra = [&extra](qsizetype at, quint64 value, int bytes) {
        for (int b = 0; b < bytes; ++b)
            extra[at + b] = char((value >> (8 * b)) & 0xff);
    };
    putExtra(0, 0x0001, 2);
    putExtra(2, 16, 2);
    putExtra(4, size, 8);
    putExtra(12, compressed, 8);
    // The central header first: the local one's growth moves it.
    put(central + 20, 0xFFFFFFFF, 4);
    put(central + 24, 0xFFFFFFFF, 4);
    put(central + 30, quint64(extra.size()), 2);
    archive.insert(central + 46 + le16(central + 28), extra);
    put(end + extra.size() + 12, le32(end + extra.size() + 12) + quint64(extra.size()), 4);
    put(local + 18, 0xFFFFFFFF, 4);
    put(local + 22, 0xFFFFFFFF, 4);
    put(local + 28, quint64(extra.size()), 2);
    archive.insert(local + 30 + le16(local + 26), extra);
    const qsizetype endNow = archive.size() - 22;
    put(endNow + 16, quint64(directory + extra.size()), 4);
    return archive;
}

// The built empty-company template.
inline QString templateDb() { return QStringLiteral(LODREK_TEMPLATE_DIR "/tyhi.db"); }

// Runs a statement on a private connection to a company file (never on companyDb).
inline bool execSql(const QString &file, const QString &sql)
{
    const QString name = QStringLiteral("companytest-") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            ok = q.exec(sql);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// Runs a statement on the open company's own connection (companyDb), as the
// program's own work does: the program holds the books it opened, so no
// other connection writes them meanwhile.
inline bool execOnOpenCompany(const QString &sql) { return QSqlQuery(companyDb()).exec(sql); }

// Makes file, when it is not there, a copy of the empty-company template,
// writable: books a test then adds tables and rows to are still a company's
// books, which a restore, an import or a copy takes.
inline bool seedBooks(const QString &file)
{
    if (QFileInfo::exists(file))
        return true;
    return QFile::copy(templateDb(), file) && QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

// Whole books of a company named name: the empty-company template with its
// company record, made in a folder of its own; with extra bytes of text in
// one more row, for a file of some size.
inline QByteArray companyBooks(const QString &name, int extra = 0)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("books.db"));
    EXPECT_TRUE(seedBooks(file));
    EXPECT_TRUE(execSql(file, QStringLiteral("insert into ORGANISATION (ID, NAME) values (1, '%1')").arg(name)));
    if (extra > 0) {
        EXPECT_TRUE(execSql(
            file, QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('X', '%1')").arg(QString(extra, u'v'))));
    }
    return readBytes(file);
}

// The first value of a statement run on a connection of its own to
// database, opened with options.
inline QVariant firstValueThrough(const QString &database, const QString &options, const QString &sql)
{
    const QString name = QStringLiteral("scalar-") + QUuid::createUuid().toString();
    QVariant v;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(database);
        db.setConnectOptions(options);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                v = q.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return v;
}

// The first value of a statement run on a private connection to a company file.
inline QVariant scalarOf(const QString &file, const QString &sql) { return firstValueThrough(file, QString(), sql); }

// The first value of a statement run on file read by itself, as the
// program's own checks read it (databaseAloneName): for books the program
// holds open, which no other connection reads meanwhile. What a log beside
// file holds is not read.
inline QVariant scalarAlone(const QString &file, const QString &sql)
{
    return firstValueThrough(QString::fromLatin1(databaseAloneName(file)),
                             QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"), sql);
}

// While it lives, a settle that meets another connection's write under way
// says so at once: a test's write under way never ends by itself, so the
// busy time would be waited out for nothing.
class NoSettleWait {
public:
    NoSettleWait() : m_before(settleBusyTime()) { setSettleBusyTime(std::chrono::milliseconds(0)); }
    ~NoSettleWait() { setSettleBusyTime(m_before); }
    NoSettleWait(const NoSettleWait &) = delete;
    NoSettleWait &operator=(const NoSettleWait &) = delete;

private:
    std::chrono::milliseconds m_before;
};

// Fills file with rows rows of books, then runs during while a change of
// every row is under way on another connection, begun with begin ("begin",
// "begin immediate", "begin exclusive"); the change is rolled back after.
// With many rows its changed pages are already in the file and its journal
// synced; with one it is in that connection's cache alone.
inline void whileChangeUnderWay(const QString &file, int rows, const std::function<void()> &during,
                                const QString &begin = QStringLiteral("begin"))
{
    ASSERT_TRUE(seedBooks(file));
    ASSERT_TRUE(execSql(file, QStringLiteral("create table T (ID integer primary key, V text)")));
    ASSERT_TRUE(execSql(file,
                        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                       "insert into T (V) select 'vana ' || i from n")
                            .arg(rows)));
    const QString name = QStringLiteral("crash-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // A tiny cache makes SQLite write changed pages into the file before the commit.
        ASSERT_TRUE(q.exec(QStringLiteral("pragma cache_size = 2")));
        ASSERT_TRUE(q.exec(begin));
        ASSERT_TRUE(q.exec(QStringLiteral("update T set V = 'uus ' || ID || ' ' || hex(randomblob(40))")));
        ASSERT_TRUE(QFileInfo::exists(file + QStringLiteral("-journal")));
        {
            const NoSettleWait noWait;
            during();
        }
        ASSERT_TRUE(q.exec(QStringLiteral("rollback")));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// A database file of rows rows, and beside copy a snapshot of it taken in the
// middle of a transaction that changed every row: copy plus copy-journal is
// what a crash leaves (a hot journal). The original ends rolled back.
inline void makeCrashedCopy(const QString &file, int rows, const QString &copy)
{
    whileChangeUnderWay(file, rows, [&file, &copy] {
        ASSERT_TRUE(QFile::copy(file, copy));
        ASSERT_TRUE(QFile::copy(file + QStringLiteral("-journal"), copy + QStringLiteral("-journal")));
    });
}

// Every file of a folder with its bytes, to show that nothing changed.
inline QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> out;
    const QFileInfoList infos = QDir(dir).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : infos)
        out.insert(fi.fileName(), fi.isDir() ? QByteArray("<dir>") : readBytes(fi.filePath()));
    return out;
}

// "unzip -t" on an archive: true when it tests clean; skipped (true) when
// unzip is not installed.
inline bool unzipTests(const QString &archive, QString *output = nullptr)
{
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    if (unzip.isEmpty())
        return true;
    QProcess p;
    p.start(unzip, {QStringLiteral("-t"), archive});
    p.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Runs a test inside work/ of a private folder (the parent stays free, to
// show that nothing is written outside the program's folder).
class InFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        m_previous = QDir::currentPath();
        ASSERT_TRUE(QDir(m_root.path()).mkdir(QStringLiteral("work")));
        m_dir = m_root.filePath(QStringLiteral("work"));
        ASSERT_TRUE(QDir::setCurrent(m_dir));
    }
    void TearDown() override
    {
        closeCompanyDb();
        companyDbPath().clear();
        companyName().clear();
        companyTitle() = programTitle();
        Params().clear();
        QDir::setCurrent(m_previous);
    }
    QString dir() const { return m_dir; }
    QString root() const { return m_root.path(); }
    QString path(const QString &name) const { return QDir(m_dir).filePath(name); }

private:
    QTemporaryDir m_root;
    QString m_dir;
    QString m_previous;
};

} // namespace companytest
