// A newcomer's month on a company from the sample template, typed where the
// help says what to type: the account openings dated the day before the
// books' first day, a client by its code, a sales invoice, a part of it paid
// through the picker from the keyboard, the depreciation run's date with
// Return; the trial balance and the balance sheet against hand figures.

#include "../reports/reportfixture.h"
#include "../shell/companyfixture.h"
#include "documents/dialogs/docdlg.h"
#include "fixedassets/dialogs/depreclistdlg.h"
#include "forms/enddatedlg.h"
#include "journal/dialogs/accountinitdocdlg.h"
#include "payments/dialogs/paydocdlg.h"
#include "payments/dialogs/paymentlistdlg.h"
#include "shell/companydata.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/period.h"
#include "ui/uitest.h"
#include "payments/dialogs/paydocdlg_fortests.h"
#include "core/periodpresets_fortests.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

class NewcomerMonth : public TemplateCompanyTest {
protected:
    void SetUp() override
    {
        TemplateCompanyTest::SetUp();
        SetLookupColumns();
        ASSERT_TRUE(LoadCompanyData());
        PeriodPresets::setClock([] { return QDate(2026, 12, 31); });
    }
    void TearDown() override
    {
        PeriodPresets::setClock({});
        TemplateCompanyTest::TearDown();
    }
    // Types into the field as the user does: what it held selected first.
    static void typeInto(QLineEdit &field, const QString &text)
    {
        field.setFocus();
        QTest::keyClick(&field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(&field, text);
        QTest::keyClick(&field, Qt::Key_Tab);
    }
};

// The line of the account in the trial balance, as lineText gives it.
QString tbLine(const TrialBalance &tb, const QString &account)
{
    for (const TbLine &l : tb.lines)
        if (l.account == account && l.keyCell.isEmpty())
            return lineText(l);
    return QStringLiteral("(none)");
}

} // namespace

