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
#include "shell/templatesdlg.h"
#include "support/anotheruser.h"
#include "test_company_support.h"
#include "ui/messages.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <sys/stat.h>
#include <unistd.h>

// Every way the user reaches a company file refuses one it cannot take with
// the file named and the reason in Estonian: a file or a journal another
// user of a shared folder keeps for themselves, a pipe, a folder. A way
// that needs nothing of the file's content (a restore or an import over it,
// its deletion) does its work instead.

using namespace companytest;

namespace {

const QString kCompany = QStringLiteral("Lodrek0001.db");
const QString kTemplate = QStringLiteral("tyhi.db");

QString openFailed(const QString &why) { return QStringLiteral("Andmebaasi ei õnnestunud avada\n") + why; }
QString readFailed(const QString &file, const char *reason)
{
    return QStringLiteral("Faili %1 ei saanud lugeda: %2").arg(file, QString::fromUtf8(reason));
}
QString writeFailed(const QString &file, const char *reason)
{
    return QStringLiteral("Faili %1 ei saanud kirjutada: %2").arg(file, QString::fromUtf8(reason));
}

// What stands in a file's place: the file is the company's (or, for
// "Lisa", the template's).
enum class Case { UnreadableFile, UnreadableJournal, Pipe, Folder, ReadOnlyFile, NotDatabase, UnwritableFolder };
struct CaseInfo {
    Case c;
    const char *what;
    const char *reason;
    bool journal; // the journal is named, not the file
};
const CaseInfo kCases[] = {
    {Case::UnreadableFile, "a file another user may not read", "puudub õigus", false},
    {Case::UnreadableJournal, "a journal another user may not read", "puudub õigus", true},
    {Case::Pipe, "a pipe", "see ei ole tavaline fail", false},
    {Case::Folder, "a folder", "see on kaust", false},
    {Case::ReadOnlyFile, "a file the user may only read", "puudub õigus", false},
    {Case::NotDatabase, "a text file", "see ei ole andmebaas", false},
    {Case::UnwritableFolder, "a folder the user may not write", "puudub õigus", false},
};

// The case's file reads as it is but takes no change (file or folder): a
// way that reads it does its work, one that would open it to work in it
// or write beside it is refused as a write.
bool takesNoChange(const CaseInfo &c) { return c.c == Case::ReadOnlyFile || c.c == Case::UnwritableFolder; }
// A way that replaces or removes the file needs nothing of what it holds.
bool replacedWhole(const CaseInfo &c)
{
    return c.c == Case::UnreadableFile || c.c == Case::ReadOnlyFile || c.c == Case::NotDatabase;
}
// Books the user may only read open to be read, saying so once with what
// takes no change: the file, or the folder SQLite would write its journal in.
QString openedToRead(const CaseInfo &c, const QString &write)
{
    const QString why = c.c == Case::UnwritableFolder
        ? QStringLiteral("Kausta %1 ei saanud faile kirjutada: puudub õigus").arg(QDir::currentPath())
        : write;
    return QStringLiteral("Raamatud avati ainult lugemiseks: neid saab vaadata ja trükkida, kuid mitte muuta\n") + why;
}
// The staging folder of a restore or an import that the folder refuses.
QString stagingRefused()
{
    return QStringLiteral("Kaustas %1 ei saanud luua ajutist kausta: puudub õigus").arg(QDir::currentPath());
}

// The note of the books a change of the list makes or removes, written
// before anything else, not written: nothing is changed.
QString noteNotWritten()
{
    return companytext::listWriteFailed() + QStringLiteral("\nFaili Lodrek_pooleli.txt ei saanud kirjutada: puudub õigus");
}

// Makes file as the case has it: its books, and for the journal's case a
// change a crash left in the middle of a write.
void makeCase(const CaseInfo &c, const QString &file)
{
    switch (c.c) {
    case Case::UnreadableFile:
        ASSERT_TRUE(writeBytes(file, readBytes(templateDb())));
        ASSERT_TRUE(anotheruser::closeToOthers(file));
        break;
    case Case::UnreadableJournal:
        ASSERT_TRUE(writeBytes(QStringLiteral("crash.db"), readBytes(templateDb())));
        makeCrashedCopy(QStringLiteral("crash.db"), 50, file);
        QFile::remove(QStringLiteral("crash.db"));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
        ASSERT_TRUE(anotheruser::closeToOthers(file + QStringLiteral("-journal")));
        break;
    case Case::Pipe:
        ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0666), 0);
        break;
    case Case::Folder:
        ASSERT_TRUE(QDir().mkdir(file));
        break;
    case Case::ReadOnlyFile:
        // Another user's, as a file in a shared folder is made.
        ASSERT_TRUE(writeBytes(file, readBytes(templateDb())));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), ::geteuid() == 0 ? 0644 : 0444), 0);
        break;
    case Case::NotDatabase:
        ASSERT_TRUE(writeBytes(file, "ettevõtte andmed\n"));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
        break;
    case Case::UnwritableFolder:
        ASSERT_TRUE(writeBytes(file, readBytes(templateDb())));
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
        ASSERT_EQ(::chmod(".", ::geteuid() == 0 ? 0755 : 0555), 0);
        break;
    }
}

