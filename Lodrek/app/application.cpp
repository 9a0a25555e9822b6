#include "app/application.h"

#include "companies/importdb.h"
#include "documents/dialogs/docbuttons.h"
#include "exports/dialogs/exportbuttons.h"
#include "fixedassets/dialogs/registration.h"
#include "journal/dialogs/journalbuttons.h"
#include "ledgers/dialogs/ledgerpanels.h"
#include "masterdata/dialogs/registration.h"
#include "payments/dialogs/paybuttons.h"
#include "reports/dialogs/statementpanels.h"
#include "shell/companytasks.h"
#include "shell/columnbuttons.h"
#include "shell/helpwindow.h"
#include "shell/instancelock.h"
#include "shell/mainpage.h"
#include "shell/mainwindow.h"
#include "shell/orgselect.h"
#include "shell/restoredlg.h"
#include "stock/dialogs/stockbuttons.h"
#include "ui/inputrules.h"
#include "ui/look.h"
#include "ui/messages.h"
#include "ui/qttexts.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLocale>
#include <csignal>

namespace {

void setupFontAndLanguage()
{
    setProgramFont();
    QLocale::setDefault(QLocale(QLocale::Estonian, QLocale::Estonia));
}

} // namespace

void setProgramFont()
{
    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);
}

void registerColumnButtons()
{
    // Each later subsystem adds the call of its own registration here.
    registerDocumentButtons();
    registerMasterDataButtons();
    registerFixedAssetButtons();
    registerStatementButtons();
    registerJournalButtons();
    registerLedgerButtons();
    registerStockButtons();
    registerExportButtons();
    registerPaymentButtons();
    setColumnHandler(ColumnButton::BackUp, [](ColumnRun &) { BackupDatabases(); });
    setColumnHandler(ColumnButton::BackUpRestore, [](ColumnRun &run) {
        BackUpRestore dlg(run.window());
        dlg.exec();
    });
}

int runLodrek(const QString &lockFolder)
{
    // A write past a file-size limit then fails as on a full disk, and its
    // writer names the file, instead of the signal ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Before any window, the first being the lock's own message.
    installQtTexts();
    InstanceLock lock(lockFolder);
    switch (lock.acquire()) {
    case InstanceLock::Result::Failed:
        PromptOK(QStringLiteral("Mutexi loomise viga"));
        return 0;
    case InstanceLock::Result::AlreadyRunning:
        PromptOK(QStringLiteral("Programm juba töötab"));
        return 0;
    case InstanceLock::Result::Acquired:
        break;
    }
    // Another user's copy (or one with another runtime folder) on the same
    // books is found by the folder's own lock. A folder where that lock
    // cannot be had (read-only, no locks there) keeps the user's check alone.
    InstanceLock books = InstanceLock::forBooks(QDir::currentPath());
    if (books.acquire() == InstanceLock::Result::AlreadyRunning) {
        PromptOK(QStringLiteral("Programm juba töötab"));
        return 0;
    }
    // No other copy runs, so no task is under way: what a cut-off one left goes.
    const QStringList removed = removeCutOffLeftovers();

    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (app) {
        setupFontAndLanguage();
        applyLodrekLook(*app);
    }
    // Books a cut-off way left unlisted are gone: the user learns which.
    for (const QString &text : removed)
        PromptOK(text);
    installHelpWindow();
    registerColumnButtons();
    setCompanySelector(RunCompanySelection);
    inputrules::sayWhatTheWindowSystemLacks();

    {
        Lodrek window;
        window.OpenMain();
        window.RunMainPage();
        inputrules::sayInputsLeftAtEnd();
    } // the window's end stores the per-company settings and "Lodrek.cfg"
    return 0;
}

int lodrekMain(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The application name stays the executable's: the single-instance lock
    // compares it with the name of the process that holds the lock, and a
    // mismatch would let a second copy take a running copy's lock.
    // The main window's own loop ends the program; no other window does.
    QApplication::setQuitOnLastWindowClosed(false);
    return runLodrek();
}
