#pragma once

#include "companies/templates.h"
#include "shell/orgselect.h"
#include "shell/templatesdlg.h"
#include "test_company_support.h"
#include "ui/messages.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

// "Koopia" of the company in the selection's first row, as the user makes
// it: the copy named "Koopia" and saved ("Kas salvestada muutused?": yes).
inline void copyFirstCompany(ScriptedDialogs &dialogs)
{
    OrgSelectDlg dlg;
    dlg.gridCtrl.SetCursor(0);
    dlg.addCopyBtn.click();
    dlg.nameEdit.selectAll();
    QTest::keyClicks(&dlg.nameEdit, QStringLiteral("Koopia"));
    dialogs.answer(ScriptedDialogs::Yes);
    dlg.acceptBtn.click();
}

// "Lisa": the first template chosen, the company named and saved.
inline void addFromTemplate(ScriptedDialogs &dialogs)
{
    OrgSelectDlg dlg;
    QTimer::singleShot(0, [] {
        auto *chooser = qobject_cast<OrgTemplateSelectDlg *>(QApplication::activeModalWidget());
        if (!chooser)
            return; // no chooser showed: the test fails on what was not made
        chooser->gridCtrl.SetCursor(0);
        chooser->Choose();
    });
    dlg.addBtn.click();
    dlg.nameEdit.selectAll();
    QTest::keyClicks(&dlg.nameEdit, QStringLiteral("Uus"));
    dialogs.answer(ScriptedDialogs::Yes);
    dlg.acceptBtn.click();
}

// The company "Üks" in file, listed, with rows enough that each task on it
// (SQLite's check of it, a copy, a backup) reports its progress more than
// once.
inline void listLargeCompany(const QString &file)
{
    using namespace companytest;
    ASSERT_TRUE(writeBytes(file, readBytes(templateDb())));
    ASSERT_TRUE(execSql(file,
                        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < "
                                       "20000) insert into CLIENT (CLIENTID, NAME) select 'K' || i, "
                                       "printf('%.200c', 'x') from n")));
    ASSERT_TRUE(writeCompanyList({{QStringLiteral("0001"), QStringLiteral("Üks"), file}}));
}

// The shipped templates and their list, as installed beside the program.
inline void installTemplates()
{
    using namespace companytest;
    const QString shipped = QStringLiteral(LODREK_TEMPLATE_DIR);
    const TemplateListRead templates = readTemplateList(shipped + QStringLiteral("/Lodrek_dbtlist.xml"));
    ASSERT_TRUE(templates.ok());
    ASSERT_TRUE(writeBytes(kTemplateListFile, readBytes(shipped + QStringLiteral("/Lodrek_dbtlist.xml"))));
    for (const DbTemplate &t : templates.templates)
        ASSERT_TRUE(writeBytes(t.file, readBytes(shipped + u'/' + t.file)));
}