// A way in: what the user does, and what the program tells with the case's
// file and reason (named as read and as written).
struct Way {
    const char *name;
    std::function<void(ScriptedDialogs &dialogs)> run;
    std::function<QStringList(const CaseInfo &c, const QString &read, const QString &write)> told;
    // The file of the case (the template's for "Lisa").
    QString file = kCompany;
};

void chooseTemplateWhenAsked()
{
    QTimer::singleShot(0, [] {
        auto *chooser = qobject_cast<OrgTemplateSelectDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        chooser->Choose();
    });
}

// Adds a company in the company selection by add, named "Uus", and saves.
void addCompany(ScriptedDialogs &dialogs, const std::function<void(OrgSelectDlg &)> &add)
{
    OrgSelectDlg dlg;
    add(dlg);
    ASSERT_TRUE(dlg.gridCtrl.IsEdit());
    dlg.nameEdit.selectAll();
    QTest::keyClicks(&dlg.nameEdit, QStringLiteral("Uus"));
    dialogs.answer(ScriptedDialogs::Yes); // "Kas salvestada muutused?"
    dlg.acceptBtn.click();
}

QString archivePath(const char *name) { return QDir::current().absoluteFilePath(QString::fromUtf8(name)); }

// What "Koopia" and "Lisa" tell: a copy reads its source as it is, and is
// refused when it is no database; the new file is refused by the folder.
QStringList copyTold(const CaseInfo &c, const QString &read, const QString &)
{
    const QString added = QStringLiteral("Lodrek0002.db");
    if (c.c == Case::ReadOnlyFile)
        return {QStringLiteral("Kas salvestada muutused?")};
    if (c.c == Case::UnwritableFolder)
        return {QStringLiteral("Kas salvestada muutused?"), noteNotWritten()};
    return {QStringLiteral("Kas salvestada muutused?"), companytext::copyFailed(added) + u'\n' + read};
}

std::vector<Way> ways()
{
    return {
        {"StartUp",
         [](ScriptedDialogs &) {
             // The settings that name the company are written before the case is made.
             Lodrek window;
         },
         [](const CaseInfo &c, const QString &read, const QString &write) {
             QStringList told{takesNoChange(c) ? openedToRead(c, write) : openFailed(read)};
             // The window's settings are not kept in the folder either.
             if (c.c == Case::UnwritableFolder)
                 told << writeFailed(QStringLiteral("Lodrek.cfg"), "puudub õigus");
             return told;
         }},
        {"Vali",
         [](ScriptedDialogs &) {
             OrgSelectDlg dlg;
             dlg.gridCtrl.SetCursor(0);
             dlg.selectBtn.click();
         },
         [](const CaseInfo &c, const QString &read, const QString &write) {
             return QStringList{takesNoChange(c) ? openedToRead(c, write) : openFailed(read)};
         }},
        {"Backup",
         [](ScriptedDialogs &dialogs) {
             dialogs.file(archivePath("c.zip"));
             BackupDatabases();
         },
         [](const CaseInfo &c, const QString &read, const QString &) {
             // A backup reads the files as they are; one that is no database
             // would make an archive no restore takes back: it is left out,
             // naming the company.
             if (c.c == Case::ReadOnlyFile)
                 return QStringList{QStringLiteral("Salvesta varukoopia"),
                                    QStringLiteral("Varukoopia tehtud: ") + archivePath("c.zip")};
             const QString leftOut =
                 QStringLiteral("Varukoopia tehtud, kuid sellest puuduvad failid Lodrek0001.db: ") + archivePath("c.zip");
             if (c.c == Case::NotDatabase)
                 return QStringList{QStringLiteral("Salvesta varukoopia"),
                                    QStringLiteral("Ettevõtte Alfa andmebaas Lodrek0001.db ei ole terve: see ei ole andmebaas"),
                                    leftOut};
             if (c.c == Case::UnwritableFolder)
                 return QStringList{QStringLiteral("Salvesta varukoopia"),
                                    QStringLiteral("Varukoopia kirjutamine ebaõnnestus, varukoopiat ei tehtud: ")
                                        + archivePath("c.zip") + u'\n' + writeFailed(archivePath("c.zip"), "puudub õigus")};
             return QStringList{QStringLiteral("Salvesta varukoopia"), read, leftOut};
         }},
        {"Restore",
         [](ScriptedDialogs &dialogs) {
             BackUpRestore dlg;
             dialogs.file(archivePath("b.zip"));
             dlg.allBtn.click();
         },
         [](const CaseInfo &c, const QString &read, const QString &write) {
             // Restored over a file it need not read.
             if (replacedWhole(c))
                 return QStringList{archivetext::chooseArchiveTitle(), QStringLiteral("Andmebaasid varukoopiast taastatud")};
             // The folder refuses the restore's staging folder, named as itself.
             const QString why = c.c == Case::UnwritableFolder ? stagingRefused() : c.journal ? read : write;
             return QStringList{archivetext::chooseArchiveTitle(), archivetext::restoreFailed(kCompany) + u'\n' + why};
         }},
        {"Import",
         [](ScriptedDialogs &dialogs) {
             ImportDlg dlg;
             QTest::keyClicks(&dlg.confirmEdit, QStringLiteral("jah"));
             dialogs.file(archivePath("b.zip"));
             dlg.importBtn.click();
         },
         [](const CaseInfo &c, const QString &read, const QString &write) {
             // Imported over a file it need not read.
             if (replacedWhole(c))
                 return QStringList{archivetext::chooseArchiveTitle(), QStringLiteral("Andmebaasid varukoopiast imporditud")};
             // The folder refuses the import's first file, its staging folder.
             if (c.c == Case::UnwritableFolder)
                 return QStringList{archivetext::chooseArchiveTitle(), archivetext::restoreFailed() + u'\n' + stagingRefused(),
                                    QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles")};
             return QStringList{archivetext::chooseArchiveTitle(), c.journal ? read : write,
                                QStringLiteral("Andmebaase ei imporditud, senised andmebaasid jäid alles")};
         }},
        {"Koopia",
         [](ScriptedDialogs &dialogs) {
             addCompany(dialogs, [](OrgSelectDlg &dlg) {
                 dlg.gridCtrl.SetCursor(0);
                 dlg.addCopyBtn.click();
             });
         },
         copyTold},
        {"Lisa",
         [](ScriptedDialogs &dialogs) {
             addCompany(dialogs, [](OrgSelectDlg &dlg) {
                 chooseTemplateWhenAsked();
                 dlg.addBtn.click();
             });
         },
         copyTold, kTemplate},
        {"Kustuta",
         [](ScriptedDialogs &dialogs) {
             OrgSelectDlg dlg;
             dlg.gridCtrl.SetCursor(0);
             dialogs.answer(ScriptedDialogs::Yes);
             dialogs.answer(ScriptedDialogs::Yes);
             dlg.deleteBtn.click();
         },
         [](const CaseInfo &c, const QString &, const QString &write) {
             QStringList told{QStringLiteral("Kas kustutada rida?"),
                              QStringLiteral("Oled ikka kindel, selle ettevõtte andmed kustutatakse!!!")};
             // Its books go with it: a file or journal no one may read is no
             // obstacle. They go only after a list without the company is
             // written: in a folder that takes none they stay, listed.
             if (c.c == Case::Pipe || c.c == Case::Folder)
                 told << companytext::deleteFailed(kCompany) + u'\n' + write;
             if (c.c == Case::UnwritableFolder)
                 told << noteNotWritten();
             return told;
         }},
    };
}

class CompanyRefusals : public ShellFolder, public ::testing::WithParamInterface<int> {};

} // namespace

