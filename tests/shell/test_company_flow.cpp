// A new user's whole round: two companies from the shipped templates, a
// backup, one company deleted, the restore, and the import of the archive
// into a fresh folder, all through the program's own windows.

#include "companies/backup.h"
#include "shell/companytasks.h"
#include "shell/importdbdlg.h"
#include "shell/orgselect.h"
#include "shell/restoredlg.h"
#include "companies/templates.h"
#include "shell/templatesdlg.h"
#include "companies/zipreader.h"
#include "test_company_support.h"
#include "ui/messages.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using namespace companytest;

namespace {

class CompanyFlow : public ShellFolder {};

// Must be called before the click that opens the chooser: the chooser runs modally inside that
// click, and the timer fires in its event loop. Called afterwards, it would come too late.
void chooseTemplateWhenAsked(int row)
{
    QTimer::singleShot(0, [row] {
        auto *chooser = qobject_cast<OrgTemplateSelectDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        chooser->gridCtrl.SetCursor(row);
        chooser->Choose();
    });
}

// Adds one company by way of the window's own controls. templateRow is the chooser's row, counted
// from 0. The new row must already be in edit, and its text is selected so that the typed name
// replaces it. The answer is queued before the accept button, because the question is asked within
// that click.
void addCompany(OrgSelectDlg &dlg, ScriptedDialogs &dialogs, int templateRow, const QString &name)
{
    chooseTemplateWhenAsked(templateRow);
    dlg.addBtn.click();
    ASSERT_TRUE(dlg.gridCtrl.IsEdit());
    dlg.nameEdit.selectAll();
    QTest::keyClicks(&dlg.nameEdit, name);
    dialogs.answer(ScriptedDialogs::Yes); // "Kas salvestada muutused?"
    dlg.acceptBtn.click();
}

} // namespace

TEST_F(CompanyFlow, CreateBackUpDeleteRestoreAndImport)
{
    // The installation: the shipped template list and templates beside the program.
    const QString shipped = QStringLiteral(LODREK_TEMPLATE_DIR);
    // The list is read where it is shipped, but it and each file it names are copied into the
    // working folder, where the windows look for them.
    const TemplateListRead templates = readTemplateList(shipped + QStringLiteral("/Lodrek_dbtlist.xml"));
    ASSERT_TRUE(templates.ok());
    ASSERT_FALSE(templates.templates.isEmpty());
    ASSERT_TRUE(writeBytes(kTemplateListFile, readBytes(shipped + QStringLiteral("/Lodrek_dbtlist.xml"))));
    for (const DbTemplate &t : templates.templates)
        ASSERT_TRUE(writeBytes(t.file, readBytes(shipped + u'/' + t.file)));
    // With two or more templates the second company is made from row 1, otherwise both are made
    // from row 0.
    const int second = int(templates.templates.size()) > 1 ? 1 : 0;

    ScriptedDialogs dialogs;
    {
        OrgSelectDlg dlg;
        addCompany(dlg, dialogs, 0, QStringLiteral("Alfa OU"));
        addCompany(dlg, dialogs, second, QStringLiteral("Beeta & Co"));
        dlg.gridCtrl.SetCursor(0);
        dlg.Select();
    }
    ASSERT_TRUE(companyDb().isOpen());
    ASSERT_EQ(companyDbPath(), QStringLiteral("Lodrek0001.db"));
    // Checked before the insert below, while company 2 is still an exact copy of its template.
    ASSERT_EQ(readBytes(QStringLiteral("Lodrek0002.db")), readBytes(templates.templates.at(second).file));
    // The row sets company 2 apart from its template, so the import at the end can't pass by
    // giving a fresh template copy.
    ASSERT_TRUE(execSql(QStringLiteral("Lodrek0002.db"),
                        QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values ('K', 'Kontor')")));
    const QByteArray list = readBytes(kCompanyListFile);
    const QByteArray first = readBytes(QStringLiteral("Lodrek0001.db"));
    const QByteArray beeta = readBytes(QStringLiteral("Lodrek0002.db"));

    // Back up.
    const QString archive = QDir(root()).filePath(QStringLiteral("Varukoopia.zip"));
    // The archive lies outside the company folder and is named by its full path, so it is found
    // from the fresh folder too.
    dialogs.clear();
    dialogs.file(archive);
    BackupDatabases();
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("Varukoopia tehtud")));
    QString output;
    EXPECT_TRUE(unzipTests(archive, &output)) << output.toStdString();
    ASSERT_TRUE(companyDb().isOpen());

    // Work goes on in company 1, then company 2 is deleted.
    ASSERT_EQ(companyDbPath(), QStringLiteral("Lodrek0001.db"));
    ASSERT_TRUE(execOnOpenCompany(QStringLiteral("insert into PROJECT (PROJECTID, NAME) values ('P', 'later')")));
    // If the file had not changed, the restore below would pass without restoring anything.
    EXPECT_NE(readBytes(QStringLiteral("Lodrek0001.db")), first);
    {
        OrgSelectDlg dlg;
        dlg.gridCtrl.SetCursor(1);
        // Deleting asks twice, and both answers are queued beforehand.
        dialogs.answer(ScriptedDialogs::Yes);
        dialogs.answer(ScriptedDialogs::Yes);
        dlg.Delete();
        EXPECT_EQ(dlg.gridCtrl.GetCount(), 1);
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("Lodrek0002.db")));

    // Restore every listed company: company 1 is back as it was backed up.
    {
        BackUpRestore dlg;
        dialogs.clear();
        dialogs.file(archive);
        dlg.allBtn.click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("Andmebaasid varukoopiast taastatud"));
    }
    EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db")), first);
    EXPECT_TRUE(companyDb().isOpen());

    // The import brings the deleted company back, here and in a fresh folder.
    for (const QString &folder : {dir(), QDir(root()).filePath(QStringLiteral("fresh"))}) {
        QDir().mkpath(folder);
        ASSERT_TRUE(QDir::setCurrent(folder));
        dialogs.clear();
        OrgSelectDlg select;
        // Set before the click, as the import window runs modally inside it.
        QTimer::singleShot(0, [&dialogs, &archive] {
            auto *imp = qobject_cast<ImportDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(imp, nullptr);
            QTest::keyClicks(&imp->confirmEdit, QStringLiteral("jah"));
            dialogs.file(archive);
            imp->importBtn.click();
        });
        select.importBtn.click();
        EXPECT_EQ(dialogs.lastText(), QStringLiteral("Andmebaasid varukoopiast imporditud"));
        EXPECT_EQ(select.gridCtrl.GetCount(), 2);
        EXPECT_EQ(readBytes(kCompanyListFile), list) << folder.toStdString();
        EXPECT_EQ(readBytes(QStringLiteral("Lodrek0001.db")), first) << folder.toStdString();
        EXPECT_EQ(readBytes(QStringLiteral("Lodrek0002.db")), beeta) << folder.toStdString();
        // The import leaves no company open, also in the first pass, where one was open before it.
        EXPECT_FALSE(companyDb().isOpen());
        // Row 1 is the company deleted earlier: opening it by name shows that it is usable again
        // and not only present.
        select.gridCtrl.SetCursor(1);
        select.Select();
        EXPECT_TRUE(companyDb().isOpen());
        EXPECT_EQ(companyName(), QStringLiteral("Beeta & Co"));
    }
    // The current folder belongs to the whole process, so it is set back before the fixture ends.
    ASSERT_TRUE(QDir::setCurrent(dir()));
}
