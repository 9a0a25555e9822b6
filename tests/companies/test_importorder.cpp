#include "companies/archiveshared.h"
#include "companies/booksmark.h"
#include "companies/importdb.h"
#include "companies/restore.h"
#include "companyfiles.h"
#include "../../fuzz/archive_input.h"

#include <QtEndian>
#include <functional>

// An archive made of a folder of books after a crash holds a company file
// with the journal or log the crash left beside it, in whatever order the
// folder lists them. The restore and the import give the company its
// committed books either way, and a side file never reaches any file but
// its own.

using namespace companytest;

namespace {

using fuzzinput::Told;

const QString kCompany = QStringLiteral("Lodrek0001.db");
const QString kUnchanged = QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles");

// What a company file opens to, row for row, with its integrity first.
QStringList rowsOf(const QString &file)
{
    QStringList out{scalarOf(file, QStringLiteral("pragma integrity_check")).toString()};
    const QString name = QStringLiteral("rows-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("select ID, V from T order by ID")))
                while (q.next())
                    out << q.value(0).toString() + u' ' + q.value(1).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// "" when both files open to the same books; else the first difference.
std::string booksDiffer(const QString &file, const QStringList &expected)
{
    const QStringList rows = rowsOf(file);
    for (qsizetype i = 0; i < std::max(rows.size(), expected.size()); ++i)
        if (rows.value(i) != expected.value(i))
            return QStringLiteral("line %1 of %2: \"%3\", expected \"%4\"")
                .arg(i)
                .arg(rows.size())
                .arg(rows.value(i), expected.value(i))
                .toStdString();
    return {};
}

// A company file in write-ahead-log mode with rows rows in the file itself
// and a committed change of every row in its log alone, copied with its log
// and the log's shared memory into copy while the connection is open: what
// a crash leaves. The original ends with the change in the file.
void makeCrashedWalCopy(const QString &file, int rows, const QString &copy)
{
    ASSERT_TRUE(seedBooks(file));
    const QString name = QStringLiteral("wal-") + QUuid::createUuid().toString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("pragma journal_mode = wal")));
        ASSERT_TRUE(q.next());
        ASSERT_EQ(q.value(0).toString(), QStringLiteral("wal"));
        ASSERT_TRUE(q.exec(QStringLiteral("pragma wal_autocheckpoint = 0")));
        ASSERT_TRUE(q.exec(QStringLiteral("create table T (ID integer primary key, V text)")));
        ASSERT_TRUE(q.exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                          "insert into T (V) select 'vana ' || i from n")
                               .arg(rows)));
        ASSERT_TRUE(q.exec(QStringLiteral("pragma wal_checkpoint(truncate)")));
        ASSERT_TRUE(q.exec(QStringLiteral("update T set V = 'uus ' || ID || ' ' || hex(randomblob(40))")));
        q.finish();
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            ASSERT_TRUE(QFile::copy(file + suffix, copy + suffix)) << suffix.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    ASSERT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
}

// The company list of the folder, and that of the archive.
QByteArray presentList() { return companyListBytes({{QStringLiteral("0001"), QStringLiteral("Praegune"), kCompany}}); }
QByteArray archiveList() { return companyListBytes({{QStringLiteral("0001"), QStringLiteral("Arhiivist"), kCompany}}); }

class ImportOrder : public InFolder {
protected:
    void SetUp() override
    {
        InFolder::SetUp();
        // The present company: other books in a file of the same name.
        ASSERT_TRUE(seedBooks(kCompany));
        ASSERT_TRUE(execSql(kCompany, QStringLiteral("create table T (ID integer primary key, V text)")));
        ASSERT_TRUE(execSql(kCompany,
                            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                           "where i < 3000) insert into T (V) select 'praegune ' || i from n")));
        ASSERT_TRUE(writeBytes(kCompanyListFile, presentList()));
        ASSERT_TRUE(QDir(root()).mkdir(QStringLiteral("made")));
    }

    QString made(const QString &name) const { return QDir(root()).filePath(QStringLiteral("made/") + name); }
    QString archive() const { return QDir(root()).filePath(QStringLiteral("a.zip")); }
};

