/*
 * Drives the template chooser, the import window and the restore window through their own buttons,
 * methods and keys. Each test first writes the files the window is to read, queues the replies of
 * the dialogs it will raise in a ScriptedDialogs, and only then acts. What came of it is judged by
 * the window's result code, the texts shown and the bytes left on disk. The restore tests start
 * from two listed companies with the first one open.
 */
#include "companies/backup.h"
#include "companies/companylistedit.h"
#include "shell/companyopen.h"
#include "shell/importdbdlg.h"
#include "shell/restoredlg.h"
#include "shell/templatesdlg.h"
#include "companies/zipstream.h"
#include "forms/smalldialogs.h"
#include "shell/companytasks.h"
#include "test_company_support.h"
#include "ui/messages.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace companytest;

namespace {

class CompanyDialogs : public ShellFolder {
protected:
    // Companies Alfa and Beeta made from the empty template, Alfa open.
    void openAlfaBesideBeeta()
    {
        // Numbering starts at 0001 in an empty list, so Alfa becomes Lodrek0001.db and Beeta
        // Lodrek0002.db. addRow returns the row that setName then takes.
        CompanyListEdit list;
        list.load();
        list.setName(list.addRow(templateDb()), QStringLiteral("Alfa"));
        list.setName(list.addRow(templateDb()), QStringLiteral("Beeta"));
        ASSERT_TRUE(list.save().warnings.isEmpty());
        ScriptedDialogs quiet;
        ASSERT_TRUE(OpenCompany(QStringLiteral("Lodrek0001.db"), QStringLiteral("Alfa")));
    }
};

// Only the list is written by the tests that use this, not tyhi.db or naidis.db: the chooser hands
// back a file name and does not need the file.
const QByteArray kTwoTemplates = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TemplateList>\r\n"
                                 "<DbTemplate><Name>Tühi</Name><File>tyhi.db</File></DbTemplate>\r\n"
                                 "<DbTemplate><Name>Näidis</Name><File>naidis.db</File></DbTemplate>\r\n"
                                 "</TemplateList>\r\n";

} // namespace

TEST_F(CompanyDialogs, TemplateChooserReturnsTheChosenFile)
{
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek_dbtlist.xml"), kTwoTemplates));
    OrgTemplateSelectDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Vali makett"));
    ASSERT_EQ(dlg.gridCtrl.GetCount(), 2);
    EXPECT_EQ(dlg.gridCtrl.Get(1, QStringLiteral("name")).toString(), QStringLiteral("Näidis"));
    // Row 1 and not the first, so a chooser that ignored the cursor would return tyhi.db and fail.
    dlg.gridCtrl.SetCursor(1);
    dlg.selectBtn.click();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.chosenFile(), QStringLiteral("naidis.db"));
}

TEST_F(CompanyDialogs, TemplateChooserEscapeCancels)
{
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek_dbtlist.xml"), kTwoTemplates));
    OrgTemplateSelectDlg dlg;
    dlg.show();
    QTest::keyClick(&dlg, Qt::Key_Escape);
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_TRUE(dlg.chosenFile().isEmpty());
}

// Without a list the choice is still accepted with IDOK, so a caller must look at chosenFile() as
// well as at the result.
TEST_F(CompanyDialogs, TemplateChooserWithoutListChoosesNothing)
{
    OrgTemplateSelectDlg dlg;
    EXPECT_EQ(dlg.gridCtrl.GetCount(), 0);
    dlg.Choose();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_TRUE(dlg.chosenFile().isEmpty());
}