TEST_F(NewcomerMonth, DecemberFromTheKeyboardGivesTheHandFigures)
{
    ScriptedDialogs boxes;
    // The books begin on 01.12.2026: the openings dated 30.11.2026, as the
    // help says.
    {
        qint64 id = -1;
        AccountInitDocDlg dlg(id);
        ASSERT_TRUE(showActive(dlg));
        typeInto(dlg.docDateEdit, QStringLiteral("30.11.2026"));
        const struct {
            const char *account;
            QVariant debit, credit;
        } rows[] = {{"1010", 5000.0, QVariant()}, {"1720", 1200.0, QVariant()}, {"3000", QVariant(), 6200.0}};
        for (const auto &r : rows) {
            dlg.AddInitDocRow();
            const int row = dlg.rowGrid.GetCount() - 1;
            dlg.rowGrid.Set(row, col::ACCOUNT.toString(), QString::fromLatin1(r.account));
            dlg.rowGrid.Set(row, col::DSUM.toString(), r.debit);
            dlg.rowGrid.Set(row, col::CSUM.toString(), r.credit);
            dlg.rowGrid.EndEdit(true);
            dlg.InitDocRowChanged();
        }
        dlg.SaveInitDoc();
        ASSERT_GT(id, 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
    }
    // The machine the company brought, depreciated up to November.
    ASSERT_TRUE(company->exec(
        QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE, ACCOUNT, DACCOUNT, CACCOUNT, "
                       "LASTCALCDATE) values ('PINK', 'Tööpink', 'SEADE', '2026-11-30', 1200, 20, '1720', '1721', '5300', "
                       "'2026-11-30')")));

    // A service sold to the client typed by its code: 50,00 + 24 % = 62,00.
    {
        qint64 id = -1;
        DocDlg dlg(id, QStringLiteral("A"));
        ASSERT_TRUE(showActive(dlg));
        typeInto(dlg.docNoEdit, QStringLiteral("A-1"));
        typeInto(dlg.accountEdit, QStringLiteral("1200"));
        typeInto(dlg.clientEdit, QStringLiteral("OSTJA"));
        EXPECT_EQ(dlg.clientEdit.text(), QStringLiteral("Ostja AS"));
        dlg.AddRow();
        dlg.rowGrid.SetCursor(0, dlg.rowGrid.FindCol(col::ITEMID.toString()));
        dlg.rowGrid.Set(0, col::ITEMID.toString(), QStringLiteral("TEENUS"));
        dlg.gridItemEdit.SetModified();
        dlg.Recalculate();
        EXPECT_EQ(dlg.totalSumEdit.text(), QStringLiteral("62,00"));
        dlg.Save();
        ASSERT_GT(id, 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
    }

    // 40,00 of it received, the sum typed into the picker's "Tasuda".
    {
        qint64 id = -1;
        PayDocDlg dlg(id, QStringLiteral("F"));
        ASSERT_TRUE(showActive(dlg));
        typeInto(dlg.docNoEdit, QStringLiteral("L-1"));
        typeInto(dlg.accountEdit, QStringLiteral("1010"));
        typeInto(dlg.clientEdit, QStringLiteral("OSTJA"));
        paydocdlg::setPickerRunner([](PaymentListDlg &p) {
            if (!showActive(p))
                return IDCANCEL;
            keyToFocus(Qt::Key_Space);
            keyToFocus(Qt::Key_Tab);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("40"));
            keyToFocus(Qt::Key_Return);
            p.Finish(IDOK);
            return p.result();
        });
        dlg.PickInvoices();
        paydocdlg::setPickerRunner({});
        EXPECT_EQ(dlg.totalSumEdit.text(), QStringLiteral("40,00"));
        dlg.Save();
        ASSERT_GT(id, 0) << boxes.texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_DOUBLE_EQ(company->scalar(QStringLiteral("select PAYSUM from DOCHEADER where DOCNO = 'A-1'")).toDouble(), 22.0);

    // The depreciation run: the date typed, then Return until it is taken.
    {
        DepreciationListDlg list;
        QTimer::singleShot(0, [] {
            auto *dlg = qobject_cast<EndDateDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowActive(dlg));
            dlg->dateToEdit.setFocus();
            QTest::keyClicks(&dlg->dateToEdit, QStringLiteral("31.12.2026"));
            QPointer<EndDateDlg> open(dlg);
            for (int i = 0; i < 4 && open && open->isVisible(); ++i)
                keyToFocus(Qt::Key_Return);
            if (open && open->isVisible())
                open->reject();
        });
        list.GenerateDepreciation();
        ASSERT_EQ(list.gridCtrl.GetCount(), 1) << boxes.texts().join(QLatin1Char('|')).toStdString();
    }

    // By hand: 1200,00 x 20 % / 12 = 20,00 depreciation; 62,00 - 40,00 = 22,00 owed.
    TrialBalanceOptions o;
    o.from = QDate(2026, 12, 1);
    o.to = QDate(2026, 12, 31);
    TrialBalanceData data;
    QString error;
    ASSERT_EQ(LoadTrialBalance(
                  companyDb(), o, [] { return true; }, data, &error),
              ReportOutcome::Done)
        << error.toStdString();
    const TrialBalance tb = ComputeTrialBalance(data);
    EXPECT_EQ(tbLine(tb, QStringLiteral("1010")), QStringLiteral("1010 5000.00 0.00 40.00 0.00 5040.00 0.00"));
    EXPECT_EQ(tbLine(tb, QStringLiteral("1200")), QStringLiteral("1200 0.00 0.00 62.00 40.00 22.00 0.00"));
    EXPECT_EQ(tbLine(tb, QStringLiteral("1720")), QStringLiteral("1720 1200.00 0.00 0.00 0.00 1200.00 0.00"));
    EXPECT_EQ(tbLine(tb, QStringLiteral("1721")), QStringLiteral("1721 0.00 0.00 0.00 20.00 0.00 20.00"));
    EXPECT_EQ(tbLine(tb, QStringLiteral("2300")), QStringLiteral("2300 0.00 0.00 0.00 12.00 0.00 12.00"));
    EXPECT_EQ(tbLine(tb, QStringLiteral("3000")), QStringLiteral("3000 0.00 6200.00 0.00 0.00 0.00 6200.00"));
    EXPECT_EQ(tbLine(tb, QStringLiteral("4010")), QStringLiteral("4010 0.00 0.00 0.00 50.00 0.00 50.00"));
    EXPECT_EQ(tbLine(tb, QStringLiteral("5300")), QStringLiteral("5300 0.00 0.00 20.00 0.00 20.00 0.00"));
    EXPECT_EQ(totalText(tb), QStringLiteral("6200.00 6200.00 122.00 122.00 6282.00 6282.00"));

    StatementResult sheet;
    ASSERT_EQ(ComputeBalanceSheet(
                  companyDb(), StatementPeriod{QDate(2026, 12, 1), QDate(2026, 12, 31)}, [] { return true; }, sheet, &error),
              ReportOutcome::Done)
        << error.toStdString();
    const auto row = [&sheet](const char *rowNo) -> const StatementLine * {
        for (const StatementLine &l : sheet.lines)
            if (l.rowNo == QLatin1String(rowNo))
                return &l;
        return nullptr;
    };
    const StatementLine *cash = row("111");
    ASSERT_NE(cash, nullptr);
    EXPECT_DOUBLE_EQ(cash->start, 5000.0);
    EXPECT_DOUBLE_EQ(cash->amount, 5040.0);
    const StatementLine *capital = row("221");
    ASSERT_NE(capital, nullptr);
    EXPECT_DOUBLE_EQ(capital->start, 6200.0);
    EXPECT_DOUBLE_EQ(capital->amount, 6200.0);
}
