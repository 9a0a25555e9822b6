#pragma once

#include "ledgerfixture.h"

#include "data/globals.h"
#include "reports/dialogs/reportpanel.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/period.h"
#include "ui/reportdlg.h"
#include "ui/reportoutput.h"
#include "ui/reporttesthelpers.h"
#include "ui/reportprogress_fortests.h"
#include "core/periodpresets_fortests.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

// What the report window of a panel's run showed; the PDF saved from it when a path is given.
struct Shown {
    int windows = 0;
    QString header;
    QString body;
    bool bodyWhole = false;
    int pageWidth = 0, pageHeight = 0;
    bool withScreen = false;      // set by the test: page 1 as the screen draws it is wanted
    QStringList screenItems;      // with withScreen: what page 1 draws (pageItems)
    QList<SizedText> screenTexts; // with withScreen: page 1's texts with their places and pixel sizes
    QString pageNumber;           // "page / pages" as the window's page fields show them
    bool pdfWritten = false;
};

// Closes the report window as soon as a run shows it, keeping what it held.
// Of several such watchers alive at once the one set up last takes the
// window, whichever of their timers comes first.
inline void closeReportWhenShown(QObject *owner, Shown &shown, const QString &pdfPath = {})
{
    static QList<QPointer<QTimer>> watchers;
    auto *timer = new QTimer(owner);
    watchers.removeAll(nullptr);
    watchers << timer;
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, timer, [&shown, timer, pdfPath] {
        watchers.removeAll(nullptr);
        if (watchers.back() != timer)
            return;
        if (auto *dlg = qobject_cast<ReportDlg *>(currentPanel())) {
            ++shown.windows;
            shown.pageNumber = dlg->pageEdit.text() + QStringLiteral(" / ") + dlg->pagesLabel.text();
            shown.header = dlg->report.header();
            // A long ledger's body comes in parts: the whole of it.
            shown.bodyWhole = dlg->report.finishBody();
            shown.body = dlg->report.body();
            shown.pageWidth = dlg->report.pageWidth();
            shown.pageHeight = dlg->report.pageHeight();
            if (shown.withScreen) {
                shown.screenItems = pageItems(dlg->report, 1);
                shown.screenTexts = pageTexts(dlg->report, 1);
            }
            if (!pdfPath.isEmpty())
                shown.pdfWritten = writeReportPdf(dlg->report, pdfPath);
            dlg->ClosePanel();
        }
    });
    timer->start();
}

// A report panel's test on the small-company template: no saved settings, a
// progress window that never cancels unless a test says so, today's date
// from the system unless a test sets it, and the message boxes scripted.
class ReportPanelTest : public LedgerCompanyTest {
protected:
    void SetUp() override
    {
        LedgerCompanyTest::SetUp();
        ParamsLocal().clear();
        reportprogress::setTestHook([](int, int) { return false; });
    }
    void TearDown() override
    {
        reportprogress::setTestHook({});
        PeriodPresets::setClock({});
        ParamsLocal().clear();
        LedgerCompanyTest::TearDown();
    }

    ScriptedDialogs dialogs;
};