TEST_F(CompanyDialogs, TemplateChooserReportsABrokenListAndKeepsItsState)
{
    // The second DbTemplate is never closed. The complete first entry is kept as a row, and the
    // break is reported in one message.
    ASSERT_TRUE(writeBytes(QStringLiteral("Lodrek_dbtlist.xml"),
                           "<TemplateList><DbTemplate><Name>A</Name><File>a.db</File></DbTemplate><DbTemplate>"));
    {
        ScriptedDialogs dialogs;
        OrgTemplateSelectDlg dlg;
        EXPECT_EQ(dlg.gridCtrl.GetCount(), 1);
        EXPECT_EQ(dialogs.count(), 1);
        // The end of this block destroys the window, after which its size must be found in slot 55
        // for the next window to take.
        dlg.resize(500, 300);
    }
    EXPECT_FALSE(Params().slot(55).isEmpty());
    // The list is still broken, so the second window needs scripted dialogs of its own to take the
    // report.
    ScriptedDialogs dialogs;
    OrgTemplateSelectDlg again;
    EXPECT_EQ(again.size(), QSize(500, 300));
}

TEST_F(CompanyDialogs, ImportNeedsTheConfirmationWord)
{
    ImportDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Andmebaasi import"));
    // One letter short of the word, and in small letters: the field turns them into capitals, so
    // "ja" becomes "JA" and is refused for its length, not its case.
    QTest::keyClicks(&dlg.confirmEdit, QStringLiteral("ja"));
    EXPECT_EQ(dlg.confirmEdit.text(), QStringLiteral("JA"));
    ScriptedDialogs dialogs;
    dlg.importBtn.click();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Kinnitus JAH on kirjutamata")});
    // A wrong word ends the window, unlike a file dialog that was cancelled, which leaves it open.
    EXPECT_EQ(dlg.result(), IDCANCEL);
}

TEST_F(CompanyDialogs, ImportRunsAfterJahAndAnArchive)
{
    // Kept as bytes, so that the list after the import can be compared exactly with the one in the
    // archive.
    const QByteArray list =
        companyListBytes({{QStringLiteral("0007"), QStringLiteral("Seitse"), QStringLiteral("Lodrek0007.db")}});
    {
        // The block ends the zip object before the import reads x.zip.
        xZipStream zip(QStringLiteral("x.zip"));
        ASSERT_TRUE(zip.AddString(list, kCompanyListFile, {}, QDateTime::currentDateTime()));
        ASSERT_TRUE(zip.AddString(companyBooks(QStringLiteral("Seitse")), QStringLiteral("Lodrek0007.db"), {},
                                  QDateTime::currentDateTime()));
    }
    ImportDlg dlg;
    QTest::keyClicks(&dlg.confirmEdit, QStringLiteral("jah"));
    EXPECT_EQ(dlg.confirmEdit.text(), QStringLiteral("JAH"));
    {
        // No archive chosen: the window stays.
        ScriptedDialogs dialogs;
        dlg.importBtn.click();
        EXPECT_EQ(dialogs.count(), 1);
        // A QDialog's result is 0 until something ends it.
        EXPECT_EQ(dlg.result(), 0);
    }
    ScriptedDialogs dialogs;
    // The same window goes on: the word typed before still holds, and only the archive is now
    // given.
    dialogs.file(path(QStringLiteral("x.zip")));
    dlg.importBtn.click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Andmebaasid varukoopiast imporditud"));
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(readBytes(kCompanyListFile), list);
    EXPECT_EQ(Params().slot(49), dir());
}