// Every way a company file comes out of an archive: "Kõik" and "Praegune"
// of the restore (the open company's file, its connection closed for it),
// and the import.
struct Way {
    const char *what;
    // What it told, and the company list it leaves.
    std::function<QStringList()> run;
    QByteArray (*listAfter)();
    QStringList done; // what it tells when the company came back
    // What it tells when the entry entry, the company file itself or a side
    // file, does not read whole.
    std::function<QStringList(const QString &entry)> refused;
};

const Way kWays[] = {
    {"Kõik",
     [] {
         Told told;
         RestoreTask task(told.io());
         task.ReadCompanyList();
         task.RestoreAll(QDir(QStringLiteral("..")).absoluteFilePath(QStringLiteral("a.zip")));
         return told.texts();
     },
     presentList,
     {QStringLiteral("Andmebaasid varukoopiast taastatud")},
     [](const QString &entry) { return QStringList{archivetext::restoreFailed(entry)}; }},
    {"Praegune",
     [] {
         EXPECT_TRUE(openCompanyDb(kCompany));
         companyDbPath() = kCompany;
         Told told;
         EXPECT_TRUE(
             RestoreTask(told.io()).RestoreOne(QDir(QStringLiteral("..")).absoluteFilePath(QStringLiteral("a.zip")), kCompany));
         EXPECT_FALSE(companyDb().isOpen());
         companyDbPath().clear();
         return told.texts();
     },
     presentList,
     {QStringLiteral("Andmebaas varukoopiast taastatud")},
     [](const QString &entry) {
         // The company file is the one asked for; a side file is named.
         return QStringList{entry == kCompany ? archivetext::restoreFailed() : archivetext::restoreFailed(entry)};
     }},
    {"import",
     [] {
         Told told;
         ImportFromArchive(QDir(QStringLiteral("..")).absoluteFilePath(QStringLiteral("a.zip")), told.io());
         return told.texts();
     },
     archiveList,
     {QStringLiteral("Andmebaasid varukoopiast imporditud")},
     [](const QString &entry) {
         return QStringList{archivetext::restoreFailed(entry), kUnchanged};
     }},
};

// Messages as they read, one to a line, for a failure that says what differs.
std::string told(const QStringList &texts) { return texts.join(u'\n').toStdString(); }

// The side files a crash leaves, with the books they hold.
struct Kind {
    const char *what;
    QStringList sides;
    bool wal;
};

const Kind kKinds[] = {
    {"a hot journal", {QStringLiteral("-journal")}, false},
    {"a log", {QStringLiteral("-wal")}, true},
    {"a log and its shared memory", {QStringLiteral("-wal"), QStringLiteral("-shm")}, true},
};

// The entries of an archive of the company list and company, the company
// file's entry before or after its side files' entries.
QList<std::pair<QString, QByteArray>> archiveEntries(const std::pair<QString, QByteArray> &company,
                                                     const QList<std::pair<QString, QByteArray>> &sides, bool sidesFirst)
{
    QList<std::pair<QString, QByteArray>> entries = sides;
    if (sidesFirst)
        entries.append(company);
    else
        entries.prepend(company);
    entries.prepend({kCompanyListFile, archiveList()});
    return entries;
}

} // namespace

// Both orders of the entries, for a rollback journal and for a log (with
// and without its shared memory), by every way in: the company opens to the
// books the archive's company had committed, row for row, with nothing
// beside it. Each kind, order and way is a case of its own.
namespace {

struct CrashedCase {
    int kind; // of kKinds
    bool sidesFirst;
    int way; // of kWays
};

class CrashedImportOrder : public ImportOrder, public ::testing::WithParamInterface<CrashedCase> {};

} // namespace

