// The payment editor, the invoice picker, the list and the printed forms,
// driven headless on a copy of the small-company template.

#include "payfixture.h"
#include "ui/readablefigures.h"

#include "data/dberror.h"
#include "forms/entriesdlg.h"
#include "forms/formbuilder.h"
#include "forms/smalldialogs.h"
#include "payments/dialogs/paybuttons.h"
#include "payments/dialogs/paydocdlg.h"
#include "payments/dialogs/paydoclistdlg.h"
#include "payments/dialogs/paymentlistdlg.h"
#include "payments/payprint.h"
#include "ui/pastedfigures.h"
#include "ui/reporttesthelpers.h"
#include "ui/reportoutput.h"
#include "shell/columnbuttons.h"
#include "ui/messages.h"
#include "ui/lookups.h"
#include "ui/ontop.h"
#include "ui/reportdlg.h"
#include "ui/damagedstate.h"
#include "ui/keptplacement.h"
#include "ui/uitest.h"
#include "support/dbtexts.h"
#include "shell/columnbuttons_fortests.h"
#include "payments/dialogs/paydocdlg_fortests.h"

#include <QApplication>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// The picker's answer: what the user does in it, and how it ends.
struct Picker {
    // The runner is set through a free function, so it stands for whatever editor picks next, not
    // for one dialog. It must be in place before PickInvoices is called, and the Picker must live
    // until that call returns.
    explicit Picker(std::function<int(PaymentListDlg &)> run) { paydocdlg::setPickerRunner(std::move(run)); }
    // Resets to an empty runner, not to the one set before. Overlapping Pickers would therefore
    // lose the outer answer when the inner one ends, which is why the tests give successive
    // answers their own scopes.
    ~Picker() { paydocdlg::setPickerRunner({}); }
};

// One string per row, number and open amount, in the grid's own order. A comparison with it thus
// checks which invoices are offered, their order and the remainder of each, as in "O-2 62,00".
QStringList listed(PaymentListDlg &p)
{
    QStringList out;
    for (int r = 0; r < p.gridCtrl.GetCount(); ++r)
        out << p.gridCtrl.Get(r, QStringLiteral("DOCNO")).toString() + QLatin1Char(' ')
                + AmountText(p.gridCtrl.Get(r, QStringLiteral("PAYSUM")));
    return out;
}

// One string per entry line: the account, then "D" or "C" with the amount for a side that has one.
// A credit of 154 on 1010 reads "1010 C 154,00".
QStringList entryGrid(EntriesDlg &e)
{
    QStringList out;
    for (int r = 0; r < e.gridCtrl.GetCount(); ++r) {
        QString side;
        // A side left null and a side of zero count alike as no side, so the expected strings do
        // not depend on which of the two an entry line holds.
        if (!IsNullValue(e.gridCtrl.Get(r, QStringLiteral("DSUM"))) && e.gridCtrl.Get(r, QStringLiteral("DSUM")).toDouble() != 0)
            side += QStringLiteral(" D ") + AmountText(e.gridCtrl.Get(r, QStringLiteral("DSUM")));
        if (!IsNullValue(e.gridCtrl.Get(r, QStringLiteral("CSUM"))) && e.gridCtrl.Get(r, QStringLiteral("CSUM")).toDouble() != 0)
            side += QStringLiteral(" C ") + AmountText(e.gridCtrl.Get(r, QStringLiteral("CSUM")));
        out << e.gridCtrl.Get(r, QStringLiteral("ACCOUNT")).toString() + side;
    }
    return out;
}

class PayWidgets : public PayCompanyTest {};