TEST_F(CompanyDialogs, RestoreWindowActions)
{
    openAlfaBesideBeeta();
    {
        ScriptedDialogs quiet;
        ASSERT_TRUE(WriteBackup(QStringLiteral("b.zip"), backupFileList().files, shellTaskIo()));
    }
    // Taken while the file is as it was backed up; the restore is measured against these bytes.
    const QByteArray backedUp = readBytes(QStringLiteral("Lodrek0001.db"));
    closeCompanyDb();
    // The added row makes the file differ from the backup, so the comparison at the end can't hold
    // unless the restore really wrote the file. The company is closed first, as the change is made
    // to the file from outside the program's connection.
    ASSERT_TRUE(execSql(QStringLiteral("Lodrek0001.db"), QStringLiteral("insert into DEPARTMENT (DEPARTMENTID) values ('X')")));
    {
        ScriptedDialogs quiet;
        // The restore is to start with a company open, as it would from the running program.
        ASSERT_TRUE(ReopenCompany(false));
    }

    BackUpRestore dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Taastamine varukoopiast"));
    {
        // The file dialog cancelled: nothing happens and the window stays.
        ScriptedDialogs dialogs;
        dlg.currentBtn.click();
        ASSERT_EQ(dialogs.count(), 1);
        EXPECT_EQ(dialogs.shown().at(0).kind, ShownDialog::OpenFile);
        EXPECT_EQ(dialogs.shown().at(0).text, QStringLiteral("Taasta varukoopiast"));
        EXPECT_EQ(dlg.result(), 0);
    }
    ScriptedDialogs dialogs;
    dialogs.file(path(QStringLiteral("b.zip")));
    dlg.currentBtn.click();
    EXPECT_EQ(dialogs.lastText(), QStringLiteral("Andmebaas varukoopiast taastatud"));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db")), backedUp);
    EXPECT_TRUE(companyDb().isOpen());
}

// A file that is no backup archive, or that does not read, is named once by
// each of the window's actions: nothing follows about companies it could not
// tell of. The action has run to its end and closes the window.
TEST_F(CompanyDialogs, RestoreWindowNamesAFileThatIsNoArchiveOnce)
{
    openAlfaBesideBeeta();
    ASSERT_TRUE(writeBytes(QStringLiteral("vana.zip"), "Lihtsalt tekst, mitte varukoopia\r\n"));
    // Both archives go through all three actions, six runs in all, and the folder is compared once
    // after the last: no run may have changed the books.
    const auto before = snapshot(dir());
    const std::pair<const char *, QString> archives[] = {
        {"vana.zip", QStringLiteral("Fail ei ole Lodreki varukoopia või on rikutud: vana.zip")},
        {"puudub.zip", QStringLiteral("Taastamine ebaõnnestus, faili ei õnnestunud lugeda/kirjutada: puudub.zip")},
    };
    for (const auto &[archive, said] : archives) {
        for (const char *action : {"Praegune", "Kõik", "Muu"}) {
            SCOPED_TRACE(std::string(archive) + ", " + action);
            // A new window each time, since the action before has closed the last one.
            BackUpRestore dlg;
            ScriptedDialogs dialogs;
            dialogs.file(path(QString::fromLatin1(archive)));
            const QString button = QString::fromUtf8(action);
            if (button == QStringLiteral("Muu")) {
                // The company picked in the list: the second.
                QTimer::singleShot(0, &dlg, [] {
                    // The list opens as a modal window inside click(), which doesn't return until
                    // the list is closed. The timer set before the click therefore fires in the
                    // list's own event loop.
                    auto *pick = qobject_cast<ReportListDlg *>(QApplication::activeModalWidget());
                    ASSERT_NE(pick, nullptr);
                    pick->gridCtrl.SetCursor(1);
                    pick->Select();
                });
                dlg.otherBtn.click();
            } else {
                (button == QStringLiteral("Praegune") ? dlg.currentBtn : dlg.allBtn).click();
            }
            // Exactly two dialogs: the file dialog and one warning. A further message about a
            // company would make it three.
            ASSERT_EQ(dialogs.count(), 2) << dialogs.texts().join(u'|').toStdString();
            EXPECT_EQ(dialogs.shown().at(0).kind, ShownDialog::OpenFile);
            EXPECT_EQ(dialogs.shown().at(1).kind, ShownDialog::Warning);
            EXPECT_EQ(dialogs.shown().at(1).text, said);
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_TRUE(companyDb().isOpen());
        }
    }
    const auto after = snapshot(dir());
    // Only the two databases and the company list are compared; other files in the folder are left
    // out.
    for (const QString &file : {QStringLiteral("Lodrek0001.db"), QStringLiteral("Lodrek0002.db"), kCompanyListFile})
        EXPECT_EQ(after.value(file), before.value(file)) << file.toStdString();
}
