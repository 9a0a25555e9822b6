#include "companies/archiveshared.h"
#include "companies/backup.h"
#include "companies/booksmark.h"
#include "companies/companylistedit.h"
#include "companies/importdb.h"
#include "companies/restore.h"
#include "companyfiles.h"
#include "support/specialfiles.h"
#include "../../fuzz/archive_input.h"

#include <sys/stat.h>

// A company file, an archive or a journal that is a named pipe or a socket:
// every task ends at once with a message naming it, and the pipe stays a
// pipe, nothing else changed.

using namespace companytest;
using fuzzinput::Told;
using specialfiles::Kind;

namespace {

// Every name in the folder with its bytes; what is no regular file by its
// kind, never opened. The notes of books brought whole (a restore of the
// other company) are the program's own, no company's file.
QMap<QString, QByteArray> folderState(const QString &dir)
{
    QMap<QString, QByteArray> out;
    const QFileInfoList infos = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &fi : infos) {
        if (fi.fileName() == kBooksMarkFile)
            continue;
        struct stat st;
        QByteArray state = "<gone>";
        if (::lstat(QFile::encodeName(fi.filePath()).constData(), &st) == 0)
            state = S_ISREG(st.st_mode) ? readBytes(fi.filePath())
                : S_ISFIFO(st.st_mode)  ? QByteArray("<pipe>")
                : S_ISSOCK(st.st_mode)  ? QByteArray("<socket>")
                                        : QByteArray("<other>");
        out.insert(fi.fileName(), state);
    }
    return out;
}

QString notRegular(const char *verb, const QString &file)
{
    return QStringLiteral("Faili %1 ei saanud %2: see ei ole tavaline fail").arg(file, QString::fromUtf8(verb));
}

const QString kUnchanged = QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles");

// The tasks, each with archive a.zip and c.zip to back up to; they say what
// they told.
QStringList restoreOne(const QString &archive)
{
    Told told;
    EXPECT_TRUE(RestoreTask(told.io()).RestoreOne(archive, QStringLiteral("Lodrek1.db")));
    return told.texts();
}

QStringList restoreAll(const QString &archive)
{
    Told told;
    RestoreTask task(told.io());
    task.ReadCompanyList();
    task.RestoreAll(archive);
    return told.texts();
}

QStringList import(const QString &archive)
{
    Told told;
    EXPECT_EQ(ImportFromArchive(archive, told.io()), ImportResult::Unchanged);
    return told.texts();
}

QStringList backUp(const QString &archive)
{
    Told told;
    WriteBackup(archive, backupFileList().files, told.io());
    return told.texts();
}

QStringList copyFirst()
{
    CompanyListEdit list;
    EXPECT_EQ(list.load(), QString());
    EXPECT_EQ(list.rows().at(list.addCopy(0)).file, QStringLiteral("Lodrek0003.db"));
    return list.save().warnings;
}

QStringList deleteFirst()
{
    CompanyListEdit list;
    EXPECT_EQ(list.load(), QString());
    list.markDeleted(0);
    return list.save().warnings;
}

class SpecialFiles : public InFolder {
protected:
    // Two companies and b.zip, their backup, made from the files as they
    // are: a restore of one that comes through gives the same bytes.
    void SetUp() override
    {
        InFolder::SetUp();
        ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")},
                                      {QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("Lodrek2.db")}}));
        ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek1.db"), companyBooks(QStringLiteral("esimese raamatud"))));
        ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek2.db"), companyBooks(QStringLiteral("teise raamatud"))));
        Told told;
        ASSERT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, told.io()));
    }

    struct Case {
        const char *what;
        QString special; // the name made a pipe or a socket
        std::function<QStringList()> run;
        QStringList told;
    };

    // Runs each case with each kind at its name, in the test's own thread:
    // it ends, says told, and leaves the folder as it was (an archive the
    // backup made aside).
    void check(const QList<Case> &cases)
    {
        for (const Case &c : cases) {
            for (const Kind kind : {Kind::Pipe, Kind::Socket}) {
                SCOPED_TRACE(std::string(c.what) + ", " + specialfiles::name(kind));
                const QByteArray earlier = readBytes(c.special);
                ASSERT_TRUE(QFile::remove(c.special) || !QFileInfo::exists(c.special));
                ASSERT_TRUE(specialfiles::make(kind, c.special));
                const auto before = folderState(dir());
                QStringList told;
                {
                    specialfiles::PipeWatchdog watch(c.special);
                    told = c.run();
                    EXPECT_FALSE(watch.acted()) << "the task waited on the pipe";
                }
                EXPECT_EQ(told, c.told);
                QFile::remove(QStringLiteral("c.zip"));
                EXPECT_TRUE(specialfiles::isOfKind(kind, c.special));
                EXPECT_EQ(folderState(dir()), before);
                // As it was for the next case.
                ASSERT_TRUE(::unlink(QFile::encodeName(c.special).constData()) == 0);
                if (!earlier.isEmpty()) {
                    ASSERT_TRUE(writeBytes(c.special, earlier));
                }
            }
        }
    }
};

} // namespace