// One bank payment taken through its whole life: made from two invoices, reopened and cancelled,
// printed, then deleted. Each stage starts from the books the one before left, so the stages
// cannot be reordered.
TEST_F(PayWidgets, BankPaymentOrderFromListToPdfAndBack)
{
    const qint64 first = purchase(QStringLiteral("O-1"), 124);
    const qint64 second = purchase(QStringLiteral("O-2"), 62);
    PayDocListDlg list(QStringLiteral("E"));
    EXPECT_EQ(list.gridCtrl.GetCount(), 0);
    EXPECT_EQ(list.gridCtrl.Column(QStringLiteral("PAYMENTSTATE")).GetWidth(), 70);

    // The handler has to be registered before AddDoc, since AddDoc returns only after the editor
    // has closed. A failed ASSERT inside it leaves the lambda alone, so the checks after AddDoc
    // still run.
    whenPanelRuns([](xParentCtrl *p) {
        auto *dlg = qobject_cast<PayDocDlg *>(p);
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->paymentStateEdit.isVisibleTo(dlg));
        dlg->docNoEdit.SetData(QStringLiteral("MK-1"));
        dlg->accountEdit.SetData(QStringLiteral("1010"));
        // The client comes before PickInvoices, which without one only shows a message and opens
        // no picker.
        dlg->clientEdit.SetData(QStringLiteral("TARNIJA"));
        // The first invoice is ticked, which takes its full 124, and the second gets a typed part,
        // 30 of 62. Together they make the 154,00 expected in the picker and again in the editor's
        // total.
        Picker picker([](PaymentListDlg &pick) {
            EXPECT_EQ(listed(pick), (QStringList{QStringLiteral("O-1 124,00"), QStringLiteral("O-2 62,00")}));
            pick.TickRow(0, true);
            EXPECT_TRUE(pick.EnterAmount(1, 30.0));
            EXPECT_EQ(pick.paySum.text(), QStringLiteral("154,00"));
            return IDOK;
        });
        dlg->PickInvoices();
        ASSERT_EQ(dlg->rowGrid.GetCount(), 2);
        EXPECT_EQ(dlg->rowGrid.Get(0, QStringLiteral("DESCRIPTION")).toString(), QStringLiteral("Arve nr: O-1"));
        EXPECT_EQ(dlg->totalSumEdit.text(), QStringLiteral("154,00"));
        // A second handler, registered from inside the first, answers the entries panel that
        // ShowEntries opens on top of the editor. The document is still unsaved here, so the
        // entries come from what the editor holds.
        whenPanelRuns([](xParentCtrl *q) {
            auto *e = qobject_cast<EntriesDlg *>(q);
            ASSERT_NE(e, nullptr);
            // The bank account is credited once with the total, while the supplier account is
            // debited once per invoice row: 154 against 124 and 30.
            EXPECT_EQ(
                entryGrid(*e),
                (QStringList{QStringLiteral("1010 C 154,00"), QStringLiteral("2100 D 124,00"), QStringLiteral("2100 D 30,00")}));
        });
        dlg->ShowEntries();
        dlg->paymentStateEdit.setChecked(true);
        dlg->Save();
    });
    // The handler above runs inside this call. After the save the first invoice is settled and the
    // second keeps 62 - 30 = 32.
    list.AddDoc();
    EXPECT_DOUBLE_EQ(unpaid(first), 0.0);
    EXPECT_DOUBLE_EQ(unpaid(second), 32.0);
    ASSERT_EQ(list.gridCtrl.GetCount(), 1);
    EXPECT_EQ(list.gridCtrl.Get(0, QStringLiteral("PAYMENTSTATE")).toString(), QStringLiteral("1"));
    EXPECT_EQ(list.gridCtrl.Get(0, QStringLiteral("NAME")).toString(), QStringLiteral("Tarnija OÜ"));

    // Reopened, the 30.00 row deleted, cancelled: nothing changes.
    whenPanelRuns([](xParentCtrl *p) {
        auto *dlg = qobject_cast<PayDocDlg *>(p);
        ASSERT_NE(dlg, nullptr);
        ASSERT_EQ(dlg->rowGrid.GetCount(), 2);
        // DeleteRow works on the cursor row, so the cursor goes to the 30.00 row first.
        dlg->rowGrid.SetCursor(1);
        dlg->DeleteRow();
        Picker picker([](PaymentListDlg &pick) {
            // The books still say 32 is open, but the editor adds back the 30 of its deleted row
            // and offers 62. O-1 stays out of the list because its row of 124 is still in the
            // document.
            EXPECT_EQ(listed(pick), QStringList{QStringLiteral("O-2 62,00")}); // as if saved
            return IDCANCEL;
        });
        dlg->PickInvoices();
        dlg->Cancel();
    });
    list.EditDoc();
    EXPECT_DOUBLE_EQ(unpaid(second), 32.0);

    // The printed order to a PDF.
    const QString pdf = company->dir() + QStringLiteral("/maksekorraldus.pdf");
    whenPanelRuns([pdf](xParentCtrl *p) {
        auto *dlg = qobject_cast<PayDocDlg *>(p);
        ASSERT_NE(dlg, nullptr);
        // Print blocks in a modal chooser, so the step that answers it is queued first and fires
        // from the chooser's own event loop, when the chooser is the active modal widget.
        QTimer::singleShot(0, [pdf] {
            auto *chooser = qobject_cast<ReportListDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(chooser, nullptr);
            EXPECT_EQ(chooser->gridCtrl.GetCount(), 2);
            // The report window runs once the chooser has closed.
            whenPanelRuns([pdf](xParentCtrl *q) {
                auto *r = qobject_cast<ReportDlg *>(q);
                ASSERT_NE(r, nullptr);
                EXPECT_TRUE(writeReportPdf(r->report, pdf));
            });
            chooser->Select(); // "Maksedokument"
        });
        dlg->Print();
        dlg->Cancel();
    });
    // EditDoc reads the list's cursor row and returns when the editor closes. By then the PDF has
    // been written, so its text can be read below.
    list.EditDoc();
    const QString text = pdfText(pdf, false);
    for (const char *t : {"Maksekorraldus", "MK-1", "Näidis OÜ", "EE382200221020145685", "Tarnija OÜ", "EE057700771000123458",
                          "154,00", "Arve nr: O-1"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();

    // Deleted from the list: both invoices open in full.
    {
        // The answer is queued before DeleteDoc asks its question. The inner scope keeps this
        // scripted box away from the steps before it, which expect no question.
        ScriptedDialogs boxes;
        boxes.answer(ScriptedDialogs::Yes);
        list.gridCtrl.SetCursor(0);
        list.DeleteDoc();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Kas soovid kustutada dokumendi")});
    }
    EXPECT_EQ(list.gridCtrl.GetCount(), 0);
    EXPECT_DOUBLE_EQ(unpaid(first), 124.0);
    EXPECT_DOUBLE_EQ(unpaid(second), 62.0);
}

// An unsaved receipt picks 60 of an invoice of 100, deletes it, picks again
// and cancels, picks and saves; later the saved row is deleted and the
// editor cancelled, then deleted and saved.
TEST_F(PayWidgets, SettlementOnlyWhenSaved)
{
    // An invoice of 100 for the buyer. The numbers to follow are its stored remainder, which
    // changes at a save only, and the remainder the picker offers, which follows the editor's rows
    // at once.
    const qint64 inv = sale(QStringLiteral("A-1"), 100);
    // Kept alive for the whole test, so that a box shown at any step is counted by the last check.
    ScriptedDialogs boxes; // none expected
    // Builds a picker answer that first checks the list, then enters the amount on the first row.
    // The values are captured by copy because the returned function runs after this call has
    // ended.
    auto pickAmount = [](double amount, QStringList expected) {
        return [amount, expected](PaymentListDlg &p) {
            EXPECT_EQ(listed(p), expected);
            // The list is expected to be empty once the invoice is paid in full, and then there is
            // no row to enter an amount on.
            if (p.gridCtrl.GetCount() > 0) {
                EXPECT_TRUE(p.EnterAmount(0, amount));
            }
            return IDOK;
        };
    };
    auto pick60 = [&](QStringList expected) { return pickAmount(60, expected); };
    // -1 stands for a document not saved yet. The editor holds this variable by reference and
    // writes the new id into it on a successful save; a cancel leaves it at -1.
    qint64 id = -1;
    {
        PayDocDlg dlg(id, QStringLiteral("F"));
        dlg.accountEdit.SetData(QStringLiteral("1010"));
        dlg.clientEdit.SetData(QStringLiteral("OSTJA"));
        {
            Picker p(pick60({QStringLiteral("A-1 100,00")}));
            dlg.PickInvoices();
        }
        // Picking has put a row of 60 into the editor but written nothing, so the books still show
        // the whole 100 open.
        EXPECT_DOUBLE_EQ(unpaid(inv), 100.0);
        {
            // Of 100, the unsaved row already takes 60, so the second pick may offer no more than
            // 40. Offering the stored 100 would let one document pay the invoice twice over.
            Picker p(pickAmount(40, {QStringLiteral("A-1 40,00")}));
            dlg.PickInvoices(); // the remainder as if saved
        }
        EXPECT_EQ(dlg.totalSumEdit.text(), QStringLiteral("100,00"));
        {
            Picker p(pick60({}));
            dlg.PickInvoices(); // paid in full: no longer listed
        }
        ASSERT_EQ(dlg.rowGrid.GetCount(), 2);
        // The later row goes first. Both picks made separate rows for the same invoice, and with
        // both gone the next pick must offer the full 100 again.
        dlg.rowGrid.SetCursor(1);
        dlg.DeleteRow();
        dlg.rowGrid.SetCursor(0);
        dlg.DeleteRow();
        EXPECT_EQ(dlg.rowGrid.GetCount(), 0);
        {
            Picker p(pick60({QStringLiteral("A-1 100,00")}));
            dlg.PickInvoices();
        }
        dlg.Cancel();
    }
    EXPECT_EQ(id, -1);
    EXPECT_DOUBLE_EQ(unpaid(inv), 100.0);
    {
        PayDocDlg dlg(id, QStringLiteral("F"));
        dlg.accountEdit.SetData(QStringLiteral("1010"));
        dlg.clientEdit.SetData(QStringLiteral("OSTJA"));
        // A new editor on the same id starts with no rows: what the cancelled one had picked is
        // forgotten, and the list shows 100,00.
        Picker p(pick60({QStringLiteral("A-1 100,00")}));
        dlg.PickInvoices();
        dlg.Save();
    }
    ASSERT_GT(id, 0);
    EXPECT_DOUBLE_EQ(unpaid(inv), 40.0);
    // The row keeps the paid amount and, in IDOCID, the invoice it settles. SQLite writes a real
    // number with its decimal point, hence "60.0".
    EXPECT_EQ(value(QStringLiteral("select SUM || '/' || IDOCID from DOCROW where DOCID = %1").arg(id)).toString(),
              QStringLiteral("60.0/%1").arg(inv));
    // The cancelled round must come first. It leaves the saved row in place for the second round,
    // which finds one row again, deletes it and saves; in the other order the second round would
    // find no row.
    for (const bool save : {false, true}) {
        // A copy, since the editor writes to the variable it is given and the query after the loop
        // needs the original id.
        qint64 again = id;
        PayDocDlg dlg(again, QStringLiteral("F"));
        ASSERT_EQ(dlg.rowGrid.GetCount(), 1);
        dlg.rowGrid.SetCursor(0);
        dlg.DeleteRow();
        {
            Picker p(pick60({QStringLiteral("A-1 100,00")}));
            paydocdlg::setPickerRunner([](PaymentListDlg &pl) {
                // With the saved row of 60 deleted in the editor, the offer is the stored 40 plus
                // those 60, although nothing has been saved.
                EXPECT_EQ(listed(pl), QStringList{QStringLiteral("A-1 100,00")});
                return IDCANCEL;
            });
            dlg.PickInvoices();
        }
        EXPECT_DOUBLE_EQ(unpaid(inv), 40.0);
        if (save)
            dlg.Save();
        else
            dlg.Cancel();
        // The outcome hangs on the way the editor closes: a cancel leaves 40 open, a save gives
        // the 60 back and leaves 100.
        EXPECT_DOUBLE_EQ(unpaid(inv), save ? 100.0 : 40.0);
    }
    EXPECT_EQ(value(QStringLiteral("select count(*) from DOCROW where DOCID = %1").arg(id)).toInt(), 0);
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(PayWidgets, PickerBoundsTicksAndOverdueRows)
{
    // A credit note: its open amount is negative, so the amounts it accepts run from -20 up to
    // zero. It falls due on the day the tests take as today, the edge of the overdue rule.
    const qint64 credit = invoice(QStringLiteral("B"), QStringLiteral("K-1"), -20, QStringLiteral("TARNIJA"), QString(),
                                  QStringLiteral("2015-07-31"));
    invoice(QStringLiteral("B"), QStringLiteral("O-1"), 50, QStringLiteral("TARNIJA"), QString(), QStringLiteral("2015-07-30"));
    invoice(QStringLiteral("B"), QStringLiteral("O-2"), 30, QStringLiteral("TARNIJA"), QString(), QString());
    // An invoice of the other type for the same client. A payment must not offer it, and the list
    // expected below leaves it out.
    invoice(QStringLiteral("A"), QStringLiteral("A-1"), 99, QStringLiteral("TARNIJA"));
    PaymentListDlg p(QStringLiteral("TARNIJA"), QStringLiteral("G"), QStringLiteral("R-1"), false);
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Arvete tasumine"));
    EXPECT_EQ(listed(p), (QStringList{QStringLiteral("K-1 -20,00"), QStringLiteral("O-1 50,00"), QStringLiteral("O-2 30,00")}));
    // The credit note is subtracted: -20 + 50 + 30 = 60. The marked total stays blank, not "0,00",
    // until a row is first changed.
    EXPECT_EQ(p.docSum.text(), QStringLiteral("60,00"));
    EXPECT_EQ(p.paySum.text(), QString());
    // Due today black, due yesterday red, no due date black.
    EXPECT_FALSE(p.gridCtrl.GetRowInk(0).isValid());
    EXPECT_EQ(p.gridCtrl.GetRowInk(1), QColor(255, 0, 0));
    EXPECT_FALSE(p.gridCtrl.GetRowInk(2).isValid());

    ScriptedDialogs boxes;
    struct Case {
        int row;
        QVariant amount;
        bool accepted;
        QString tick;
        QString cell;
    };
    // The cases run in order on one picker, and a refused one must show what the case before it
    // left: row 0 stays at -5,00 after -20.01 and 1.0. An amount has to lie between zero and the
    // open amount, on the same side of zero. It is rounded to cents first, so 0.004 becomes
    // nothing and unticks the row, while 0.005 becomes 0,01 and ticks it.
    const Case cases[] = {
        {0, -20.0, true, QStringLiteral("1"), QStringLiteral("-20,00")},
        {0, -5.0, true, QStringLiteral("1"), QStringLiteral("-5,00")},
        {0, -20.01, false, QStringLiteral("1"), QStringLiteral("-5,00")}, // refused: the cell keeps its amount
        {0, 1.0, false, QStringLiteral("1"), QStringLiteral("-5,00")},
        {1, 0.004, true, QStringLiteral("0"), QString()},
        {1, 0.005, true, QStringLiteral("1"), QStringLiteral("0,01")},
        {1, 50.0, true, QStringLiteral("1"), QStringLiteral("50,00")},
        {1, 50.01, false, QStringLiteral("1"), QStringLiteral("50,00")},
        {1, QVariant(), true, QStringLiteral("0"), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.amount.toString().toStdString());
        // Cleared each time, so that the count below is of this case's messages: one for a refused
        // amount, none for an accepted one.
        boxes.clear();
        EXPECT_EQ(p.EnterAmount(c.row, c.amount), c.accepted);
        EXPECT_EQ(boxes.count(), c.accepted ? 0 : 1);
        EXPECT_EQ(p.gridCtrl.Get(c.row, PaymentListDlg::payColumn()).toString(), c.tick);
        EXPECT_EQ(AmountText(p.gridCtrl.Get(c.row, PaymentListDlg::amountColumn())), c.cell);
    }
    // Cash payments take invoices of any reference together.
    ASSERT_TRUE(company->exec(QStringLiteral("update DOCHEADER set REFNO = DOCNO")));
    // A new picker is needed, as the first one had already read its invoices before the update.
    PaymentListDlg g(QStringLiteral("TARNIJA"), QStringLiteral("G"), QStringLiteral("R-1"), false);
    g.TickRow(1, true);
    g.TickRow(2, true);
    EXPECT_EQ(g.Chosen().size(), 2u);
    // The reference given to the constructor is kept, though the ticked invoices now carry others.
    EXPECT_EQ(g.RefNo(), QStringLiteral("R-1"));
    EXPECT_EQ(g.paySum.text(), QStringLiteral("80,00"));
    g.TickRow(2, false);
    EXPECT_EQ(g.paySum.text(), QStringLiteral("50,00"));
    // Invoices() starts with the credit note, as the grid's first row does.
    EXPECT_EQ(credit, g.Invoices().front().id);
}

// The picker's totals are exact sums of what it lists, rounded once: the
// invoices' totals ("Arveid", three decimals as books converted from
// elsewhere hold them) and the amounts marked to pay ("Märgitud").
TEST_F(PayWidgets, PickerTotalsAreExactSumsRoundedOnce)
{
    struct Case {
        const char *name;
        QStringList totals; // as stored
        QString invoices;   // "Arveid"
        QString marked;     // "Märgitud" with every invoice ticked
    };
    // First case: 5003.561 + 22817.404 = 27820.965, shown as 27820,97, while the marked amounts
    // are cents already, 5003.56 + 22817.40 = 27820,96. Second case: 0.375 gives 0,38, but three
    // amounts of 0.13 give 0,39. The two totals may therefore differ with every invoice ticked.
    const Case cases[] = {
        {"three decimals",
         {QStringLiteral("5003.561"), QStringLiteral("22817.404")},
         QStringLiteral("27820,97"),
         QStringLiteral("27820,96")},
        // Each invoice's remainder is offered in cents, their total rounded once.
        {"halves of a cent",
         {QStringLiteral("0.125"), QStringLiteral("0.125"), QStringLiteral("0.125")},
         QStringLiteral("0,38"),
         QStringLiteral("0,39")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's invoices, which would otherwise be listed and summed with
        // this one's.
        ASSERT_TRUE(company->exec(QStringLiteral("delete from DOCHEADER")));
        // The figures go into the statement as text, so no conversion in the test alters their
        // third decimal. TOTALSUM and PAYSUM are equal, which leaves the whole invoice open.
        for (const QString &total : c.totals)
            ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                                     "TOTALSUM, PAYSUM) values ('B', 'O', '2015-07-01', '2015-07-01', "
                                                     "'TARNIJA', '2100', %1, %1)")
                                          .arg(total)));
        PaymentListDlg p(QStringLiteral("TARNIJA"), QStringLiteral("G"), QString(), false);
        EXPECT_EQ(p.docSum.text(), c.invoices);
        for (int row = 0; row < p.gridCtrl.GetCount(); ++row)
            p.TickRow(row, true);
        EXPECT_EQ(p.paySum.text(), c.marked);
    }
}

