/*
 * Builds small sets of books in a real company database for report tests and turns computed
 * reports into short strings to compare. A test writes chart rows, scheme rows, entries and
 * openings through the fixture's helpers, which insert by plain SQL, and then runs a report on the
 * same database, opened globally. The free functions below take only computed results and need no
 * database.
 */
#pragma once

#include "data/globals.h"
#include "reports/statements.h"
#include "reports/trialbalance.h"
#include "support/tempcompany.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>

// A company made from the schema and opened as the company, with helpers
// that write chart rows, scheme rows, entries and opening documents.
class ReportCompanyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT here makes gtest skip the test body, though TearDown still runs.
        ASSERT_TRUE(company.ok());
        ASSERT_TRUE(openCompanyDb(company.path()));
    }
    // Runs before the company member is destroyed, so the database is closed while its TempCompany
    // still exists.
    void TearDown() override { closeCompanyDb(); }

    // A null QString gives SQL NULL, an empty one gives ''. The text goes between the quotes as it
    // stands, so it must hold no apostrophe.
    static QString q(const QString &s) { return s.isNull() ? QStringLiteral("NULL") : QStringLiteral("'") + s + u'\''; }
    // Zero becomes NULL, so the unused side of an entry is stored empty: 240 and 0 give 240.00 and
    // NULL. Other amounts are rounded to two decimals.
    static QString n(double v) { return v == 0 ? QStringLiteral("NULL") : QString::number(v, 'f', 2); }

    // Arguments left at their null default are stored as NULL. A failed insert marks the test
    // failed but returns only from the helper.
    void account(const QString &code, const QString &dc, const QString &rowType = QStringLiteral("A"),
                 const QString &name = QStringLiteral("Konto"), const QString &balanceRow = QString(),
                 const QString &profitRow = QString(), const QString &cashD = QString(), const QString &cashC = QString())
    {
        // All values go through one arg call, so a percent sign inside a value is not taken for a
        // placeholder.
        ASSERT_TRUE(company.exec(
            QStringLiteral("insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE, BALANCEROW, PROFITROW, CASHFLOWD, CASHFLOWC) "
                           "values (%1, %2, %3, %4, %5, %6, %7, %8)")
                .arg(q(code), q(name), q(dc), q(rowType), q(balanceRow), q(profitRow), q(cashD), q(cashC))));
    }
    void scheme(const QString &report, const QString &rowNo, const QString &name, const QString &rowType,
                const QString &sign = QStringLiteral("+"))
    {
        ASSERT_TRUE(company.exec(QStringLiteral("insert into ACCTYPE (ROWNO, NAME, REPORT, ROWTYPE, SIGN) values "
                                                "(%1, %2, %3, %4, %5)")
                                     .arg(q(rowNo), q(name), q(report), q(rowType), q(sign))));
    }
    // The rows of the three reports that money and receivables books read:
    // the balance sheet's cash and receivables, income and costs, cash in
    // and out.
    void tradeSchemes()
    {
        scheme("B", "1", "Aktiva", "S", "-");
        scheme("B", "11", "Raha", "A", "-");
        scheme("B", "12", "Nõuded", "A", "-");
        scheme("B", "2", "Passiva", "A", "+");
        scheme("P", "1", "Tulud", "A", "+");
        scheme("P", "2", "Kulud", "A", "-");
        scheme("C", "11", "Laekumised", "A");
        scheme("C", "12", "Maksed", "A");
    }
    // The rows all get DOCID 1, so entries written here cannot be told apart by document.
    void entry(const QString &date, const QString &account, double debit, double credit,
               const QString &docType = QStringLiteral("I"), const QString &client = QString(),
               const QString &department = QString(), const QString &project = QString(), const QString &invoice = QString())
    {
        ASSERT_TRUE(company.exec(
            QStringLiteral("insert into ENTRIES (DOCID, TRDATE, ACCOUNT, DSUM, CSUM, DOCTYPE, CLIENTID, DEPARTMENTID, "
                           "PROJECTID, IDOCNO) values (1, %1, %2, %3, %4, %5, %6, %7, %8, %9)")
                .arg(q(date), q(account), n(debit), n(credit), q(docType), q(client), q(department), q(project), q(invoice))));
    }
    void openingDoc(int id, const QString &date) const
    {
        ASSERT_TRUE(
            company.exec(QStringLiteral("insert into ACCOUNTINITLIST (ID, DOCDATE) values (%1, %2)").arg(id).arg(q(date))));
    }
    // The line carries no date of its own: docId is the id given to openingDoc, whose row holds
    // it.
    void openingLine(int docId, const QString &account, double debit, double credit, const QString &client = QString()) const
    {
        ASSERT_TRUE(company.exec(QStringLiteral("insert into ACCOUNTINITDATA (DOCID, ACCOUNT, DSUM, CSUM, CLIENTID) "
                                                "values (%1, %2, %3, %4, %5)")
                                     .arg(docId)
                                     .arg(q(account), n(debit), n(credit), q(client))));
    }

    // A step that returns true lets the load go on to its end.
    static ReportStep noCancel()
    {
        return [] { return true; };
    }

    TrialBalance trialBalance(const TrialBalanceOptions &o)
    {
        TrialBalanceData data;
        QString error;
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a
        // value; after a failed load the test is marked failed and the computation still runs.
        EXPECT_EQ(LoadTrialBalance(companyDb(), o, noCancel(), data, &error), ReportOutcome::Done) << error.toStdString();
        return ComputeTrialBalance(data);
    }

    TempCompany company;
};

// "code open D/C turnover D/C close D/C" with amounts as printed.
inline QString lineText(const TbLine &l)
{
    QStringList parts{l.account};
    // The key cell is added only when filled: account 1200 with a turnover of 240 reads "1200 0.00
    // 0.00 240.00 0.00 240.00 0.00".
    if (!l.keyCell.isEmpty())
        parts << l.keyCell;
    for (double v : {l.openD, l.openC, l.turnD, l.turnC, l.closeD, l.closeC})
        parts << QString::number(v, 'f', 2);
    return parts.join(u' ');
}

inline QStringList lineTexts(const TrialBalance &tb)
{
    QStringList out;
    for (const TbLine &l : tb.lines)
        out << lineText(l);
    return out;
}

// Takes the totals stored in the balance, not a sum of its lines.
inline QString totalText(const TrialBalance &tb)
{
    QStringList parts;
    for (double v : {tb.openD, tb.openC, tb.turnD, tb.turnC, tb.closeD, tb.closeC})
        parts << QString::number(v, 'f', 2);
    return parts.join(u' ');
}

// "kind name amount [start]" per statement line: H heading, D detail, T total.
inline QStringList statementTexts(const StatementResult &r, bool withStart = false)
{
    QStringList out;
    for (const StatementLine &l : r.lines) {
        const char *kind = l.kind == StatementLine::Heading ? "H" : l.kind == StatementLine::Detail ? "D" : "T";
        // The row is named by its number, not its title: a detail of row 11 with amount 240 and
        // start 100 reads "D 11 240.00 100.00", a heading of row 1 just "H 1".
        QString s = QString::fromLatin1(kind) + u' ' + l.rowNo;
        if (l.kind != StatementLine::Heading) {
            s += u' ' + QString::number(l.amount, 'f', 2);
            if (withStart)
                s += u' ' + QString::number(l.start, 'f', 2);
        }
        out << s;
    }
    return out;
}
