#pragma once

// The program's main window over the small-company template, as the user
// has it once a company is chosen: every column button given its work, the
// real help window behind the help keys.

#include "../masterdata/dialogs/mdfixture.h"
#include "app/application.h"
#include "shell/columnbuttons.h"
#include "shell/helpwindow.h"
#include "shell/mainpage.h"
#include "shell/mainwindow.h"
#include "ui/help.h"
#include "ui/uitest.h"
#include "shell/columnbuttons_fortests.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

class MainPageTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        ASSERT_TRUE(settingsDir.isValid());
        // A program started afresh: no settings left in the process by a
        // test before (whose last company the window would open).
        Params().clear();
        window = std::make_unique<Lodrek>(settingsDir.filePath(QStringLiteral("Lodrek.cfg")));
        companyDbPath() = company->path();
        companyName() = QStringLiteral("Firma");
        companyTitle() = QStringLiteral("Lodrek - Firma");
        installHelpWindow();
        registerColumnButtons(); // before the page, which enables what has a handler
        page = std::make_unique<MainPage>();
        window->host()->SetMainPage(page.get());
        window->setWindowTitle(companyTitle());
        ASSERT_TRUE(showActive(*window));
    }
    void TearDown() override
    {
        page.reset();
        window.reset();
        clearColumnHandlers();
        setHelpHandler({});
        Params().setSlot(kHelpWindowParamsSlot, QString());
        companyDbPath().clear();
        companyName().clear();
        companyTitle() = programTitle();
        MasterDataTest::TearDown();
    }

    // The column that holds a button, shown as the user shows it.
    QWidget &showColumnOf(ColumnButton id)
    {
        QWidget *column = &page->actions;
        QPushButton *opener = &page->actionsButton;
        if (int(id) <= int(ColumnButton::Depreciation)) {
            column = &page->docs;
            opener = &page->docsButton;
        } else if (int(id) <= int(ColumnButton::FixAssetsTypeList)) {
            column = &page->lists;
            opener = &page->listsButton;
        } else if (int(id) <= int(ColumnButton::CashFlowReport)) {
            column = &page->reports;
            opener = &page->reportsButton;
        }
        if (page->shownColumn() != column)
            opener->click();
        return *column;
    }

    // The button of the main page's columns that does id's work.
    QPushButton *columnButton(ColumnButton id)
    {
        return showColumnOf(id).findChild<QPushButton *>(QString::fromLatin1(columnButtonInfo(id).member));
    }

    QTemporaryDir settingsDir;
    std::unique_ptr<Lodrek> window;
    std::unique_ptr<MainPage> page;
};
