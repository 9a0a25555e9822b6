/*
 * Points each of the program's file writers in turn at a name that leads to the folder's held
 * lock, and expects the exact refusal text and an untouched lock. The test's table of rows says
 * what to run, which name to use, by which ways it may lead to the lock and what must be told. For
 * each row and way a fresh folder is built, the row's own preparation runs, the name is made to
 * lead to the lock, the writer runs and the lock is examined. The names are relative, so all of it
 * depends on that folder being the current one.
 */
#include "../companies/companyfiles.h"
#include "../../fuzz/archive_input.h"
#include "companies/archiveshared.h"
#include "companies/backup.h"
#include "companies/companylistedit.h"
#include "companies/importdb.h"
#include "companies/restore.h"
#include "data/savefile.h"
#include "exports/sepaorders.h"
#include "shell/instancelock.h"
#include "shell/mainwindow.h"
#include "shellfixture.h"
#include "ui/messages.h"
#include "ui/report.h"
#include "ui/reportoutput.h"

#include <QPrinter>
#include <QSqlDatabase>
#include <sys/stat.h>
#include <unistd.h>

// The running copy's lock of its folder of books keeps a second copy away
// only while it keeps its name. No writer of the program writes over it,
// renames over it or removes it: not by its own name, not through a link to
// it, not as another hard link to it. Each refuses, naming the file and why.

using companytest::writeBytes;
using fuzzinput::Told;

namespace {

// Link is a symbolic link, a file of its own that points at the lock. HardLink is a second
// directory entry for the lock's own inode, so resolving the path does not reveal it; comparing
// inodes does.
enum class Way { ByName, Link, HardLink };

const char *wayName(Way way)
{
    switch (way) {
    case Way::ByName:
        return "by its own name";
    case Way::Link:
        return "through a link to it";
    case Way::HardLink:
        return "as another hard link to it";
    }
    return "";
}

// The refusal of a file that is the running copy's lock; verb: "kirjutada"
// for a write, "lugeda" for a file a task would open.
QString held(const char *verb, const QString &file)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside a file name would
    // stay as it is.
    return QStringLiteral("Faili %1 ei saanud %2: see on töötava programmi lukufail").arg(file, QString::fromUtf8(verb));
}

// What an import that ends as Unchanged tells last, after the refusal itself.
const QString kUnchanged = QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles");

// A folder of books made the current folder, its lock held as the running
// copy holds it: two companies in the list and b.zip, their backup.
class Books {
public:
    Books()
    {
        // Kept before the change of folder, so that the destructor can go back to it.
        m_previous = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        Told told;
        // The steps stop at the first that fails. A fatal assertion cannot stand in a constructor,
        // so the outcome goes to m_ok for the test to assert. The backup comes after the files it
        // is to hold, and the stat last, once acquire() has made sure there is a lock file whose
        // inode can be noted.
        m_ok = m_lock.acquire() == InstanceLock::Result::Acquired
            && writeCompanyList({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")},
                                 {QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("Lodrek2.db")}})
            && writeBytes(QStringLiteral("Lodrek1.db"), companytest::companyBooks(QStringLiteral("esimese raamatud")))
            && writeBytes(QStringLiteral("Lodrek2.db"), companytest::companyBooks(QStringLiteral("teise raamatud")))
            && WriteBackup(QStringLiteral("b.zip"), backupFileList().files, told.io())
            && ::stat(QFile::encodeName(kFolderLockFile).constData(), &m_lockFile) == 0;
    }
    // The folder is left before the members go. They are destroyed in reverse order, so the lock
    // is released before m_dir removes the folder it lies in.
    ~Books()
    {
        closeCompanyDb();
        QDir::setCurrent(m_previous);
    }
    Books(const Books &) = delete;
    Books &operator=(const Books &) = delete;

    bool ok() const { return m_ok; }