TEST_P(CrashedImportOrder, CompanyGetsItsCommittedBooksWhicheverEntryComesFirst)
{
    const Kind &kind = kKinds[GetParam().kind];
    const bool sidesFirst = GetParam().sidesFirst;
    const Way &r = kWays[GetParam().way];
    const QString orig = made(QStringLiteral("orig.db"));
    const QString copy = made(QStringLiteral("copy.db"));
    if (kind.wal)
        makeCrashedWalCopy(orig, 3000, copy);
    else
        makeCrashedCopy(orig, 3000, copy);
    const QStringList committed = rowsOf(orig);
    ASSERT_EQ(committed.size(), 3001);
    ASSERT_EQ(committed.first(), QStringLiteral("ok"));
    // The copy without what lies beside it is other books.
    ASSERT_TRUE(QFile::copy(copy, made(QStringLiteral("alone.db"))));
    ASSERT_NE(booksDiffer(made(QStringLiteral("alone.db")), committed), "");

    QList<std::pair<QString, QByteArray>> sides;
    for (const QString &suffix : kind.sides)
        sides.append({kCompany + suffix, readBytes(copy + suffix)});
    makeArchive(archive(), archiveEntries({kCompany, readBytes(copy)}, sides, sidesFirst));

    SCOPED_TRACE(std::string(kind.what) + (sidesFirst ? ", side files first, " : ", company file first, ") + r.what);
    EXPECT_EQ(told(r.run()), told(r.done));
    // The books come whole, and are noted so.
    EXPECT_EQ(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("Lodrek0001.db"), kCompanyListFile, kBooksMarkFile}));
    EXPECT_EQ(booksDiffer(kCompany, committed), "");
    EXPECT_EQ(readBytes(kCompanyListFile), r.listAfter());
}

namespace {

std::vector<CrashedCase> crashedCases()
{
    std::vector<CrashedCase> cases;
    for (int kind = 0; kind < int(std::size(kKinds)); ++kind)
        for (const bool sidesFirst : {true, false})
            for (int way = 0; way < int(std::size(kWays)); ++way)
                cases.push_back({kind, sidesFirst, way});
    return cases;
}

std::string crashedCaseName(const ::testing::TestParamInfo<CrashedCase> &info)
{
    static const char *const kinds[] = {"HotJournal", "Log", "LogAndSharedMemory"};
    static const char *const ways[] = {"RestoreAll", "RestoreOne", "Import"};
    return std::string(kinds[info.param.kind]) + (info.param.sidesFirst ? "_SidesFirst_" : "_CompanyFirst_")
        + ways[info.param.way];
}

} // namespace

INSTANTIATE_TEST_SUITE_P(EveryKindOrderAndWay, CrashedImportOrder, ::testing::ValuesIn(crashedCases()), crashedCaseName);

// Flips a byte in the data of the entry named entry of archive, so that it
// no longer reads whole.
void damageEntry(const QString &archive, const QString &entry)
{
    QByteArray bytes = readBytes(archive);
    const QByteArray name = entry.toUtf8();
    for (qsizetype at = bytes.indexOf("PK\x03\x04"); at >= 0; at = bytes.indexOf("PK\x03\x04", at + 1)) {
        const qsizetype nameSize = qFromLittleEndian<quint16>(bytes.constData() + at + 26);
        const qsizetype extraSize = qFromLittleEndian<quint16>(bytes.constData() + at + 28);
        if (bytes.mid(at + 30, nameSize) == name) {
            const qsizetype data = at + 30 + nameSize + extraSize + 100;
            bytes[data] = char(bytes[data] ^ 0xFF);
            ASSERT_TRUE(writeBytes(archive, bytes));
            return;
        }
    }
    FAIL() << "no entry " << entry.toStdString();
}