// "Märgitud" and the one-reference rule follow every tick, untick and
// amount as a count of every row would, whatever order the rows are sorted
// in between: the picker keeps them as the rows change, not by reading
// every row again.
TEST_F(PayWidgets, MarkedAndTheReferenceRuleFollowEveryChangeInAnyRowOrder)
{
    ASSERT_TRUE(company->exec(QStringLiteral("delete from DOCHEADER")));
    // Several totals have a third decimal, so amounts rounded per row and a total rounded once can
    // part ways. The references repeat, and three are empty, so random ticks meet equal, different
    // and blank ones.
    const char *totals[] = {"0.125", "5003.561", "22817.404", "10", "0.125", "7.335", "1.005", "99.999"};
    const char *refs[] = {"111", "222", "111", "", "", "111", "222", ""};
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, "
                                                 "TOTALSUM, PAYSUM, REFNO) values ('B', 'O-%1', '2015-07-01', '2015-07-01', "
                                                 "'TARNIJA', '2100', %2, %2, '%3')")
                                      .arg(i)
                                      .arg(QString::fromLatin1(totals[i]), QString::fromLatin1(refs[i]))));
    ScriptedDialogs boxes;
    // The same run of steps is made for a cash payment, which takes any references, and for a
    // payment order, which takes one.
    for (const char *payType : {"G", "E"}) {
        SCOPED_TRACE(payType);
        const bool oneRef = QLatin1String(payType) == QLatin1String("E");
        PaymentListDlg p(QStringLiteral("TARNIJA"), QString::fromLatin1(payType), QString(), false);
        auto &grid = p.gridCtrl;
        ASSERT_EQ(grid.GetCount(), 8);
        const int sortable[] = {grid.FindCol(QStringLiteral("DOCNO")), grid.FindCol(QStringLiteral("PAYSUM")),
                                grid.FindCol(QStringLiteral("REFNO"))};
        // A fixed start makes the sequence repeat from run to run, so a failure can be found again
        // by the step number in its trace. It is set anew for each payment type.
        quint32 seed = 122;
        const auto draw = [&seed](quint32 n) {
            // A linear congruential generator in wrapping 32-bit arithmetic. The upper 16 bits are
            // used because the low bits of such a generator repeat after short cycles. From 122
            // the first seed is 1484886059, its upper half 22657, and 22657 % 8 picks row 1.
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % n;
        };
        for (int step = 0; step < 300; ++step) {
            SCOPED_TRACE(step);
            const int row = int(draw(8));
            // What the rule must say: the row's reference against every
            // other ticked row's.
            const QString ref = grid.Get(row, QStringLiteral("REFNO")).toString();
            bool othersOfRef = true;
            for (int r = 0; r < grid.GetCount(); ++r)
                if (r != row && grid.Get(r, PaymentListDlg::payColumn()).toString() == QLatin1String("1")
                    && grid.Get(r, QStringLiteral("REFNO")).toString() != ref)
                    othersOfRef = false;
            boxes.clear();
            switch (draw(4)) {
            case 0:
                p.TickRow(row, true);
                // The warning must come exactly when another ticked row has a different reference,
                // and for a cash payment not at all.
                EXPECT_EQ(boxes.count(), oneRef && !othersOfRef ? 1 : 0);
                break;
            case 1:
                p.TickRow(row, false);
                EXPECT_EQ(boxes.count(), 0);
                break;
            case 2: {
                const double unpaid = grid.Get(row, QStringLiteral("PAYSUM")).toDouble();
                // A share from 0 to 0.999 of the open amount, so the bounds cannot refuse it: a
                // draw of 500 on an invoice of 10 enters 5. The result is not checked here, since
                // a payment order may still refuse it for its reference.
                const double amount = double(draw(1000)) / 1000 * unpaid;
                p.EnterAmount(row, amount);
                break;
            }
            default:
                // Sorting moves the invoices between row numbers. Anything the picker kept by row
                // number would then belong to the wrong invoice, and the recounts below would show
                // it.
                grid.SortBy(sortable[draw(3)], draw(2) == 1);
                break;
            }
            // The independent count: all rows' amounts added up and rounded once at the end, to be
            // compared with the total the picker kept up step by step.
            MoneySum marked;
            for (int r = 0; r < grid.GetCount(); ++r)
                marked.add(ValueToDouble(grid.Get(r, PaymentListDlg::amountColumn())));
            // The label is blank until the first change, and a run may begin with sorts. The check
            // after the loop makes sure it was filled in the end, so this condition cannot hide a
            // total that never appears.
            if (!p.paySum.text().isEmpty()) {
                EXPECT_EQ(p.paySum.text(), AmountText(marked.rounded()));
            }
            if (!oneRef)
                continue;
            // No two references ticked together.
            QSet<QString> ticked;
            for (int r = 0; r < grid.GetCount(); ++r)
                if (grid.Get(r, PaymentListDlg::payColumn()).toString() == QLatin1String("1"))
                    ticked.insert(grid.Get(r, QStringLiteral("REFNO")).toString());
            // An empty reference is a value like the others here, so a blank one together with
            // "111" would make two and fail.
            EXPECT_LE(ticked.size(), 1);
        }
        EXPECT_FALSE(p.paySum.text().isEmpty());
    }
}

