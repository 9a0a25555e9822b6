#include "companies/backup.h"
#include "companies/companylistedit.h"
#include "shell/companyopen.h"
#include "companies/wholebooks.h"
#include "companies/zipreader.h"
#include "companies/zipstream.h"
#include "shell/companytasks.h"
#include "support/filesizelimit.h"
#include "support/owncopies.h"
#include "test_company_support.h"
#include "ui/messages.h"
#include "ui/progresstest.h"
#include "shell/archiveprogress_fortests.h"

#include <QBuffer>
#include <QDialog>
#include <optional>
#include <QSqlQuery>

using namespace companytest;

namespace {

class Backup : public ShellFolder {
protected:
    // Two companies made from the shipped template, told apart by their names,
    // the first one open.
    void makeTwoCompanies()
    {
        CompanyListEdit list;
        list.load();
        list.setName(list.addRow(templateDb()), QStringLiteral("Alfa OÜ"));
        list.setName(list.addRow(templateDb()), QStringLiteral("Beeta & Co"));
        ASSERT_TRUE(list.save().warnings.isEmpty());
        ASSERT_TRUE(execSql(QStringLiteral("Lodrek0001.db"),
                            QStringLiteral("insert into ORGANISATION (ID, NAME) values (1, 'Alfa OÜ')")));
        ASSERT_TRUE(
            execSql(QStringLiteral("Lodrek0002.db"), QStringLiteral("insert into ORGANISATION (ID, NAME) values (1, 'Beeta')")));
        ScriptedDialogs quiet;
        ASSERT_TRUE(OpenCompany(QStringLiteral("Lodrek0001.db"), QStringLiteral("Alfa OÜ")));
    }
};

} // namespace

TEST(BackupName, DefaultNameHoldsTheDate)
{
    EXPECT_EQ(defaultBackupName(QDate(2026, 12, 11)), QStringLiteral("Varukoopia 2026-12-11.zip"));
}

TEST_F(Backup, ListFirstThenEveryDatabaseByteExact)
{
    makeTwoCompanies();
    const BackupFiles files = backupFileList();
    ASSERT_TRUE(files.error.isEmpty());
    EXPECT_EQ(files.files, (QStringList{kCompanyListFile, QStringLiteral("Lodrek0001.db"), QStringLiteral("Lodrek0002.db")}));

    ScriptedDialogs dialogs;
    EXPECT_TRUE(WriteBackup(QStringLiteral("b.zip"), files.files, shellTaskIo()));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Varukoopia tehtud: b.zip")});

    // The open company is open again, with the same data.
    EXPECT_TRUE(companyDb().isOpen());
    EXPECT_EQ(companyDbPath(), QStringLiteral("Lodrek0001.db"));
    EXPECT_EQ(companyName(), QStringLiteral("Alfa OÜ"));

    QString output;
    EXPECT_TRUE(unzipTests(QStringLiteral("b.zip"), &output)) << output.toStdString();
    ZipReader zip;
    ASSERT_TRUE(zip.open(QStringLiteral("b.zip")));
    ASSERT_EQ(zip.entries().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(zip.entries().at(i).name, files.files.at(i));
        EXPECT_EQ(entryBytes(zip, i), readBytes(files.files.at(i))) << i;
    }
    // Nothing but the archive was added to the folder: the list, the two
    // companies made from the template and the note of them made whole were there.
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST_F(Backup, MissingDatabaseIsReportedAndTheRestBackedUp)
{
    makeTwoCompanies();
    closeCompanyDb();
    ASSERT_TRUE(QFile::remove(QStringLiteral("Lodrek0002.db")));
    ScriptedDialogs dialogs;
    EXPECT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, shellTaskIo()));
    // The closing message does not announce a whole backup.
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("Faili ei õnnestunud avada: Lodrek0002.db"),
                           QStringLiteral("Varukoopia tehtud, kuid sellest puuduvad failid Lodrek0002.db: b.zip")}));
    ZipReader zip;
    ASSERT_TRUE(zip.open(QStringLiteral("b.zip")));
    EXPECT_EQ(zip.entries().size(), 2);
}

// A company list that no longer reads once the files are listed (changed
// meanwhile) makes no archive whose list would name no company: the backup
// is refused, saying why, and nothing is written.
TEST_F(Backup, CompanyListDamagedMeanwhileMakesNoArchive)
{
    makeTwoCompanies();
    const QStringList files = backupFileList().files;
    closeCompanyDb();
    ASSERT_TRUE(QFile::remove(QStringLiteral("Lodrek0002.db")));
    ASSERT_TRUE(writeBytes(kCompanyListFile, "<FileList><DbFile>"));
    ScriptedDialogs dialogs;
    EXPECT_FALSE(WriteBackup(QStringLiteral("b.zip"), files, shellTaskIo()));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("b.zip")));
    ASSERT_FALSE(dialogs.shown().isEmpty());
    EXPECT_EQ(dialogs.shown().last().kind, ShownDialog::Warning);
    EXPECT_EQ(dialogs.texts().last(), readCompanyList().error);
}

