#include "companies/archiveshared.h"
#include "companies/backup.h"
#include "companies/companylistedit.h"
#include "data/frame.h"
#include "shell/companyopen.h"
#include "shell/companytasks.h"
#include "shell/importdbdlg.h"
#include "shell/mainwindow.h"
#include "shell/orgselect.h"
#include "shell/restoredlg.h"
#include "support/specialfiles.h"
#include "copyway.h"
#include "test_company_support.h"
#include "ui/messages.h"

#include <QTest>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// A company whose journal, log or log's shared memory is a pipe, a socket,
// a folder or a link is refused at once by every way that opens it or
// connects to it, with the file named; nothing waits on that file, removes
// it or changes it. SQLite keeps those files beside the file the company's
// name resolves to: they are found there also for a company file reached
// through a link in a linked folder.

using namespace companytest;

namespace {

const QString kCompany = QStringLiteral("Lodrek0001.db");

bool makeLink(const QString &target, const QString &name)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()) == 0;
}

// What a name holds, to see that it stays so: a link's target, a folder, a
// pipe, a socket, a file's bytes.
QByteArray stateOf(const QString &path)
{
    const QByteArray local = QFile::encodeName(path);
    struct stat st;
    if (::lstat(local.constData(), &st) != 0)
        return "<gone>";
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(local.constData(), target.data(), size_t(target.size()));
        return "link " + target.left(int(std::max<ssize_t>(n, 0)));
    }
    if (S_ISDIR(st.st_mode))
        return "folder";
    if (S_ISFIFO(st.st_mode))
        return "pipe";
    if (S_ISSOCK(st.st_mode))
        return "socket";
    return "file " + readBytes(path);
}

// Where the books lie: in the company file, or reached from it through a
// link in a linked folder whose relative target leaves that folder
// ("shared" -> srv/share, srv/share/t.db -> ../books/t.db).
struct Layout {
    const char *what;
    bool linked;
};
const Layout kLayouts[] = {{"the company file", false}, {"a company linked through a linked folder", true}};

// The file the books are in: SQLite keeps the side files beside it.
QString booksFile(const Layout &layout)
{
    return layout.linked ? QDir::current().absoluteFilePath(QStringLiteral("srv/books/t.db")) : kCompany;
}

void makeCompany(const Layout &layout)
{
    if (layout.linked) {
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("srv/share")));
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("srv/books")));
        ASSERT_TRUE(makeLink(QStringLiteral("srv/share"), QStringLiteral("shared")));
        ASSERT_TRUE(makeLink(QStringLiteral("../books/t.db"), QStringLiteral("srv/share/t.db")));
        ASSERT_TRUE(makeLink(QStringLiteral("shared/t.db"), kCompany));
    }
    ASSERT_TRUE(writeBytes(booksFile(layout), readBytes(templateDb())));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Alfa"), kCompany}}));
    // The archive the restore and the import read, of the company as it is.
    ASSERT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, TaskIo{}));
}

QString openFailed(const QString &why) { return QStringLiteral("Andmebaasi ei õnnestunud avada\n") + why; }

// A way the user opens the company or connects to its file: what it tells,
// given the failure that names the side file (as read, as written).
struct Way {
    const char *name; // the test's
    const char *what;
    bool openFirst; // the company is open as the user starts
    std::function<void(ScriptedDialogs &dialogs)> run;
    std::function<QStringList(const QString &read, const QString &write)> told;
    bool openAfter;
};

// A button of the restore window, b.zip chosen as the archive.
std::function<void(ScriptedDialogs &)> restoreBy(QPushButton BackUpRestore::*button)
{
    return [button](ScriptedDialogs &dialogs) {
        BackUpRestore dlg;
        dialogs.file(QDir::current().absoluteFilePath(QStringLiteral("b.zip")));
        (dlg.*button).click();
    };
}