// Kept on a larger screen, the invoice picker opens whole on a smaller one.
TEST_F(PayWidgets, PickerKeptPlacementOpensWhole)
{
    invoice(QStringLiteral("B"), QStringLiteral("O-1"), 50, QStringLiteral("TARNIJA"));
    // Builds a new picker for each use, because one that was finished is closed and the placement
    // is read when a picker opens.
    const auto picker = [] {
        return std::make_unique<PaymentListDlg>(QStringLiteral("TARNIJA"), QStringLiteral("G"), QStringLiteral("R-1"), false);
    };
    keptplacement::expectOpensWhole({"the invoice picker",
                                     [&](const QRect &r) {
                                         const auto p = picker();
                                         p->setGeometry(r);
                                         // Read back, not taken from the argument: Qt may give a
                                         // window another size than asked for, for example its
                                         // minimum. It has to be read before Finish closes the
                                         // window.
                                         const QRect held = p->geometry();
                                         p->Finish(IDCANCEL); // keeps its placement
                                         return held;
                                     },
                                     [&](const keptplacement::Check &check) { check(*picker()); }});
}

// A kept state whose placement is damaged changes nothing: the picker opens
// placed first and whole, with the columns it is built with.
TEST_F(PayWidgets, PickerTakesNothingOfADamagedStateAndOpensPlacedFirst)
{
    invoice(QStringLiteral("B"), QStringLiteral("O-1"), 50, QStringLiteral("TARNIJA"));
    const auto picker = [] {
        return std::make_unique<PaymentListDlg>(QStringLiteral("TARNIJA"), QStringLiteral("G"), QStringLiteral("R-1"), false);
    };
    damagedstate::expectEachPlacedFirstWhenDamaged(
        {{"the invoice picker", damagedstate::base64First(u'|'), QByteArray(), damagedstate::splitterState(),
          [&](const QRect &r) {
              const auto p = picker();
              // A column width unlike the built-in one goes into the kept state. Were any of the
              // damaged state's columns taken over, the stored string compared at the end would
              // differ from a new picker's.
              damagedstate::widenFirstColumn(p->gridCtrl);
              p->setGeometry(r);
              p->Finish(IDCANCEL); // keeps its state
          },
          [&](const std::function<void(QWidget &)> &check) { check(*picker()); },
          [](QWidget &w) { return static_cast<PaymentListDlg &>(w).gridCtrl.StoreAsString(); }}});
}

TEST_F(PayWidgets, PaymentOrderTakesOneReferenceNumber)
{
    // Rows 0 and 2 share reference 111, row 1 has 222, and rows 3 and 4 have none.
    purchase(QStringLiteral("O-1"), 50, QStringLiteral("111"));
    purchase(QStringLiteral("O-2"), 30, QStringLiteral("222"));
    purchase(QStringLiteral("O-3"), 20, QStringLiteral("111"));
    purchase(QStringLiteral("O-4"), 10);
    purchase(QStringLiteral("O-5"), 5);
    ScriptedDialogs boxes;
    const QString warning = QStringLiteral("Maksekorraldusel ei saa olla erinevate viitenumbriga arveid");
    {
        PaymentListDlg e(QStringLiteral("TARNIJA"), QStringLiteral("E"), QString(), false);
        e.TickRow(0, true);
        // Row 1 would bring a second reference into the order. The tick is refused with a warning,
        // and the row must be left as if untouched: box at "0", amount null.
        e.TickRow(1, true);
        EXPECT_EQ(boxes.texts(), QStringList{warning});
        EXPECT_EQ(e.gridCtrl.Get(1, PaymentListDlg::payColumn()).toString(), QStringLiteral("0"));
        EXPECT_TRUE(IsNull(e.gridCtrl.Get(1, PaymentListDlg::amountColumn())));
        e.TickRow(2, true);
        EXPECT_EQ(e.Chosen().size(), 2u);
        // The picker was opened without a reference, so this one comes from the ticked invoices.
        EXPECT_EQ(e.RefNo(), QStringLiteral("111"));
        // Cancelling needs no check; choosing does.
        e.gridCtrl.SetCursor(1);
        // The amount is written to the refused row through the grid itself, past TickRow and
        // EnterAmount. Finish(IDOK) must still notice the second reference and warn.
        e.gridCtrl.Set(1, PaymentListDlg::amountColumn(), 5.0);
        boxes.clear();
        e.Finish(IDOK);
        EXPECT_EQ(boxes.texts(), QStringList{warning});
        EXPECT_FALSE(e.isVisible() && e.result() == IDOK);
        boxes.clear();
        e.Finish(IDCANCEL);
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(e.result(), IDCANCEL);
    }
    {
        // Empty references tick together.
        boxes.clear();
        PaymentListDlg e(QStringLiteral("TARNIJA"), QStringLiteral("E"), QString(), false);
        e.TickRow(3, true);
        e.TickRow(4, true);
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(e.Chosen().size(), 2u);
    }
    {
        // The order already pays invoices of reference 222: only those.
        boxes.clear();
        // Here the reference is fixed by rows the document already has. Row 0, reference 111, is
        // refused although nothing is ticked yet, and row 1 with 222 is accepted.
        PaymentListDlg e(QStringLiteral("TARNIJA"), QStringLiteral("E"), QStringLiteral("222"), true);
        e.TickRow(0, true);
        EXPECT_EQ(boxes.texts(), QStringList{warning});
        e.TickRow(1, true);
        EXPECT_EQ(e.Chosen().size(), 1u);
    }
    // The editor: no client, no picker.
    qint64 id = -1;
    PayDocDlg dlg(id, QStringLiteral("E"));
    boxes.clear();
    // A runner that fails the test if it is called: the missing client has to be reported before a
    // picker is built.
    Picker never([](PaymentListDlg &) {
        ADD_FAILURE() << "picker opened";
        return IDCANCEL;
    });
    dlg.PickInvoices();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Klient on valimata")});
}