TEST_F(Backup, UnsafeListedFileIsRefusedAndNeverRead)
{
    ASSERT_TRUE(writeBytes(QDir(root()).filePath(QStringLiteral("outside.db")), "not ours"));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("../outside.db")}}));
    ScriptedDialogs dialogs;
    EXPECT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, shellTaskIo()));
    EXPECT_EQ(dialogs.texts().first(), companytext::unsafeName(QStringLiteral("../outside.db")));
    ZipReader zip;
    ASSERT_TRUE(zip.open(QStringLiteral("b.zip")));
    ASSERT_EQ(zip.entries().size(), 1);
    EXPECT_EQ(zip.entries().at(0).name, kCompanyListFile);
}

TEST_F(Backup, WithoutCompanyListTheArchiveIsEmpty)
{
    const BackupFiles files = backupFileList();
    EXPECT_TRUE(files.files.isEmpty());
    ScriptedDialogs dialogs;
    EXPECT_TRUE(WriteBackup(QStringLiteral("b.zip"), files.files, shellTaskIo()));
    EXPECT_EQ(readBytes(QStringLiteral("b.zip")).size(), 22);
}

TEST_F(Backup, CancelLeavesAnEarlierArchiveIntact)
{
    makeTwoCompanies();
    const QByteArray earlier = "an earlier backup of the same name";
    ASSERT_TRUE(writeBytes(QStringLiteral("b.zip"), earlier));
    int steps = 0;
    archiveprogress::setTestHook([&](const QString &text, qint64, qint64) {
        EXPECT_EQ(text, QStringLiteral("Loon varukoopiat"));
        return ++steps == 2; // the second file
    });
    ScriptedDialogs dialogs;
    EXPECT_FALSE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, shellTaskIo()));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Varukoopia tegemine katkestatud")});
    EXPECT_EQ(readBytes(QStringLiteral("b.zip")), earlier);
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden).size(), 5); // no partial file left
    EXPECT_TRUE(companyDb().isOpen());
}

// Books larger than an archive's entry may be are left out before anything
// is written, named, wherever the list names them: the archive is written
// once, each other file compressed once, and holds what it would hold had
// the list not named them.
TEST_F(Backup, BooksTooLargeForTheArchiveAreLeftOutBeforeItIsWritten)
{
    makeTwoCompanies();
    closeCompanyDb();
    // The two companies' files told apart by their sizes.
    ASSERT_TRUE(
        execSql(QStringLiteral("Lodrek0001.db"),
                QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('X', '%1')").arg(QString(50000, u'v'))));
    ASSERT_NE(QFileInfo(QStringLiteral("Lodrek0001.db")).size(), QFileInfo(QStringLiteral("Lodrek0002.db")).size());
    const QString big = QStringLiteral("Lodrek0003.db");
    // Whole books, their file longer than their pages, sparse: nothing reads
    // past the pages.
    ASSERT_TRUE(QFile::copy(QStringLiteral("Lodrek0002.db"), big));
    ASSERT_TRUE(QFile(big).resize(xZipStream::kMaxEntrySize + 1));
    ASSERT_EQ(booksStatus(big), 0);
    const QList<CompanyEntry> listed = readCompanyList().entries;
    const CompanyEntry bigEntry{QStringLiteral("0003"), QStringLiteral("Suur"), big};
    struct Case {
        const char *what;
        int at; // where the list names the large books
    };
    const Case cases[] = {{"named first", 0}, {"named between", 1}, {"named last", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<CompanyEntry> withBig = listed;
        withBig.insert(c.at, bigEntry);
        ASSERT_TRUE(writeCompanyList(withBig));
        QFile::remove(QStringLiteral("b.zip"));
        // How many times each company file was compressed into an archive:
        // a progress that counts its bytes (a check counts its steps).
        QMap<QString, int> compressed;
        QStringList told;
        TaskIo io;
        io.notice = [&told](TaskIo::Kind, const QString &text) { told << text; };
        io.progress = [&compressed](const QString &) {
            auto seen = std::make_shared<bool>(false);
            return [&compressed, seen](qint64, qint64 total) {
                for (const QString &file : {QStringLiteral("Lodrek0001.db"), QStringLiteral("Lodrek0002.db")})
                    if (!*seen && total == QFileInfo(file).size()) {
                        *seen = true;
                        ++compressed[file];
                    }
                return false;
            };
        };
        EXPECT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, io));
        EXPECT_EQ(told,
                  (QStringList{QStringLiteral("Fail on varukoopia jaoks liiga suur: ") + big,
                               QStringLiteral("Varukoopia tehtud, kuid sellest puuduvad failid %1: b.zip").arg(big)}));
        EXPECT_EQ(compressed, (QMap<QString, int>{{QStringLiteral("Lodrek0001.db"), 1}, {QStringLiteral("Lodrek0002.db"), 1}}));
        ZipReader zip;
        ASSERT_TRUE(zip.open(QStringLiteral("b.zip")));
        ASSERT_EQ(zip.entries().size(), 3);
        EXPECT_EQ(entryBytes(zip, 0), companyListBytes(listed));
        for (int i = 1; i < 3; ++i) {
            EXPECT_EQ(zip.entries().at(i).name, listed.at(i - 1).file);
            EXPECT_TRUE(entryBytes(zip, i) == readBytes(listed.at(i - 1).file)) << i;
        }
    }
}

TEST_F(Backup, FailedWriteIsReportedAndLeavesNoFile)
{
    makeTwoCompanies();
    ScriptedDialogs dialogs;
    EXPECT_FALSE(WriteBackup(QStringLiteral("puudub/b.zip"), backupFileList().files, shellTaskIo()));
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("Varukoopia kirjutamine ebaõnnestus")));
    EXPECT_TRUE(companyDb().isOpen());
}