TEST_P(CompanyRefusals, NameTheFileAndTheReason)
{
    const Way way = ways().at(size_t(GetParam()));
    SCOPED_TRACE(way.name);
    ASSERT_TRUE(anotheruser::shareFolder(root()));
    int n = 0;
    for (const CaseInfo &c : kCases) {
        SCOPED_TRACE(c.what);
        const QString folder = QDir(root()).filePath(QStringLiteral("case%1").arg(++n));
        ASSERT_TRUE(QDir().mkpath(folder));
        ASSERT_TRUE(anotheruser::shareFolder(folder));
        ASSERT_TRUE(QDir::setCurrent(folder));
        ASSERT_TRUE(writeBytes(kCompany, readBytes(templateDb())));
        ASSERT_TRUE(writeBytes(kTemplate, readBytes(templateDb())));
        ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek_dbtlist.xml"),
                               "<TemplateList><DbTemplate><Name>Tühi</Name><File>tyhi.db</File></DbTemplate></TemplateList>"));
        ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Alfa"), kCompany}}));
        // The archive the restore and the import read, of the company whole.
        ASSERT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, TaskIo{}));
        // The settings the start-up reads, which name the company.
        SettingsRecord cfg(57);
        cfg.setSlot(1, kCompany);
        cfg.setSlot(2, QStringLiteral("Alfa"));
        ASSERT_TRUE(frame::saveSettingsFile(QStringLiteral("Lodrek.cfg"), cfg, frame::ParamsSkippedSlot));
        ASSERT_TRUE(QFile::remove(way.file));
        makeCase(c, way.file);
        const QString named = c.journal ? way.file + QStringLiteral("-journal") : way.file;
        const QStringList expected = way.told(c, readFailed(named, c.reason), writeFailed(named, c.reason));
        ScriptedDialogs dialogs;
        {
            anotheruser::AsAnotherUser other;
            ASSERT_TRUE(other.isValid());
            way.run(dialogs);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0777), 0);
        EXPECT_EQ(dialogs.texts(), expected) << dialogs.texts().join(u'|').toStdString();
        CloseCompany();
        Params().clear();
    }
    ASSERT_TRUE(QDir::setCurrent(dir()));
}

INSTANTIATE_TEST_SUITE_P(EveryWayIn, CompanyRefusals, ::testing::Range(0, int(ways().size())),
                         [](const ::testing::TestParamInfo<int> &param) {
                             return std::string(ways().at(size_t(param.param)).name);
                         });