    // Makes name lead to the lock the way given.
    bool lead(const QString &name, Way way) const
    {
        // Nothing to make here, as the lock already has this name; false means that the caller
        // passed another one.
        if (way == Way::ByName)
            return name == kFolderLockFile;
        // Neither kind of link can be made over an existing name, and Books has already written
        // Lodrek1.db. The result is left unread, since names such as fail.txt are not there to
        // remove.
        QFile::remove(name);
        if (way == Way::Link)
            return QFile::link(kFolderLockFile, name);
        // QFile makes symbolic links only, so the hard link takes the POSIX call.
        return ::link(QFile::encodeName(kFolderLockFile).constData(), QFile::encodeName(name).constData()) == 0;
    }

    // The lock as it was: its name on the same file, which holds nothing and
    // is held; name still leads to it.
    void expectKept(const QString &name) const
    {
        struct stat now, named;
        // lstat does not follow links, so a symbolic link put in the lock's place would show up as
        // no regular file.
        ASSERT_EQ(::lstat(QFile::encodeName(kFolderLockFile).constData(), &now), 0);
        EXPECT_TRUE(S_ISREG(now.st_mode));
        // A file renamed over the lock would bring another inode.
        EXPECT_EQ(now.st_ino, m_lockFile.st_ino);
        // Writing into the lock in place would keep its inode, so the size is what shows it.
        EXPECT_EQ(now.st_size, 0);
        // stat follows a symbolic link, so one comparison serves all three ways. A writer that had
        // replaced the link with a new file would fail it.
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &named), 0);
        EXPECT_EQ(named.st_ino, m_lockFile.st_ino);
        // A second lock on the same folder has to be turned away while Books still holds the
        // first.
        InstanceLock second = InstanceLock::forBooks(QDir::currentPath());
        EXPECT_EQ(second.acquire(), InstanceLock::Result::AlreadyRunning);
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
    // Made from m_dir.path(), so m_dir must stay declared before it.
    InstanceLock m_lock = InstanceLock::forBooks(m_dir.path());
    struct stat m_lockFile {};
    bool m_ok = false;
};

// RestoreOne is expected to return true although the books are refused; the refusal shows only in
// the texts.
QStringList restoreOne()
{
    Told told;
    EXPECT_TRUE(RestoreTask(told.io()).RestoreOne(QStringLiteral("b.zip"), QStringLiteral("Lodrek1.db")));
    return told.texts();
}

// No result is asserted here: Lodrek2.db is not the lock and can still be restored, so the texts
// tell of a partial success.
QStringList restoreAll()
{
    Told told;
    RestoreTask task(told.io());
    task.ReadCompanyList();
    task.RestoreAll(QStringLiteral("b.zip"));
    return told.texts();
}

// One refused file is enough to leave the whole import undone, unlike restoreAll(), where the
// other company still comes back.
QStringList import()
{
    Told told;
    EXPECT_EQ(ImportFromArchive(QStringLiteral("b.zip"), told.io()), ImportResult::Unchanged);
    return told.texts();
}

// The result of WriteBackup is dropped because the rows differ: with the archive as the lock no
// backup is made, with a company's file as the lock one is made without it.
QStringList backUp(const QString &archive)
{
    Told told;
    WriteBackup(archive, backupFileList().files, told.io());
    return told.texts();
}

// A writer that gets through yields "tehtud", which no row expects, so the comparison fails and
// prints it.
QStringList failureOr(bool done, const QString &failure) { return {done ? QStringLiteral("tehtud") : failure}; }

// A report of a few rows.
struct SmallReport {
    SmallReport()
    {
        report.AddText(QStringLiteral("[2 {{1:1~ Rida 1:: [> 1,00]}}]"));
        report.Render();
    }
    Report report;
};

// run and told get the same name, the lock's own for ByName and the row's otherwise, so the
// expected text follows the way. Rows whose task works on a fixed file ignore the argument to run.
struct Writer {
    const char *what;
    QString name; // what leads to the lock, when not its own name
    QList<Way> ways;
    std::function<QStringList(const QString &name)> run; // what it told
    std::function<QStringList(const QString &name)> told;
    // Empty in rows that leave it out, so it is tested before the call: calling an empty
    // std::function throws.
    std::function<void()> prepare = {};
};

// For writers that are handed their target, which can be the lock's own name.
const QList<Way> kEveryWay{Way::ByName, Way::Link, Way::HardLink};
// For files whose name the row fixes: only a link put at that name can lead the writer to the
// lock.
const QList<Way> kLinks{Way::Link, Way::HardLink};