// From the keyboard alone: the picker opens with the first invoice's box
// open; Space ticks and unticks it, Down moves to the next invoice with its
// box open, Tab goes on to "Tasuda", and an amount typed there is taken with
// Enter, after which the cell is open again.
TEST_F(PayWidgets, PickerIsUsedFromTheKeyboardAlone)
{
    purchase(QStringLiteral("O-1"), 50);
    purchase(QStringLiteral("O-2"), 30);
    purchase(QStringLiteral("O-3"), 20);
    ScriptedDialogs boxes;
    PaymentListDlg p(QStringLiteral("TARNIJA"), QStringLiteral("G"), QString(), false);
    // Key presses go to whichever widget has the focus, so the picker must really be the active
    // window before the first key.
    ASSERT_TRUE(showActive(p));
    GridCtrl &grid = p.gridCtrl;
    const int pay = grid.FindCol(PaymentListDlg::payColumn());
    const int amount = grid.FindCol(PaymentListDlg::amountColumn());
    // The cell the user types into: open, under the cursor, with the focus.
    const auto typingIn = [&](int row, int col, QWidget &editor) {
        return grid.IsEdit() && grid.GetCursor() == row && grid.GetColCursor() == col && QApplication::focusWidget() == &editor;
    };
    const auto chosen = [&p] {
        QStringList out;
        for (const PaymentListDlg::Choice &c : p.Chosen())
            out << c.invoice.DOCNO.toString() + QLatin1Char(' ') + AmountText(c.amount);
        return out;
    };
    ASSERT_TRUE(typingIn(0, pay, p.payEdit));

    // Space on an unticked box takes the invoice in full, 50 of 50, and leaves the same cell open
    // for the next key.
    keyToFocus(Qt::Key_Space);
    EXPECT_EQ(chosen(), QStringList{QStringLiteral("O-1 50,00")});
    EXPECT_EQ(p.paySum.text(), QStringLiteral("50,00"));
    ASSERT_TRUE(typingIn(0, pay, p.payEdit));
    keyToFocus(Qt::Key_Space);
    EXPECT_EQ(chosen(), QStringList{});
    // After a first change the emptied total reads "0,00", unlike the blank of a picker not yet
    // touched.
    EXPECT_EQ(p.paySum.text(), QStringLiteral("0,00"));
    ASSERT_TRUE(typingIn(0, pay, p.payEdit));

    keyToFocus(Qt::Key_Down);
    ASSERT_TRUE(typingIn(1, pay, p.payEdit));
    keyToFocus(Qt::Key_Space);
    EXPECT_EQ(chosen(), QStringList{QStringLiteral("O-2 30,00")});
    ASSERT_TRUE(typingIn(1, pay, p.payEdit));

    keyToFocus(Qt::Key_Down);
    ASSERT_TRUE(typingIn(2, pay, p.payEdit));
    keyToFocus(Qt::Key_Tab);
    ASSERT_TRUE(typingIn(2, amount, p.amountEdit));
    // Typing goes into the open editor without a Space before it; taking the amount ticks the
    // invoice by itself. With O-2's 30 the marked total becomes 42,50, and the cell shows the
    // typed 12,5 with two decimals.
    QTest::keyClicks(&p.amountEdit, QStringLiteral("12,5"));
    keyToFocus(Qt::Key_Return);
    EXPECT_EQ(chosen(), (QStringList{QStringLiteral("O-2 30,00"), QStringLiteral("O-3 12,50")}));
    EXPECT_EQ(p.paySum.text(), QStringLiteral("42,50"));
    EXPECT_TRUE(typingIn(2, amount, p.amountEdit));
    EXPECT_EQ(p.amountEdit.text(), QStringLiteral("12,50"));
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

namespace {

// Keys pressed in the picker before the key tried.
struct KeysFirst {
    const char *name;
    std::vector<Qt::Key> keys;
};

// The picker of the supplier's open invoices, active, after the keys.
std::unique_ptr<PaymentListDlg> activePicker(const std::vector<Qt::Key> &keys = {})
{
    auto p = std::make_unique<PaymentListDlg>(QStringLiteral("TARNIJA"), QStringLiteral("G"), QString(), false);
    // Returns null if the picker cannot be made active, since keys would then go elsewhere.
    // Callers have to check for null before they use it.
    if (!showActive(*p))
        return nullptr;
    for (Qt::Key key : keys)
        keyToFocus(key);
    return p;
}

} // namespace

// One Esc leaves the picker as "Katkesta" does, whatever cell opened by
// itself; an amount typed into the open cell and not yet taken goes with
// it, untaken.
TEST_F(PayWidgets, PickerEscLeavesWhateverCellIsOpen)
{
    purchase(QStringLiteral("O-1"), 50);
    purchase(QStringLiteral("O-2"), 30);
    ScriptedDialogs boxes;
    // The keys leave either the box or the amount cell open, on the first row or the next, with a
    // tick made or not. Esc has to end the dialog from each of them at the first press.
    const KeysFirst cases[] = {
        {"as it opens", {}},
        {"after Space", {Qt::Key_Space}},
        {"after Down", {Qt::Key_Down}},
        {"after Tab to the amount", {Qt::Key_Tab}},
        {"after Space and Down", {Qt::Key_Space, Qt::Key_Down}},
    };
    for (const KeysFirst &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<PaymentListDlg> p = activePicker(c.keys);
        ASSERT_NE(p, nullptr);
        // Makes sure a cell really is open, for otherwise the Esc below would prove nothing about
        // open cells.
        ASSERT_TRUE(p->gridCtrl.IsEdit());
        keyToFocus(Qt::Key_Escape);
        EXPECT_FALSE(p->isVisible());
        EXPECT_EQ(p->result(), IDCANCEL);
    }

    const std::unique_ptr<PaymentListDlg> typed = activePicker({Qt::Key_Tab});
    ASSERT_NE(typed, nullptr);
    PaymentListDlg &p = *typed;
    const int amount = p.gridCtrl.FindCol(PaymentListDlg::amountColumn());
    ASSERT_EQ(QApplication::focusWidget(), &p.amountEdit);
    // The amount stands in the editor only, with no Enter or Tab to hand it to the grid. After Esc
    // the cell must still be null and no invoice chosen.
    QTest::keyClicks(&p.amountEdit, QStringLiteral("12"));
    keyToFocus(Qt::Key_Escape);
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(p.result(), IDCANCEL);
    EXPECT_TRUE(IsNull(p.gridCtrl.Get(0, amount)));
    EXPECT_TRUE(p.Chosen().empty());
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

// Ctrl+Tab from "Vali" back into the grid opens the first invoice's box
// with the focus in it, whatever was open before: Space ticks it.
TEST_F(PayWidgets, PickerCtrlTabBackPutsTheFocusInTheFirstInvoicesBox)
{
    purchase(QStringLiteral("O-1"), 50);
    purchase(QStringLiteral("O-2"), 30);
    ScriptedDialogs boxes;
    const KeysFirst cases[] = {
        {"as it opens", {}},
        {"after Down", {Qt::Key_Down}},
        {"after Tab to the amount", {Qt::Key_Tab}},
        {"after Down and Tab", {Qt::Key_Down, Qt::Key_Tab}},
    };
    for (const KeysFirst &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<PaymentListDlg> picker = activePicker(c.keys);
        ASSERT_NE(picker, nullptr);
        PaymentListDlg &p = *picker;
        // The first Ctrl+Tab leaves the grid for the select button, the second comes back. A plain
        // Tab would not do, as inside the grid it moves between cells.
        keyToFocus(Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), &p.selectBtn);
        keyToFocus(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_TRUE(p.gridCtrl.IsEdit());
        EXPECT_EQ(p.gridCtrl.GetCursor(), 0);
        EXPECT_EQ(p.gridCtrl.GetColCursor(), p.gridCtrl.FindCol(PaymentListDlg::payColumn()));
        EXPECT_EQ(QApplication::focusWidget(), &p.payEdit);
        // Proves that the focus is where it seems to be: the key ticks O-1, not the row the cursor
        // was on before, and the total is that invoice's 50.
        keyToFocus(Qt::Key_Space);
        ASSERT_EQ(p.Chosen().size(), 1u);
        EXPECT_EQ(p.Chosen().front().invoice.DOCNO.toString(), QStringLiteral("O-1"));
        EXPECT_EQ(p.paySum.text(), QStringLiteral("50,00"));
    }
    EXPECT_EQ(boxes.count(), 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(PayWidgets, EditorDefaultsRowsAndTotals)
{
    // Both the numbering switch and the next number must be set before the editor is built,
    // because it shows the number as soon as it opens.
    autoEntryNumbering() = true;
    ASSERT_TRUE(company->exec(QStringLiteral("update SETTINGS set ENTRYNO = 57")));
    const qint64 inv = sale(QStringLiteral("A-1"), 100);
    qint64 id = -1;
    PayDocDlg dlg(id, QStringLiteral("F"));
    EXPECT_FALSE(dlg.paymentStateEdit.isVisibleTo(&dlg));
    EXPECT_EQ(dlg.entryNoEdit.text(), QStringLiteral("57"));
    EXPECT_EQ(dlg.docDateEdit.GetData().toDate(), QDate(2015, 7, 31));
    EXPECT_EQ(dlg.HelpTopic(), QStringLiteral("topic://Lodrek/app/Maksedokumendid$et-ee"));
    dlg.clientEdit.SetData(QStringLiteral("OSTJA"));
    dlg.accountEdit.SetData(QStringLiteral("1010"));
    // Two manual rows of 0.125 and 0.25: kept in cents as entered.
    for (double amount : {0.125, 0.25}) {
        dlg.AddRow();
        const int row = dlg.rowGrid.GetCount() - 1;
        dlg.rowGrid.Set(row, QStringLiteral("SUM"), amount);
        dlg.rowGrid.Set(row, QStringLiteral("ACCOUNT"), QStringLiteral("4010"));
        // Takes the row's edit as finished, and only then are the rounded sum and the new total
        // there to read.
        ASSERT_TRUE(dlg.rowGrid.EndEdit(true));
    }
    EXPECT_DOUBLE_EQ(dlg.rowGrid.Get(0, QStringLiteral("SUM")).toDouble(), 0.13);
    EXPECT_EQ(dlg.totalSumEdit.text(), QStringLiteral("0,38"));
    Picker p([](PaymentListDlg &pl) {
        pl.TickRow(0, true);
        return IDOK;
    });
    dlg.PickInvoices();
    ASSERT_EQ(dlg.rowGrid.GetCount(), 3);
    EXPECT_EQ(dlg.totalSumEdit.text(), QStringLiteral("100,38"));
    // The invoice row stays read-only but its sum, which takes a figure
    // within what the invoice leaves, however the cursor reaches it.
    dlg.rowGrid.SetCursor(0);
    EXPECT_FALSE(dlg.rowSum.isReadOnly());
    EXPECT_FALSE(dlg.rowDescription.isReadOnly());
    dlg.rowGrid.SetCursor(2);
    EXPECT_FALSE(dlg.rowSum.isReadOnly());
    EXPECT_TRUE(dlg.rowDescription.isReadOnly());
    EXPECT_TRUE(dlg.rowInvoiceNo.isReadOnly());
    EXPECT_FALSE(dlg.rowAccount.IsEditable());
    dlg.rowGrid.SetCursor(1);
    EXPECT_FALSE(dlg.rowSum.isReadOnly());
    // A deleted row counts no more.
    dlg.rowGrid.SetCursor(0);
    // Removes the row of 0.13: 100.38 - 0.13 = 100.25.
    dlg.DeleteRow();
    EXPECT_EQ(dlg.totalSumEdit.text(), QStringLiteral("100,25"));
    // An emptied date is refused.
    dlg.docDateEdit.SetData(QVariant());
    ScriptedDialogs boxes;
    dlg.Save();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Sisesta kuupäev!")});
    EXPECT_EQ(id, -1);
    dlg.docDateEdit.SetData(QDate(2015, 7, 30));
    dlg.Save();
    ASSERT_GT(id, 0);
    // The settings move on to 58 after the save, while the document has taken 57.
    EXPECT_EQ(value(QStringLiteral("select ENTRYNO from SETTINGS")).toInt(), 58);
    EXPECT_DOUBLE_EQ(unpaid(inv), 0.0);
    EXPECT_EQ(value(QStringLiteral("select TOTALSUM from DOCHEADER where ID = %1").arg(id)).toDouble(), 100.25);
    EXPECT_EQ(value(QStringLiteral("select PAYMENTSTATE from DOCHEADER where ID = %1").arg(id)).toString(), QStringLiteral("0"));
    // Only the payment rows are shown.
    ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, SUM) values (%1, 'S', 5)").arg(id)));
    qint64 again = id;
    PayDocDlg reopened(again, QStringLiteral("F"));
    EXPECT_EQ(reopened.rowGrid.GetCount(), 2);
    EXPECT_EQ(reopened.totalSumEdit.text(), QStringLiteral("100,25"));
}

// A saved row whose empty department gets an entry that does not read, and a
// row whose sum is retyped to the same value: the document saves and its rows
// read back as they were.
TEST_F(PayWidgets, AnUnreadableEntryInAnEmptyRowCellSavesTheRowAsItWas)
{
    qint64 id = -1;
    {
        PayDocDlg dlg(id, QStringLiteral("F"));
        dlg.clientEdit.SetData(QStringLiteral("OSTJA"));
        dlg.accountEdit.SetData(QStringLiteral("1010"));
        for (double amount : {12.5, 7.0}) {
            dlg.AddRow();
            const int row = dlg.rowGrid.GetCount() - 1;
            dlg.rowGrid.Set(row, QStringLiteral("SUM"), amount);
            dlg.rowGrid.Set(row, QStringLiteral("ACCOUNT"), QStringLiteral("4010"));
            ASSERT_TRUE(dlg.rowGrid.EndEdit(true));
        }
        dlg.Save();
        ASSERT_GT(id, 0);
    }
    // The subquery orders the rows by id so that the text follows the order of entry. A null
    // department is replaced by "-", since in SQL a null in the concatenation would make the whole
    // row's text null and group_concat would leave the row out.
    const QString rows = QStringLiteral("select group_concat(ACCOUNT || '/' || ifnull(DEPARTMENTID, '-') || '/' || SUM, ' ') "
                                        "from (select * from DOCROW where DOCID = %1 order by ID)")
                             .arg(id);
    ASSERT_EQ(value(rows).toString(), QStringLiteral("4010/-/12.5 4010/-/7.0"));
    const qint64 stored = id;
    PayDocDlg dlg(id, QStringLiteral("F"));
    ASSERT_EQ(dlg.rowGrid.GetCount(), 2);
    dlg.rowGrid.SetCursor(0);
    // An error value put into the cell stands for typed text the department box cannot read. The
    // cell held nothing before, and the save must store nothing there, not the error.
    dlg.rowGrid.Set(0, QStringLiteral("DEPARTMENTID"), MakeError(kComboError));
    ASSERT_TRUE(dlg.rowGrid.EndEdit(true));
    dlg.rowGrid.SetCursor(1);
    // The integer 7 over the stored 7.0: an edit that changes no value.
    dlg.rowGrid.Set(1, QStringLiteral("SUM"), 7);
    ASSERT_TRUE(dlg.rowGrid.EndEdit(true));
    ScriptedDialogs boxes;
    dlg.Save();
    EXPECT_EQ(boxes.texts(), QStringList());
    // The save updates the same document and does not make a second one.
    EXPECT_EQ(id, stored);
    EXPECT_EQ(value(rows).toString(), QStringLiteral("4010/-/12.5 4010/-/7.0"));
    // Its entry line as well: one line of the rows' sum, under no department.
    EXPECT_EQ(
        value(QStringLiteral("select group_concat(ifnull(DEPARTMENTID, '-') || '/' || (ifnull(DSUM, 0) + ifnull(CSUM, 0)), ' ') "
                             "from ENTRIES where DOCID = %1 and ACCOUNT = '4010'")
                  .arg(id))
            .toString(),
        QStringLiteral("-/19.5"));
}

TEST_F(PayWidgets, FailedSaveKeepsTheEditorOpenAndTheBooksAsTheyWere)
{
    const qint64 inv = purchase(QStringLiteral("O-1"), 80);
    // The trigger makes the save fail when it comes to write its entry lines. Whatever it wrote
    // before that has to be undone as well, which the comparison of the two dumps checks.
    ASSERT_TRUE(company->exec(
        QStringLiteral("create trigger t_fail before insert on ENTRIES begin select raise(abort, 'kanne keelatud'); end")));
    // Taken after the trigger is made, so that the trigger itself is no difference between the
    // dumps.
    const QString before = company->dump();
    qint64 id = -1;
    PayDocDlg dlg(id, QStringLiteral("G"));
    dlg.clientEdit.SetData(QStringLiteral("TARNIJA"));
    dlg.accountEdit.SetData(QStringLiteral("1000"));
    Picker p([](PaymentListDlg &pl) {
        pl.TickRow(0, true);
        return IDOK;
    });
    dlg.PickInvoices();
    ScriptedDialogs boxes;
    dlg.Save();
    EXPECT_EQ(boxes.texts(), QStringList{dbErrorMarkup(refusedByRule(company->path(), "kanne keelatud"))});
    EXPECT_EQ(id, -1);
    // The editor must still take its document for a new one, otherwise the next save would try to
    // update a document that does not exist.
    EXPECT_EQ(dlg.DocId(), -1);
    EXPECT_EQ(company->dump(), before);
    ASSERT_TRUE(company->exec(QStringLiteral("drop trigger t_fail")));
    // The same editor saves without picking again, so the failed attempt has kept its row and its
    // new state.
    dlg.Save();
    EXPECT_GT(id, 0);
    EXPECT_DOUBLE_EQ(unpaid(inv), 0.0);
}

TEST_F(PayWidgets, ListFilterFindAndFailedDelete)
{
    // Three orders: 0 and 2 are marked paid, 1 is not, and only 2 has the department YLD. The
    // filter cases below count on this.
    for (int i = 0; i < 3; ++i) {
        PaymentDocument d = newPayment(QStringLiteral("E"));
        d.header.DOCNO = QStringLiteral("MK-%1").arg(i);
        d.header.paymentState = i != 1;
        d.header.DEPARTMENTID = i == 2 ? QStringLiteral("YLD") : QString();
        d.rows.push_back(manualRow(QStringLiteral("5000"), 10 + i));
        ASSERT_TRUE(store->save(d));
    }
    // A document of another type in the same books, which the list of type E must not show.
    PaymentDocument h = newPayment(QStringLiteral("H"));
    ASSERT_TRUE(store->save(h));
    PayDocListDlg list(QStringLiteral("E"));
    ASSERT_EQ(list.gridCtrl.GetCount(), 3);
    EXPECT_EQ(list.HelpTopic(), QStringLiteral("topic://Lodrek/app/Dokumentidenimekiri$et-ee"));
    struct Case {
        int paid;
        QString department;
        int rows;
    };
    // With paid at 1 the list shows the two paid orders, at 2 the one unpaid, and 0 does not
    // filter by it. The last case has no condition and brings all three back, which the steps
    // after it need.
    for (const Case &c : {Case{1, {}, 2}, Case{2, {}, 1}, Case{0, QStringLiteral("YLD"), 1}, Case{0, {}, 3}}) {
        FilterSettings f;
        f.paid = c.paid;
        f.department = c.department;
        f.active = true;
        list.SetFilter(f);
        EXPECT_EQ(list.gridCtrl.GetCount(), c.rows);
    }
    // Without a cursor row, open and entries do nothing.
    EXPECT_EQ(list.gridCtrl.GetCursor(), -1);
    // No handler waits for a panel here: both calls must return without opening one or reading a
    // row.
    list.EditDoc();
    list.ShowEntries();
    // Find in the number column.
    list.gridCtrl.SetCursor(0, list.gridCtrl.FindCol(QStringLiteral("DOCNO")));
    ScriptedDialogs boxes;
    // Find blocks in its modal dialog, so the answer is queued first. The text is typed in lower
    // case and must still find "MK-2".
    QTimer::singleShot(0, [] {
        auto *f = qobject_cast<FindDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        f->findTextField.setText(QStringLiteral("mk-2"));
        f->done(IDOK);
    });
    list.Find();
    EXPECT_EQ(list.gridCtrl.GetCursor(), 2);
    QTimer::singleShot(0, [] {
        auto *f = qobject_cast<FindDlg *>(QApplication::activeModalWidget());
        ASSERT_NE(f, nullptr);
        f->findTextField.setText(QStringLiteral("XYZ"));
        f->done(IDOK);
    });
    list.Find();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Ei leidnud otsitavat")});
    // A delete that fails keeps the row and the books.
    ASSERT_TRUE(company->exec(
        QStringLiteral("create trigger t_fail before delete on DOCHEADER begin select raise(abort, 'keelatud'); end")));
    const QString before = company->dump();
    boxes.clear();
    boxes.answer(ScriptedDialogs::Yes);
    list.DeleteDoc();
    EXPECT_EQ(boxes.texts(),
              (QStringList{QStringLiteral("Kas soovid kustutada dokumendi"),
                           dbErrorMarkup(refusedByRule(company->path(), "keelatud"))}));
    EXPECT_EQ(list.gridCtrl.GetCount(), 3);
    EXPECT_EQ(company->dump(), before);
    // The filter is kept per type.
    FilterSettings f;
    f.paid = 1;
    f.active = true;
    list.SetFilter(f);
    // Closing the panel keeps its filter. The next list of type E starts with it, while the list
    // of type H has its own and starts unfiltered.
    list.ClosePanel();
    EXPECT_EQ(PayDocListDlg(QStringLiteral("E")).GetFilter().paid, 1);
    PayDocListDlg cash(QStringLiteral("H"));
    EXPECT_EQ(cash.GetFilter().paid, 0);
    // Cash documents have no payment state to show, so their list gives that column no width.
    EXPECT_EQ(cash.gridCtrl.Column(QStringLiteral("PAYMENTSTATE")).GetWidth(), 0);
    EXPECT_EQ(cash.gridCtrl.GetCount(), 1);
}

TEST_F(PayWidgets, DocumentsColumnOpensTheFourLists)
{
    // The handlers are shared by the whole program. They are cleared first, so that only
    // registerPaymentButtons can have set those found, and again at the end, so that none stay for
    // other tests.
    clearColumnHandlers();
    registerPaymentButtons();
    for (ColumnButton b :
         {ColumnButton::BankPayment, ColumnButton::BankReceipt, ColumnButton::CashPayment, ColumnButton::CashReceipt})
        EXPECT_TRUE(hasColumnHandler(b));
    clearColumnHandlers();
}

// Each form of each type, read back from its PDF; data text prints as itself.
// The cash forms' rows of the largest amount the books take print each
// figure whole and readable: the sums' columns take the room the
// descriptions and accounts leave before a figure is set smaller, and none
// is set below four fifths of its rows' size, on the screen and in the PDF.
TEST_F(PayWidgets, CashFormsSetTheLargestAmountsNoSmallerThanReadable)
{
    const QString largest = QStringLiteral("999999999999,99");
    for (const auto &[type, form] : {std::pair{"H", PayForm::CashReceipt}, std::pair{"G", PayForm::CashDisbursement},
                                     std::pair{"E", PayForm::Explanation}}) {
        SCOPED_TRACE(type);
        PaymentDocument d = newPayment(QString::fromLatin1(type), QStringLiteral("TARNIJA"));
        d.rows.push_back(manualRow(QStringLiteral("5000"), 999999999999.99, QStringLiteral("Kaup")));
        // The header's total follows from the rows, so it is computed after they are added; the
        // forms are made from the finished document.
        payCalc::recalcTotal(d);
        QString error;
        const std::optional<QString> qtf = paymentFormQtf(d, form, companyDb(), lookupNames(LookupKind::Clients), &error);
        ASSERT_TRUE(qtf) << error.toStdString();
        ReportDlg r;
        r.report.AddText(*qtf);
        r.Setup();
        QTemporaryDir dir;
        const FigureSizes sizes =
            smallestFigureSizes(r.report, {largest}, QStringLiteral("Kaup"), dir.filePath(QStringLiteral("vorm.pdf")));
        // At least one figure must have been found on the screen and one in the PDF, for otherwise
        // the size limits below would be checked against nothing.
        EXPECT_GE(sizes.screenFigures, 1);
        EXPECT_GE(sizes.pdfFigures, 1);
        EXPECT_GE(sizes.screen, 0.8);
        EXPECT_GE(sizes.pdf, 0.79);
    }
}

// The payment order of the largest amount the books take sets its sum no
// smaller than four fifths of its explanation's size, on the screen and in
// the PDF.
TEST_F(PayWidgets, PaymentOrderSetsTheLargestAmountNoSmallerThanReadable)
{
    PaymentDocument d = newPayment(QStringLiteral("E"), QStringLiteral("TARNIJA"));
    d.rows.push_back(manualRow(QStringLiteral("5000"), 999999999999.99, QStringLiteral("Kaup")));
    payCalc::recalcTotal(d);
    QString error;
    const std::optional<QString> qtf = paymentFormQtf(d, PayForm::Payment, companyDb(), lookupNames(LookupKind::Clients), &error);
    ASSERT_TRUE(qtf) << error.toStdString();
    ReportDlg r;
    r.report.AddText(*qtf);
    r.Setup();
    expectReadableFigures(r.report, {QStringLiteral("999999999999,99")}, QStringLiteral("Kaup"), 1);
}

TEST_F(PayWidgets, PrintedFormsReadBackFromTheirPdfs)
{
    // The name holds an ampersand and square brackets, characters that could be taken for markup
    // when the form's text is built. They must come out in the PDF as plain text.
    ASSERT_TRUE(company->exec(QStringLiteral("update CLIENT set NAME = 'Tarnija & Poeg [OÜ]' where CLIENTID = 'TARNIJA'")));
    LoadCompanyData();
    struct Case {
        const char *type;
        PayForm form;
        std::vector<const char *> texts;
    };
    const Case cases[] = {
        {"E",
         PayForm::Payment,
         {"Maksekorraldus", "Maksja konto", "EE382200221020145685", "Tarnija & Poeg [OÜ]", "LHVBEE22", "Viitenumber", "RF-7",
          "Kaup & teenus"}},
        {"E", PayForm::Explanation, {"Maksekorraldus", "Saaja", "Tarnija & Poeg [OÜ]", "Kaup & teenus", "5000", "12,50"}},
        {"F", PayForm::Payment, {"Laekumine", "Tarnija & Poeg [OÜ]", "Näidis OÜ", "Panga märge"}},
        {"F", PayForm::Explanation, {"Panga laekumine", "Maksja", "Tarnija & Poeg [OÜ]"}},
        {"G", PayForm::CashDisbursement, {"Kassa väljamineku order", "Isikut tõendav dokument", "Sadama 2", "12,50"}},
        {"H",
         PayForm::CashReceipt,
         {"Kassa sissetuleku order", "Kviitung orderile", "Võttis vastu", "Tarnija & Poeg [OÜ]", "Kaup & teenus"}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        PaymentDocument d = newPayment(QString::fromLatin1(c.type), QStringLiteral("TARNIJA"));
        d.header.REFNO = QStringLiteral("RF-7");
        d.header.INFO = QStringLiteral("Info {x}");
        d.rows.push_back(manualRow(QStringLiteral("5000"), 12.5, QStringLiteral("Kaup & teenus")));
        PayRow gone = manualRow(QStringLiteral("5000"), 99, QStringLiteral("Kustutatud"));
        // The row is marked for deletion but still in the document, as between DeleteRow and a
        // save. Neither its text nor its 99 may be printed.
        gone.state = RowToDelete;
        d.rows.push_back(gone);
        // Must follow both rows, so that the total covers the document as it will print: 12.50,
        // with the deleted 99 left out.
        payCalc::recalcTotal(d);
        ReportDlg r;
        QString error;
        const std::optional<QString> qtf = paymentFormQtf(d, c.form, companyDb(), lookupNames(LookupKind::Clients), &error);
        ASSERT_TRUE(qtf) << error.toStdString();
        r.report.AddText(*qtf);
        r.Setup();
        const QString pdf = company->dir() + QStringLiteral("/vorm%1.pdf").arg(n++);
        ASSERT_TRUE(writeReportPdf(r.report, pdf));
        const QString text = pdfText(pdf, false);
        ASSERT_FALSE(text.isEmpty());
        for (const char *t : c.texts)
            EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Kustutatud")));
        EXPECT_FALSE(text.contains(QStringLiteral("99,00")));
    }
    // A client without a CLIENT row prints "???" on the payment form.
    PaymentDocument d = newPayment(QStringLiteral("E"), QStringLiteral("PUUDUB"));
    QString error;
    EXPECT_TRUE(paymentFormQtf(d, PayForm::Payment, companyDb(), lookupNames(LookupKind::Clients), &error)
                    .value_or(QString())
                    .contains(QStringLiteral("???")));
    EXPECT_TRUE(paymentFormQtf(d, PayForm::Explanation, companyDb(), lookupNames(LookupKind::Clients), &error)
                    .value_or(QString())
                    .contains(QStringLiteral("PUUDUB PUUDUB")));
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    // A client or bank account row that cannot be read is no missing row:
    // the form is not made (no form with blanks where the data failed).
    const struct {
        const char *table;
        const char *type;
        PayForm form;
    } unreadable[] = {
        {"CLIENT", "E", PayForm::Payment},
        {"CLIENT", "G", PayForm::CashDisbursement},
        {"CLIENT", "H", PayForm::CashReceipt},
        {"BANKACCOUNTS", "E", PayForm::Payment},
    };
    for (const auto &c : unreadable) {
        SCOPED_TRACE(c.table);
        SCOPED_TRACE(c.type);
        const QString table = QString::fromLatin1(c.table);
        // Renaming the table makes reading it fail, which is different from finding no row. The
        // checks up to the renaming back are EXPECTs, so a failed one does not end the test before
        // the table has its name again.
        ASSERT_TRUE(company->exec(QStringLiteral("alter table %1 rename to GONE").arg(table)));
        const PaymentDocument p = newPayment(QString::fromLatin1(c.type), QStringLiteral("TARNIJA"));
        // Emptied for each case, so that the table name looked for below comes from this call and
        // not from an earlier one.
        error.clear();
        EXPECT_FALSE(paymentFormQtf(p, c.form, companyDb(), lookupNames(LookupKind::Clients), &error).has_value());
        EXPECT_TRUE(error.contains(table)) << error.toStdString();
        ASSERT_TRUE(company->exec(QStringLiteral("alter table GONE rename to %1").arg(table)));
    }
}

} // namespace

// The picker's "Tasuda" cell reads a pasted figure as every amount does: a
// blank among its digits only separates thousands, a wave dash is no minus.
TEST(BoundedAmountConvertTest, APastedFigureReadsAsInEveryFigureField)
{
    BoundedAmountConvert amount;
    // The range is set far wider than the figures need, so that a refusal comes from how the text
    // reads and not from the bounds.
    amount.SetRange({CentsOf(-1e9), CentsOf(1e9)});
    pastedfigures::expectEachReads(amount, false, "amount to pay");
}
