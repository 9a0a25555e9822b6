#pragma once

#include "shell/orgselect.h"
#include "shell/templatesdlg.h"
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
