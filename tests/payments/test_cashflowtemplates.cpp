// The cash-flow statement of a company made from each template shows all
// the money that moved: over random cash and bank documents (some paying
// invoices) and the invoices they pay, its total is the movement of the cash
// and bank accounts to the cent.

#include "data/globals.h"
#include "documents/docstore.h"
#include "documents/tradedocument.h"
#include "payments/paymentdocument.h"
#include "payments/paymentstore.h"
#include "reports/statements.h"
#include "support/builttemplates.h"
#include "support/tempcompany.h"

#include <QDate>
#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Posts random documents to a company made from each template, then compares two totals in cents:
// the detail lines of ComputeCashFlow, and debits less credits in ENTRIES on the money accounts.
// The fixture makes the company and opens its database before a test and closes it after; the
// stores and the statement reach it through companyDb(). Accounts, clients and taxes are read from
// the template first, invoices are saved before payments can settle them, and both totals are
// taken last. A separate test checks one fixed sale against its exact line.
const QDate kStart(2026, 3, 1);

class CashFlowOfTemplate : public ::testing::TestWithParam<std::string> {
protected:
    // A failed assertion here makes gtest skip the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(company.ok());
        ASSERT_TRUE(openCompanyDb(company.path()));
    }
    void TearDown() override { closeCompanyDb(); }

    QStringList column(const QString &sql) const
    {
        QStringList out;
        for (const QVariantList &r : company.rows(sql))
            out << r.value(0).toString();
        return out;
    }
    // The statement's figures of a month, each detail line as printed, and
    // what the cash and bank accounts moved, in cents.
    qint64 statementTotal()
    {
        StatementResult r;
        QString error;
        // EXPECT, not ASSERT, because a fatal assertion can't be used in a function that returns a
        // value. The period runs from 1 March to 31 March: a month on is 1 April, less a day.
        EXPECT_EQ(ComputeCashFlow(
                      companyDb(), {kStart, kStart.addMonths(1).addDays(-1)}, [] { return true; }, r, &error),
                  ReportOutcome::Done)
            << error.toStdString();
        qint64 total = 0;
        for (const StatementLine &l : r.lines)
            if (l.kind == StatementLine::Detail)
                total += CentsOf(l.amount);
        return total;
    }
    // A debit counts as money in and a credit as money out, so a transfer between two accounts of
    // the list adds up to zero. The query has no date limit, so every document must be dated
    // within the statement's month for the totals to agree. The join supplies only the inner
    // quotes: 1000 and 1010 become '1000', '1010'.
    qint64 moneyMoved(const QStringList &money) const
    {
        qint64 moved = 0;
        for (const QVariantList &r : company.rows(QStringLiteral("select DSUM, CSUM from ENTRIES where ACCOUNT in ('%1')")
                                                      .arg(money.join(QStringLiteral("', '")))))
            moved += CentsOf(r.value(0).toDouble()) - CentsOf(r.value(1).toDouble());
        return moved;
    }

    // Built with the fixture, which gtest makes anew for each test, so no documents carry over
    // from one template to another.
    TempCompany company{templateDir().filePath(QString::fromStdString(GetParam()))};
};

