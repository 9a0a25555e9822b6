#pragma once

// The exports that show a progress window, as rows for the tests that click
// its "Katkesta" while the export runs: the KMD INF annex of the tax report,
// and the SEPA payment file as its orders are read and as it is written.
// Stopped, none writes a file or marks an order paid.

#include "exports/dialogs/sepaexport.h"
#include "exports/dialogs/taxreport.h"
#include "exports/sepafile.h"
#include "exportsfixture.h"

#include "core/periodpresets.h"
#include "ui/cancelclick.h"
#include "core/periodpresets_fortests.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <array>

namespace cancelclick {

inline constexpr int kExportTasks = 3;

// Sales of the month, and orders marked for payment, more than the payment
// file makes at a time, in the books of the small-company template; today
// is a day of the month.
class ExportsCompany : public ExportsTest {
protected:
    void SetUp() override
    {
        ExportsTest::SetUp();
        ParamsLocal().clear();
        PeriodPresets::setClock([] { return QDate(2025, 5, 20); });
        Params().setSlot(51, folder.path());
        tradeDoc("A", "S1", "2025-05-04", "2025-05-04", "OSTJA", {{"24", 600, 24.0, 144}});
        tradeDoc("B", "P1", "2025-05-06", "2025-05-06", "TARNIJA", {{"24", 700, 24.0, 168}});
        ASSERT_TRUE(company->exec(QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n where i < %1) "
                                                 "insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                                 "TOTALSUM, PAYMENTSTATE, INFO) select 'E', 'M' || i, '2025-05-20', "
                                                 "'2025-05-20', 'TARNIJA', '1010', 868, '1', 'Arve P' || i from n")
                                      .arg(kOrders)));
    }
    void TearDown() override
    {
        PeriodPresets::setClock({});
        Params().clear();
        ParamsLocal().clear();
        ExportsTest::TearDown();
    }

    // Nothing in the folder, and every order still marked for payment.
    bool nothingWritten() const
    {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()
            && company->scalar(QStringLiteral("select count(*) from DOCHEADER where DOCTYPE = 'E' and PAYMENTSTATE = '1'"))
                   .toInt()
            == kOrders;
    }

    // The KMD INF annex of May, saved in the folder.
    void kmdInf(ScriptedDialogs &dialogs) const
    {
        TaxReport p;
        p.dateFromEdit.SetData(QDate(2025, 5, 1));
        p.dateToEdit.SetData(QDate(2025, 5, 31));
        p.gridCtrl.SetCursor(TaxReport::KmdInf);
        dialogs.file(folder.filePath(QStringLiteral("kmdinf.csv")));
        p.selectBtn.click();
    }

    // The SEPA payment file of today's orders, saved in the folder.
    void sepa(ScriptedDialogs &dialogs) const
    {
        dialogs.file(folder.filePath(QStringLiteral("makse.xml")));
        // The payment date as it is offered: today.
        QTimer date;
        date.setInterval(0);
        QObject::connect(&date, &QTimer::timeout, [&date] {
            if (auto *dlg = qobject_cast<SepaPayDateDlg *>(QApplication::activeModalWidget())) {
                date.stop();
                dlg->selectBtn.click();
            }
        });
        date.start();
        ExportSepaPayments();
    }

    // Each row on the books as set up: a row that did not stop leaves what
    // it wrote, which the next would meet.
    std::array<StoppedTask, kExportTasks> tasks() const
    {
        const auto written = [this] { return nothingWritten(); };
        return {{
            {"KMD INF", [this](ScriptedDialogs &d) { kmdInf(d); }, written, {QStringLiteral("Salvesta aruanne")}},
            {"SEPA, tellimuste lugemine", [this](ScriptedDialogs &d) { sepa(d); }, written, {}},
            {"SEPA, faili kirjutamine", [this](ScriptedDialogs &d) { sepa(d); }, written, {QStringLiteral("Salvesta fail")}, 1},
        }};
    }

    static constexpr int kOrders = 3 * kSepaSliceBlocks;
    QTemporaryDir folder;
    // The progress windows show at their runs' first step.
    const ProgressShownAtOnce atOnce;
};

} // namespace cancelclick
