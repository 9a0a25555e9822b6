#pragma once

#include "shell/orgselect.h"
#include "ui/messages.h"

#include <QTest>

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