// An archive whose company file does not come out with its committed books:
// the entry of a side file or of the company file is damaged. Every way in
// refuses it, naming the entry, and the books stay as they were.
TEST_F(ImportOrder, CrashedCompanyWithADamagedEntryIsRefusedByName)
{
    makeCrashedCopy(made(QStringLiteral("orig.db")), 3000, made(QStringLiteral("copy.db")));
    const std::pair<QString, QByteArray> company{kCompany, readBytes(made(QStringLiteral("copy.db")))};
    const std::pair<QString, QByteArray> journal{kCompany + QStringLiteral("-journal"),
                                                 readBytes(made(QStringLiteral("copy.db-journal")))};
    for (const QString &damaged : {journal.first, kCompany}) {
        for (const bool sidesFirst : {true, false}) {
            makeArchive(archive(), archiveEntries(company, {journal}, sidesFirst));
            damageEntry(archive(), damaged);
            for (const Way &r : kWays) {
                SCOPED_TRACE(damaged.toStdString()
                             + (sidesFirst ? " damaged, side file first, " : " damaged, company file first, ") + r.what);
                const auto before = snapshot(dir());
                EXPECT_EQ(told(r.run()), told(r.refused(damaged)));
                EXPECT_EQ(snapshot(dir()), before);
            }
        }
    }
}

// A side file whose company file the archive does not hold would be played
// into whatever file has that name in the folder: the archive is refused,
// the entry named, and nothing is touched.
TEST_F(ImportOrder, SideFileWithoutItsCompanyFileRefusesTheArchive)
{
    // Another company no list names, whose books a journal must not reach.
    makeCrashedCopy(made(QStringLiteral("orig.db")), 3000, made(QStringLiteral("copy.db")));
    ASSERT_TRUE(QFile::copy(made(QStringLiteral("orig.db")), QStringLiteral("Lodrek0002.db")));
    const QByteArray journal = readBytes(made(QStringLiteral("copy.db-journal")));
    const struct {
        QString entry;
        QString told;
    } cases[] = {
        {QStringLiteral("Lodrek0002.db-journal"),
         QStringLiteral("Fail Lodrek0002.db-journal varukoopias kuulub andmebaasi Lodrek0002.db juurde, mida varukoopias pole")},
        {QStringLiteral("Lodrek0002.db-wal"),
         QStringLiteral("Fail Lodrek0002.db-wal varukoopias kuulub andmebaasi Lodrek0002.db juurde, mida varukoopias pole")},
        {QStringLiteral("Lodrek0002.db-shm"),
         QStringLiteral("Fail Lodrek0002.db-shm varukoopias kuulub andmebaasi Lodrek0002.db juurde, mida varukoopias pole")},
        // A side file of a side file belongs to no company file.
        {QStringLiteral("Lodrek0001.db-wal-journal"),
         QStringLiteral(
             "Fail Lodrek0001.db-wal-journal varukoopias kuulub andmebaasi Lodrek0001.db-wal juurde, mida varukoopias pole")},
        // The company list is no database.
        {kCompanyListFile + QStringLiteral("-journal"), archivetext::unsafeEntry(kCompanyListFile + QStringLiteral("-journal"))},
    };
    for (const auto &c : cases) {
        for (const bool sideFirst : {true, false}) {
            SCOPED_TRACE(c.entry.toStdString() + (sideFirst ? ", first" : ", last"));
            QList<std::pair<QString, QByteArray>> entries{{kCompanyListFile, archiveList()}, {kCompany, readBytes(kCompany)}};
            if (sideFirst)
                entries.prepend({c.entry, journal});
            else
                entries.append({c.entry, journal});
            makeArchive(archive(), entries);
            const auto before = snapshot(dir());
            Told told;
            EXPECT_EQ(ImportFromArchive(archive(), told.io()), ImportResult::Unchanged);
            EXPECT_EQ(told.texts(), (QStringList{c.told, kUnchanged}));
            EXPECT_EQ(snapshot(dir()), before);
        }
    }
    EXPECT_EQ(booksDiffer(QStringLiteral("Lodrek0002.db"), rowsOf(made(QStringLiteral("orig.db")))), "");
}