TEST_F(Backup, FullDiskNamesTheFileAndTheReasonAndKeepsTheEarlierArchive)
{
    makeTwoCompanies();
    const QByteArray earlier = "an earlier backup of the same name";
    ASSERT_TRUE(writeBytes(QStringLiteral("b.zip"), earlier));
    const QStringList before = QDir().entryList(QDir::Files | QDir::Hidden);
    const QStringList files = backupFileList().files;
    ScriptedDialogs dialogs;
    bool made = true;
    {
        FileSizeLimit full(2048); // less than the archive
        ASSERT_TRUE(full.isSet());
        made = WriteBackup(QStringLiteral("b.zip"), files, shellTaskIo());
    }
    EXPECT_FALSE(made);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Varukoopia kirjutamine ebaõnnestus, varukoopiat ei tehtud: b.zip\n"
                                         "Faili b.zip ei saanud kirjutada: fail on liiga suur")});
    EXPECT_EQ(readBytes(QStringLiteral("b.zip")), earlier);
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_TRUE(companyDb().isOpen());
}

// The user's own copies beside the archive, named as people name them, stay
// byte for byte whether the backup is made or fails.
TEST_F(Backup, UsersOwnFilesBesideTheArchiveStayWhetherTheBackupIsMadeOrFails)
{
    makeTwoCompanies();
    const QStringList own = ownCopiesOf(QStringLiteral("b.zip"));
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "failed" : "made");
        for (const QString &name : own)
            ASSERT_TRUE(writeBytes(name, "kasutaja oma " + name.toUtf8()));
        QFile::remove(QStringLiteral("b.zip"));
        const QStringList files = backupFileList().files;
        ScriptedDialogs dialogs;
        std::optional<FileSizeLimit> full; // less than the archive
        if (fails) {
            full.emplace(2048);
            ASSERT_TRUE(full->isSet());
        }
        const bool made = WriteBackup(QStringLiteral("b.zip"), files, shellTaskIo());
        full.reset();
        EXPECT_EQ(made, !fails);
        EXPECT_EQ(QFileInfo::exists(QStringLiteral("b.zip")), !fails);
        for (const QString &name : own)
            EXPECT_EQ(readBytes(name), "kasutaja oma " + name.toUtf8()) << name.toStdString();
    }
}