std::vector<Way> ways()
{
    return {
        {"StartUp", "start-up's reopen of the last company", false,
         [](ScriptedDialogs &) {
             SettingsRecord cfg(57);
             cfg.setSlot(1, kCompany);
             cfg.setSlot(2, QStringLiteral("Alfa"));
             ASSERT_TRUE(frame::saveSettingsFile(QStringLiteral("Lodrek.cfg"), cfg, frame::ParamsSkippedSlot));
             Lodrek window;
         },
         [](const QString &read, const QString &) { return QStringList{openFailed(read)}; }, false},
        {"Vali", "\"Vali\" in the company selection", false,
         [](ScriptedDialogs &) {
             OrgSelectDlg dlg;
             dlg.gridCtrl.SetCursor(0);
             dlg.selectBtn.click();
         },
         [](const QString &read, const QString &) { return QStringList{openFailed(read)}; }, false},
        {"AfterBackup", "the reopen after a backup", true,
         [](ScriptedDialogs &dialogs) {
             dialogs.file(QDir::current().absoluteFilePath(QStringLiteral("c.zip")));
             BackupDatabases();
         },
         [](const QString &read, const QString &) {
             return QStringList{QStringLiteral("Salvesta varukoopia"), read, openFailed(read),
                                QStringLiteral("Varukoopia tehtud, kuid sellest puuduvad failid Lodrek0001.db: ")
                                    + QDir::current().absoluteFilePath(QStringLiteral("c.zip"))};
         },
         false},
        {"AfterRestoreOfTheOpenCompany", "the reopen after a restore of the open company", true,
         restoreBy(&BackUpRestore::currentBtn),
         [](const QString &read, const QString &) {
             return QStringList{archivetext::chooseArchiveTitle(), archivetext::restoreFailed() + u'\n' + read, openFailed(read)};
         },
         false},
        {"AfterRestoreOfAll", "the reopen after a restore of every company", true, restoreBy(&BackUpRestore::allBtn),
         [](const QString &read, const QString &) {
             return QStringList{archivetext::chooseArchiveTitle(), archivetext::restoreFailed(kCompany) + u'\n' + read,
                                openFailed(read)};
         },
         false},
        // The import leaves no company open: the next one opens by "Vali".
        {"Import", "the import", true,
         [](ScriptedDialogs &dialogs) {
             ImportDlg dlg;
             QTest::keyClicks(&dlg.confirmEdit, QStringLiteral("jah"));
             dialogs.file(QDir::current().absoluteFilePath(QStringLiteral("b.zip")));
             dlg.importBtn.click();
         },
         [](const QString &, const QString &write) {
             return QStringList{archivetext::chooseArchiveTitle(), write,
                                QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles")};
         },
         true},
        {"Koopia", "\"Koopia\" of the company", false, copyFirstCompany,
         [](const QString &read, const QString &) {
             return QStringList{QStringLiteral("Kas salvestada muutused?"),
                                companytext::copyFailed(QStringLiteral("Lodrek0002.db")) + u'\n' + read};
         },
         false},
    };
}

class CompanySideFiles : public ShellFolder, public ::testing::WithParamInterface<int> {};

} // namespace

TEST_P(CompanySideFiles, ThatAreNoRegularFileAreNamedAndNothingWaitsOrIsRemoved)
{
    const Way way = ways().at(size_t(GetParam()));
    SCOPED_TRACE(way.what);
    const specialfiles::NameTakers takers;
    ASSERT_TRUE(takers.isValid());
    auto kinds = takers.all();
    kinds.push_back({"a socket", [](const QString &name) { return specialfiles::make(specialfiles::Kind::Socket, name); }});
    int n = 0;
    for (const Layout &layout : kLayouts)
        for (const char *suffix : {"-journal", "-wal", "-shm"})
            for (const auto &[what, make] : kinds) {
                SCOPED_TRACE(std::string(layout.what) + ", " + suffix + ", " + what);
                const QString folder = QDir(root()).filePath(QStringLiteral("case%1").arg(++n));
                ASSERT_TRUE(QDir().mkpath(folder));
                ASSERT_TRUE(QDir::setCurrent(folder));
                makeCompany(layout);
                if (way.openFirst) {
                    ScriptedDialogs quiet;
                    ASSERT_TRUE(OpenCompany(kCompany, QStringLiteral("Alfa")));
                }
                const QString side = booksFile(layout) + QString::fromUtf8(suffix);
                ASSERT_TRUE(make(side));
                const QByteArray sideBefore = stateOf(side);
                const QByteArray books = readBytes(booksFile(layout));
                const QByteArray list = readBytes(kCompanyListFile);
                const QString reason =
                    sideBefore == "folder" ? QStringLiteral("see on kaust") : QStringLiteral("see ei ole tavaline fail");
                ScriptedDialogs dialogs;
                {
                    std::optional<specialfiles::PipeWatchdog> watch;
                    if (sideBefore == "pipe")
                        watch.emplace(side);
                    way.run(dialogs);
                    EXPECT_FALSE(watch && watch->acted()) << "waited on the pipe";
                }
                EXPECT_EQ(dialogs.texts(),
                          way.told(QStringLiteral("Faili %1 ei saanud lugeda: %2").arg(side, reason),
                                   QStringLiteral("Faili %1 ei saanud kirjutada: %2").arg(side, reason)))
                    << dialogs.texts().join(u'|').toStdString();
                EXPECT_EQ(companyDb().isOpen(), way.openAfter);
                EXPECT_EQ(companyDbPath().isEmpty(), !way.openAfter);
                EXPECT_EQ(stateOf(side), sideBefore);
                EXPECT_TRUE(takers.leftAlone());
                EXPECT_EQ(readBytes(booksFile(layout)), books);
                EXPECT_EQ(readBytes(kCompanyListFile), list);
                CloseCompany();
                Params().clear();
            }
    ASSERT_TRUE(QDir::setCurrent(dir()));
}

INSTANTIATE_TEST_SUITE_P(EveryWayIn, CompanySideFiles, ::testing::Range(0, int(ways().size())),
                         [](const ::testing::TestParamInfo<int> &param) {
                             return std::string(ways().at(size_t(param.param)).name);
                         });