TEST_P(CashFlowOfTemplate, TotalIsTheMoneyMoved)
{
    // The money accounts: the bank accounts' and those on their balance row.
    const QStringList money = column(
        QStringLiteral("select ACCOUNT from ACCOUNTS where ROWTYPE = 'A' and (ACCOUNT in (select ACCOUNT from BANKACCOUNTS)"
                       " or BALANCEROW in (select a.BALANCEROW from ACCOUNTS a join BANKACCOUNTS b on a.ACCOUNT = b.ACCOUNT))"));
    // Accounts flagged for a department or a project are left out, since the rows made below set
    // neither. Without coalesce a null flag would make the comparison null and drop the account.
    const QStringList others = column(
        QStringLiteral("select ACCOUNT from ACCOUNTS where ROWTYPE = 'A' and ACCOUNT not in ('%1') and coalesce(DEPARTMENTCHECK, "
                       "'') <> '1' and coalesce(PROJECTCHECK, '') <> '1'")
            .arg(money.join(QStringLiteral("', '"))));
    const QStringList clients = column(QStringLiteral("select CLIENTID from CLIENT"));
    // Invoice accounts: a receivable and a payable kept by client.
    const QStringList receivable =
        column(QStringLiteral("select ACCOUNT from ACCOUNTS where ROWTYPE = 'A' and DC = 'D' and CLIENTCHECK = '1'"));
    const QStringList payable =
        column(QStringLiteral("select ACCOUNT from ACCOUNTS where ROWTYPE = 'A' and DC = 'C' and CLIENTCHECK = '1'"));
    const QStringList income =
        column(QStringLiteral("select ACCOUNT from ACCOUNTS where ROWTYPE = 'A' and DC = 'C' and PROFITROW is not null"));
    const QStringList costs =
        column(QStringLiteral("select ACCOUNT from ACCOUNTS where ROWTYPE = 'A' and DC = 'D' and PROFITROW is not null"));
    QHash<QString, TaxInfo> taxes;
    for (const QVariantList &r : company.rows(QStringLiteral("select TAXID, NAME, RATE, ACCOUNTIN, ACCOUNTOUT from TAX")))
        taxes.insert(r.value(0).toString(), TaxInfo{r.value(1), r.value(2), r.value(3), r.value(4)});
    // An id not in the table gives nullopt, as for a row left without a tax when the template has
    // none.
    const TaxFinder findTax = [&](const QString &id) -> std::optional<TaxInfo> {
        const auto it = taxes.constFind(id);
        return it == taxes.cend() ? std::nullopt : std::optional<TaxInfo>(*it);
    };

    // A fixed seed repeats the same run of random numbers; an added or removed draw shifts all
    // those after it.
    QRandomGenerator rng(112);
    // The list must not be empty, as at() has no valid index then; the conditions around the calls
    // see to that.
    const auto pick = [&](const QStringList &of) { return of.at(qsizetype(rng.bounded(quint32(of.size())))); };
    // From 0.01 up to max hundredths, never zero: cents(50000) gives 0.01 to 500.00.
    const auto cents = [&](qint64 max) { return double(1 + rng.bounded(quint32(max))) / 100.0; };

    DocumentStore docs(companyDb());
    PaymentStore payments(companyDb());
    // Invoices saved and not yet paid, oldest first.
    std::vector<std::pair<QString, qint64>> invoices; // type and id
    int saved = 0;
    for (int n = 0; n < 60 && !money.isEmpty() && !others.isEmpty() && !clients.isEmpty(); ++n) {
        // Days 1 to 28 March, all inside the statement's period.
        const QDate day = kStart.addDays(rng.bounded(28));
        // 0 is a sale, 1 a purchase and 2 to 5 a payment or receipt. A template lacking one of the
        // invoice accounts gets a payment or receipt for 0 and 1 too, so the count still reaches
        // 60.
        const int kind = int(rng.bounded(6));
        QString error;
        if (kind < 2 && !receivable.isEmpty() && !payable.isEmpty() && !income.isEmpty() && !costs.isEmpty()) {
            // An invoice, sold or bought, with VAT.
            const QString type = kind == 0 ? QStringLiteral("A") : QStringLiteral("B");
            TradeDocument d = docs.create(type, day);
            d.header.CLIENTID = pick(clients);
            d.header.ACCOUNT = type == QLatin1String("A") ? pick(receivable) : pick(payable);
            d.header.DOCNO = QStringLiteral("A%1").arg(n);
            for (int r = 0, rows = 1 + int(rng.bounded(3)); r < rows; ++r) {
                DocRow row;
                row.ACCOUNT = type == QLatin1String("A") ? pick(income) : pick(costs);
                if (!taxes.isEmpty())
                    row.TAXID = pick(taxes.keys());
                row.AMOUNT = 1 + int(rng.bounded(5));
                row.PRICE = cents(100000);
                d.rows.push_back(row);
            }
            // Done once all rows are in and before saving, as the payment branch later reads the
            // stored PAYSUM.
            docCalc::recalcAll(d, findTax);
            ASSERT_TRUE(docs.save(d, &error)) << error.toStdString();
            invoices.push_back({type, d.id});
        } else {
            // A payment or a receipt, by bank or cash: rows on any account
            // (now and then a negative one), or paying an invoice.
            static const QString types[] = {QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("H")};
            const QString type = types[rng.bounded(4)];
            PaymentDocument p = payments.create(type, day);
            p.header.ACCOUNT = pick(money);
            p.header.CLIENTID = pick(clients);
            p.header.DOCNO = QStringLiteral("M%1").arg(n);
            // Paying an invoice replaces the header's client with the invoice's, so a second
            // invoice, perhaps another client's, could not share the document.
            bool paysInvoice = false; // of the header's client: one a payment
            for (int r = 0, rows = 1 + int(rng.bounded(4)); r < rows; ++r) {
                PayRow row;
                const QString paid = payCalc::invoiceType(type);
                // The oldest unpaid invoice of the type this document settles.
                const auto invoice =
                    std::find_if(invoices.begin(), invoices.end(), [&](const auto &i) { return i.first == paid; });
                if (!paysInvoice && rng.bounded(3) == 0 && invoice != invoices.end()) {
                    paysInvoice = true;
                    const QList<QVariantList> found =
                        company.rows(QStringLiteral("select DOCNO, ACCOUNT, PAYSUM, CLIENTID from DOCHEADER where ID = %1")
                                         .arg(invoice->second));
                    ASSERT_EQ(found.size(), 1);
                    row.IDOCID = invoice->second;
                    row.IDOCNO = found[0].value(0);
                    row.ACCOUNT = found[0].value(1);
                    // The whole PAYSUM is paid, so the invoice is settled by this one row.
                    row.SUM = found[0].value(2);
                    row.DESCRIPTION = payCalc::invoiceRowText(row.IDOCNO);
                    p.header.CLIENTID = found[0].value(3);
                    // Keeps the invoice from being paid twice. It comes last because erasing
                    // invalidates the iterator read above.
                    invoices.erase(invoice);
                } else {
                    // Money accounts are included so that some rows move money between cash and
                    // bank, which must not change the total.
                    row.ACCOUNT = pick(others + money);
                    // One row in six, on average, is negative and moves money the opposite way.
                    row.SUM = cents(50000) * (rng.bounded(6) == 0 ? -1 : 1);
                }
                p.rows.push_back(row);
            }
            payCalc::recalcTotal(p);
            ASSERT_TRUE(payments.save(p, &error)) << error.toStdString();
        }
        ++saved;
    }
    if (!money.isEmpty() && !others.isEmpty() && !clients.isEmpty()) {
        // Shows that the loop ran in full, so the totals are not equal merely because nothing was
        // posted.
        EXPECT_EQ(saved, 60);
    }
    EXPECT_EQ(statementTotal(), moneyMoved(money));
}