// What writes cut off by a crash left in the archive's folder goes with the
// next backup there, whatever file they were for; a user's own files stay.
TEST_F(Backup, BackupRemovesWhatCutOffWritesLeftInItsFolderAndNothingElse)
{
    makeTwoCompanies();
    for (const char *own : {"b.zip.vana", "b.zip.QwErTy", "c.zip.QwErTy", ".c.zip.lodrek-tmp-Ab12C", "b.zip.lodrek-tmp-Ab12Cd"})
        ASSERT_TRUE(writeBytes(QString::fromLatin1(own), "kasutaja oma"));
    QStringList expected = QDir().entryList(QDir::Files | QDir::Hidden);
    expected << QStringLiteral("b.zip");
    expected.sort();
    const QByteArray partial = QByteArray(4096, '\0') + QByteArray("PK\x03\x04", 4);
    for (const char *left : {".b.zip.lodrek-tmp-Ab12Cd", ".c.zip.lodrek-tmp-Ab12Cd", ".makse.xml.lodrek-tmp-x9Y8z7"})
        ASSERT_TRUE(writeBytes(QString::fromLatin1(left), partial));

    ScriptedDialogs dialogs;
    EXPECT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, shellTaskIo()));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Varukoopia tehtud: b.zip")});
    QString output;
    EXPECT_TRUE(unzipTests(QStringLiteral("b.zip"), &output)) << output.toStdString();
    ZipReader zip;
    ASSERT_TRUE(zip.open(QStringLiteral("b.zip")));
    EXPECT_EQ(zip.entries().size(), 3);
    QStringList left = QDir().entryList(QDir::Files | QDir::Hidden);
    left.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(Backup, ArchiveNeverReplacesADatabase)
{
    makeTwoCompanies();
    const QByteArray before = readBytes(QStringLiteral("Lodrek0002.db"));
    ScriptedDialogs dialogs;
    EXPECT_FALSE(WriteBackup(QStringLiteral("Lodrek0002.db"), backupFileList().files, shellTaskIo()));
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0002.db")), before);
}

TEST_F(Backup, CompanyThatDoesNotReopenIsNotOpen)
{
    makeTwoCompanies();
    int notified = 0;
    setCompanyStateHandler([&] { ++notified; });
    // Something replaces the open company's file with what is not a database.
    closeCompanyDb();
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek0001.db"), QByteArray(4096, 'x')));
    ScriptedDialogs dialogs;
    // Books that are no database are left out of the backup; the company is
    // opened again all the same.
    EXPECT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, shellTaskIo()));
    setCompanyStateHandler({});
    EXPECT_TRUE(dialogs.texts().contains(
        QStringLiteral("Andmebaasi ei õnnestunud avada\nFaili Lodrek0001.db ei saanud lugeda: see ei ole andmebaas")))
        << dialogs.texts().join(u'|').toStdString();
    EXPECT_FALSE(companyDb().isOpen());
    EXPECT_TRUE(companyDbPath().isEmpty());
    EXPECT_TRUE(companyName().isEmpty());
    EXPECT_EQ(companyTitle(), programTitle());
    EXPECT_GE(notified, 1);
}

TEST_F(Backup, BackupDatabasesAsksForTheFileAndKeepsItsFolder)
{
    makeTwoCompanies();
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("arhiiv")));
    const QString archive = path(QStringLiteral("arhiiv/x.zip"));
    {
        ScriptedDialogs dialogs;
        dialogs.file(archive);
        BackupDatabases();
        ASSERT_GE(dialogs.count(), 2);
        EXPECT_EQ(dialogs.shown().at(0).kind, ShownDialog::SaveFile);
        EXPECT_EQ(dialogs.shown().at(0).text, QStringLiteral("Salvesta varukoopia"));
    }
    EXPECT_TRUE(QFileInfo::exists(archive));
    EXPECT_EQ(Params().slot(49), path(QStringLiteral("arhiiv")));

    // Cancelling the file dialog touches nothing.
    const auto before = snapshot(dir());
    {
        ScriptedDialogs dialogs;
        BackupDatabases();
        EXPECT_EQ(dialogs.count(), 1);
    }
    EXPECT_EQ(snapshot(dir()), before);
    EXPECT_TRUE(companyDb().isOpen());
}

// The window of each file is titled with the program's title and centred
// over the dialog the task runs from.
TEST_F(Backup, TheProgressWindowIsTitledAndCentredOverTheDialogItRunsFrom)
{
    makeTwoCompanies();
    QDialog from;
    from.setGeometry(150, 120, 520, 340);
    ProgressWatch watch;
    QTimer::singleShot(0, &from, [&] {
        ScriptedDialogs dialogs;
        EXPECT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, shellTaskIo()));
        from.accept();
    });
    from.exec();
    expectTitledAndCentred(watch, screenCentre(from));
    EXPECT_TRUE(progressWindowsShown().isEmpty());
}

TEST_F(Backup, DamagedCompanyListStopsBeforeAnyDialog)
{
    ASSERT_TRUE(writeBytes(kCompanyListFile, "<FileList><DbFile>"));
    ScriptedDialogs dialogs;
    BackupDatabases();
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.shown().at(0).kind, ShownDialog::Warning);
}
