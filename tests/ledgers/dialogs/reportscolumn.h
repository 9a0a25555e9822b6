#pragma once

#include "data/globals.h"
#include "ledgers/dialogs/ledgerpanels.h"
#include "shell/columnbuttons.h"
#include "shell/mainpage.h"
#include "shell/mainwindow.h"
#include "shell/columnbuttons_fortests.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// The program's main window over the open test company, named "Firma", with
// the ledger and register buttons registered and the reports column shown,
// as a user has it before pressing a report. The program settings name no
// last company before the window and after it (the window stores the open
// company's file there when it goes), so no other test reopens this one.
struct ReportsColumn {
    explicit ReportsColumn(const QString &companyFile) : settingsReset(), window(settingsFile())
    {
        companyDbPath() = companyFile;
        companyName() = QStringLiteral("Firma");
        companyTitle() = QStringLiteral("Lodrek - Firma");
        window.setWindowTitle(companyTitle());
        window.show();
        registerLedgerButtons(); // before the page, which enables what has a handler
        page = std::make_unique<MainPage>();
        window.host()->SetMainPage(page.get());
        page->reportsButton.click();
    }
    ~ReportsColumn()
    {
        page.reset();
        clearColumnHandlers();
    }
    ReportsColumn(const ReportsColumn &) = delete;
    ReportsColumn &operator=(const ReportsColumn &) = delete;

    struct SettingsReset {
        SettingsReset() { Params().clear(); }
        ~SettingsReset() { Params().clear(); }
    };

    QString settingsFile() const { return settingsDir.filePath(QStringLiteral("Lodrek.cfg")); }

    QTemporaryDir settingsDir;
    SettingsReset settingsReset;
    Lodrek window;
    std::unique_ptr<MainPage> page;
};