TEST_F(SpecialFiles, CompanyFileThatIsNoRegularFileIsNamedAndLeftAsItIs)
{
    const QString file = QStringLiteral("Lodrek1.db");
    const QString archive = QStringLiteral("b.zip");
    check({
        {"restore of one",
         file,
         [&] { return restoreOne(archive); },
         {archivetext::restoreFailed() + u'\n' + notRegular("kirjutada", file)}},
        {"restore of all",
         file,
         [&] { return restoreAll(archive); },
         {archivetext::restoreFailed(file) + u'\n' + notRegular("kirjutada", file),
          QStringLiteral("Mõned andmebaasid varukoopiast taastatud")}},
        {"import", file, [&] { return import(archive); }, {notRegular("kirjutada", file), kUnchanged}},
        {"backup",
         file,
         [] { return backUp(QStringLiteral("c.zip")); },
         {notRegular("lugeda", file), QStringLiteral("Varukoopia tehtud, kuid sellest puuduvad failid Lodrek1.db: c.zip")}},
        {"copy",
         file,
         copyFirst,
         {companytext::copyFailed(QStringLiteral("Lodrek0003.db")) + u'\n' + notRegular("lugeda", file)}},
        {"delete", file, deleteFirst, {companytext::deleteFailed(file) + u'\n' + notRegular("kirjutada", file)}},
    });
}

// The import removes the files the present list names that the archive does
// not bring: one that is no regular file stops it before anything changes.
TEST_F(SpecialFiles, ImportThatWouldRemoveAFileThatIsNoRegularFileDoesNotStart)
{
    const QString file = QStringLiteral("Lodrek3.db");
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")},
                                  {QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("Lodrek2.db")},
                                  {QStringLiteral("3"), QStringLiteral("C"), file}}));
    check({{"import", file, [] { return import(QStringLiteral("b.zip")); }, {notRegular("kirjutada", file), kUnchanged}}});
}

TEST_F(SpecialFiles, ArchiveThatIsNoRegularFileIsNamedAndLeftAsItIs)
{
    const QString archive = QStringLiteral("a.zip");
    const QString unread = archivetext::restoreFailed(archive) + u'\n' + notRegular("lugeda", archive);
    check({
        {"restore of one", archive, [&] { return restoreOne(archive); }, {unread}},
        {"restore of all", archive, [&] { return restoreAll(archive); }, {unread}},
        {"import", archive, [&] { return import(archive); }, {unread, kUnchanged}},
        {"backup",
         archive,
         [&] { return backUp(archive); },
         {QStringLiteral("Varukoopia kirjutamine ebaõnnestus, varukoopiat ei tehtud: a.zip\n")
          + notRegular("kirjutada", archive)}},
    });
}

// A journal that is a pipe is never opened, nor is the database beside it
// given to SQLite: the task that would settle it stops, naming it.
TEST_F(SpecialFiles, JournalThatIsNoRegularFileIsNamedAndLeftAsItIs)
{
    const QString journal = QStringLiteral("Lodrek1.db-journal");
    check({
        {"restore of one",
         journal,
         [] { return restoreOne(QStringLiteral("b.zip")); },
         {archivetext::restoreFailed() + u'\n' + notRegular("lugeda", journal)}},
        {"restore of all",
         journal,
         [] { return restoreAll(QStringLiteral("b.zip")); },
         {archivetext::restoreFailed(QStringLiteral("Lodrek1.db")) + u'\n' + notRegular("lugeda", journal),
          QStringLiteral("Mõned andmebaasid varukoopiast taastatud")}},
        {"import", journal, [] { return import(QStringLiteral("b.zip")); }, {notRegular("kirjutada", journal), kUnchanged}},
        {"import removing its file",
         QStringLiteral("Lodrek3.db-wal"),
         [] {
             EXPECT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")},
                                           {QStringLiteral("3"), QStringLiteral("C"), QStringLiteral("Lodrek3.db")}}));
             const QStringList told = import(QStringLiteral("b.zip"));
             EXPECT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")},
                                           {QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("Lodrek2.db")}}));
             return told;
         },
         {notRegular("kirjutada", QStringLiteral("Lodrek3.db-wal")), kUnchanged}},
        {"backup",
         journal,
         [] { return backUp(QStringLiteral("c.zip")); },
         {notRegular("lugeda", journal), QStringLiteral("Varukoopia tehtud, kuid sellest puuduvad failid Lodrek1.db: c.zip")}},
        {"copy",
         journal,
         copyFirst,
         {companytext::copyFailed(QStringLiteral("Lodrek0003.db")) + u'\n' + notRegular("lugeda", journal)}},
        // The company's books would go and leave what is none of its own.
        {"delete",
         journal,
         deleteFirst,
         {companytext::deleteFailed(QStringLiteral("Lodrek1.db")) + u'\n' + notRegular("kirjutada", journal)}},
    });
}

// The company list is read by every task first: one that is a pipe is named,
// never waited on.
TEST_F(SpecialFiles, CompanyListThatIsNoRegularFileIsNamedUnread)
{
    check({{"company list",
            kCompanyListFile,
            [] { return QStringList{readCompanyList().error}; },
            {notRegular("lugeda", kCompanyListFile)}}});
}

// The company list is no database: what is named like its journal is
// neither settled nor cleared by the import, which takes the archive's list
// and leaves that name as it is.
TEST_F(SpecialFiles, ImportTakesTheListWhateverIsNamedLikeItsJournal)
{
    const QString journal = kCompanyListFile + QStringLiteral("-journal");
    for (const Kind kind : {Kind::Pipe, Kind::Socket}) {
        SCOPED_TRACE(specialfiles::name(kind));
        ASSERT_TRUE(specialfiles::make(kind, journal));
        Told told;
        {
            specialfiles::PipeWatchdog watch(journal);
            EXPECT_EQ(ImportFromArchive(QStringLiteral("b.zip"), told.io()), ImportResult::Imported);
            EXPECT_FALSE(watch.acted()) << "the import waited on the pipe";
        }
        EXPECT_EQ(told.texts(), QStringList{QStringLiteral("Andmebaasid varukoopiast imporditud")});
        EXPECT_TRUE(specialfiles::isOfKind(kind, journal));
        EXPECT_EQ(readCompanyList().entries.size(), 2);
        ASSERT_EQ(::unlink(QFile::encodeName(journal).constData()), 0);
    }
}