// The sample company's cash sale of 100 + 24 VAT is 124 received from sales.
TEST(CashFlowOfSmallCompany, CashSaleCountsItsVat)
{
    TempCompany company(templateDir().filePath(QStringLiteral("naidis.db")));
    ASSERT_TRUE(company.ok());
    ASSERT_TRUE(openCompanyDb(company.path()));
    PaymentStore payments(companyDb());
    PaymentDocument p = payments.create(QStringLiteral("H"), kStart);
    p.header.ACCOUNT = QStringLiteral("1000");
    p.header.CLIENTID = QStringLiteral("OSTJA");
    p.header.DOCNO = QStringLiteral("1");
    // The sale and its VAT are separate rows, 100.00 and 24.00, which recalcTotal then adds up for
    // the header.
    for (const auto &[account, sum] : {std::pair{"4000", 100.0}, std::pair{"2300", 24.0}}) {
        PayRow row;
        row.ACCOUNT = QString::fromLatin1(account);
        row.SUM = sum;
        p.rows.push_back(row);
    }
    payCalc::recalcTotal(p);
    QString error;
    ASSERT_TRUE(payments.save(p, &error)) << error.toStdString();
    StatementResult r;
    // A period of one day, the document's own, so both its ends must be counted in.
    EXPECT_EQ(ComputeCashFlow(
                  companyDb(), {kStart, kStart}, [] { return true; }, r, &error),
              ReportOutcome::Done)
        << error.toStdString();
    QStringList lines;
    for (const StatementLine &l : r.lines)
        if (l.kind == StatementLine::Detail)
            lines << l.name + QStringLiteral(" ") + AmountText(l.amount);
    // The whole list is compared, so the VAT must not appear as a line of its own: 100.00 and
    // 24.00 come out as the single 124,00.
    EXPECT_EQ(lines, QStringList{QStringLiteral("Laekumised kaupade või teenuste müügist 124,00")});
    closeCompanyDb();
}

INSTANTIATE_TEST_SUITE_P(Built, CashFlowOfTemplate, ::testing::ValuesIn(builtTemplates()), templateTestName);

} // namespace