// What a restore of one, or an import, tells of a refused name; verb as held().
std::function<QStringList(const QString &name)> restoreRefused(const char *verb)
{
    // The heading and the reason are one text of two lines, not two texts. verb is captured as a
    // pointer, so it must outlive the lambda, as the string literals passed here do.
    return [verb](const QString &name) { return QStringList{archivetext::restoreFailed() + u'\n' + held(verb, name)}; };
}

// An import says "kirjutada" for a side file too, where a restore says "lugeda".
QStringList importRefused(const QString &name) { return {held("kirjutada", name), kUnchanged}; }

using HeldLock = ShellTest;

} // namespace

TEST_F(HeldLock, NoWriterReplacesTheRunningCopysLock)
{
    const auto wrote = [](const QString &name) { return QStringList{held("kirjutada", name)}; };
    const QList<Writer> writers{
        {"a file's replacement", QStringLiteral("fail.txt"), kEveryWay,
         [](const QString &name) {
             FileReplacement file(name);
             // "uus" is three bytes. The refusal may come at any of the three steps, as only the
             // text of failure() is compared.
             const bool done = file.open(QIODevice::WriteOnly) && file.write("uus") == 3 && file.commit();
             return failureOr(done, file.failure());
         },
         wrote},
        {"a file saved whole", QStringLiteral("fail.txt"), kEveryWay,
         [](const QString &name) {
             QString failure;
             return failureOr(saveFileAtomic(name, "uus", &failure), failure);
         },
         wrote},
        {"a file renamed into its place", QStringLiteral("fail.txt"), kEveryWay,
         [](const QString &name) {
             EXPECT_TRUE(writeBytes(QStringLiteral("uus.txt"), "uus"));
             const int error = renameOver(QStringLiteral("uus.txt"), name);
             // A refused rename must leave its source in place.
             EXPECT_TRUE(QFileInfo::exists(QStringLiteral("uus.txt")));
             return failureOr(error == 0, fileWriteFailure(name, error));
         },
         wrote},
        {"the settings, as the main window ends", QStringLiteral("Lodrek.cfg"), kLinks,
         [](const QString &) {
             ScriptedDialogs dialogs;
             {
                 // The inner block destroys the window while dialogs is still there to take what
                 // its ending tells, and before texts() is read.
                 Lodrek window;
             }
             return dialogs.texts();
         },
         wrote},
        {"the company list", kCompanyListFile, kLinks,
         [](const QString &) {
             QString failure;
             return failureOr(writeCompanyList({}, kCompanyListFile, &failure), failure);
         },
         wrote},
        {"a backup", QStringLiteral("c.zip"), kEveryWay, backUp,
         [](const QString &name) {
             return QStringList{QStringLiteral("Varukoopia kirjutamine ebaõnnestus, varukoopiat ei tehtud: ") + name + u'\n'
                                + held("kirjutada", name)};
         }},
        {"a backup of a company whose file is the lock", QStringLiteral("Lodrek1.db"), kLinks,
         [](const QString &) { return backUp(QStringLiteral("c.zip")); },
         [](const QString &name) {
             // Here the lock would be read, not written. The backup is still made and its second
             // text names the file left out.
             return QStringList{held("lugeda", name),
                                QStringLiteral("Varukoopia tehtud, kuid sellest puuduvad failid Lodrek1.db: c.zip")};
         }},
        {"a restore of one", QStringLiteral("Lodrek1.db"), kLinks, [](const QString &) { return restoreOne(); },
         restoreRefused("kirjutada")},
        {"a restore of all", QStringLiteral("Lodrek1.db"), kLinks, [](const QString &) { return restoreAll(); },
         [](const QString &name) {
             return QStringList{archivetext::restoreFailed(name) + u'\n' + held("kirjutada", name),
                                QStringLiteral("Mõned andmebaasid varukoopiast taastatud")};
         }},
        {"an import", QStringLiteral("Lodrek1.db"), kLinks, [](const QString &) { return import(); }, importRefused},
        {"a company's copy", QStringLiteral("Lodrek1.db"), kLinks,
         [](const QString &) {
             CompanyListEdit list;
             EXPECT_EQ(list.load(), QString());
             EXPECT_EQ(list.rows().at(list.addCopy(0)).file, QStringLiteral("Lodrek0003.db"));
             // The refusal comes as a warning of save(). It is headed by the copy's name, but the
             // file refused is the source, row 0's Lodrek1.db.
             return list.save().warnings;
         },
         [](const QString &name) {
             return QStringList{companytext::copyFailed(QStringLiteral("Lodrek0003.db")) + u'\n' + held("lugeda", name)};
         }},
        // A side file SQLite would play into the books, or remove, and the
        // task clears as the books give way.
        {"a restore, over a company whose journal is the lock",
         QStringLiteral("Lodrek1.db-journal"),
         {Way::HardLink},
         [](const QString &) { return restoreOne(); },
         restoreRefused("lugeda")},
        {"a restore, over a company whose log is the lock",
         QStringLiteral("Lodrek1.db-wal"),
         {Way::HardLink},
         [](const QString &) { return restoreOne(); },
         restoreRefused("lugeda")},
        {"a restore, over a company whose shared memory is the lock",
         QStringLiteral("Lodrek1.db-shm"),
         {Way::HardLink},
         [](const QString &) { return restoreOne(); },
         restoreRefused("lugeda")},
        {"an import, over a company whose journal is the lock",
         QStringLiteral("Lodrek1.db-journal"),
         {Way::HardLink},
         [](const QString &) { return import(); },
         importRefused},
        {"an import, removing a company whose journal is the lock",
         QStringLiteral("Lodrek3.db-journal"),
         {Way::HardLink},
         [](const QString &) { return import(); },
         importRefused,
         [] {
             // b.zip was made before this third company was listed and does not hold it, so the
             // import has to remove Lodrek3.db along with its journal.
             ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek3.db"), "kolmanda raamatud"));
             ASSERT_TRUE(writeCompanyList({{QStringLiteral("1"), QStringLiteral("A"), QStringLiteral("Lodrek1.db")},
                                           {QStringLiteral("2"), QStringLiteral("B"), QStringLiteral("Lodrek2.db")},
                                           {QStringLiteral("3"), QStringLiteral("C"), QStringLiteral("Lodrek3.db")}}));
         }},
        {"a report's PDF", QStringLiteral("aruanne.pdf"), kEveryWay,
         [](const QString &name) {
             SmallReport small;
             QString failure;
             return failureOr(writeReportPdf(small.report, name, &failure), failure);
         },
         wrote},
        {"a print to a file", QStringLiteral("aruanne.pdf"), kEveryWay,
         [](const QString &name) {
             SmallReport small;
             QPrinter printer(QPrinter::HighResolution);
             // With the PDF format and a file name set, QPrinter writes to that file and needs no
             // print device.
             printer.setOutputFormat(QPrinter::PdfFormat);
             printer.setOutputFileName(name);
             const std::unique_ptr<ReportOutput> output = printOutput(small.report, printer);
             // step() returns true while there is more to do; the outcome is read after the last
             // step.
             while (output->step()) {}
             return failureOr(output->isWritten(), output->failure());
         },
         wrote},
        {"a payment file", QStringLiteral("makse.xml"), kEveryWay,
         [](const QString &name) {
             QString error;
             // A default-made QSqlDatabase is no valid connection; the row expects the refusal of
             // the file and no word of the database.
             return failureOr(CommitSepaExport(QSqlDatabase(), name, "<Document/>", {}, &error), error);
         },
         wrote},
    };
    for (const Writer &writer : writers) {
        for (const Way way : writer.ways) {
            SCOPED_TRACE(std::string(writer.what) + ", " + wayName(way));
            // Made anew for each way, so that no link or restored file is left from the run
            // before.
            Books books;
            ASSERT_TRUE(books.ok());
            // Runs after Books, whose folder it writes into by relative names.
            if (writer.prepare)
                writer.prepare();
            const QString name = way == Way::ByName ? kFolderLockFile : writer.name;
            ASSERT_TRUE(books.lead(name, way));
            EXPECT_EQ(writer.run(name), writer.told(name));
            // Has to run while books lives, as it checks that the lock is still held.
            books.expectKept(name);
        }
    }
}
