/*
 * Gives the payment tests an open company, a PaymentStore on its database and a clock fixed at 31
 * July 2015. Invoices are inserted straight into DOCHEADER by SQL, while payments are built in
 * memory from newPayment, invoiceRow and manualRow and reach the database only when a test saves
 * them through the store. The reading helpers then query the database directly, so a test compares
 * what was stored and not what the document in memory says.
 */
#pragma once

#include "data/entries.h"
#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "payments/paymentdocument.h"
#include "payments/paymentstore.h"
#include "../../shell/companyfixture.h"
#include "ui/period.h"
#include "core/periodpresets_fortests.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// The small-company template opened as the company, with a payment store;
// today is 31 July 2015.
class PayCompanyTest : public TemplateCompanyTest {
protected:
    // The base class goes first, since the store is built on the company database that it opens.
    void SetUp() override
    {
        TemplateCompanyTest::SetUp();
        PeriodPresets::setClock([] { return QDate(2015, 7, 31); });
        store = std::make_unique<PaymentStore>(companyDb());
    }
    // Runs in the reverse order of SetUp: the store is released before the base class takes down
    // the company it works on. The clock is reset too, so that later tests do not inherit the
    // fixed date.
    void TearDown() override
    {
        // The lists' filters and the picker's state live for the process.
        for (int slot : {4, 5, 6, 7})
            ParamsLocal().setSlot(slot, QString());
        Params().setSlot(44, QString());
        store.reset();
        PeriodPresets::setClock({});
        TemplateCompanyTest::TearDown();
    }

    // An invoice as the trade documents store it: unpaid in full.
    qint64 invoice(const QString &type, const QString &docNo, double total, const QString &client,
                   const QString &refNo = QString(), const QString &due = QStringLiteral("2015-08-15"))
    {
        // Sales invoices (A) are booked on 1200 and all other types on 2100. invoiceRow later
        // copies this account into the payment row, so it decides which account a payment settles.
        const QString account = type == QLatin1String("A") ? QStringLiteral("1200") : QStringLiteral("2100");
        // %6 stands twice, as TOTALSUM and as PAYSUM, so an invoice of 124 starts with 124 left to
        // pay. An empty due date or reference number is written as an unquoted NULL, not as an
        // empty string.
        EXPECT_TRUE(company->exec(
            QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, "
                           "ACCOUNT, TOTALSUM, PAYSUM, REFNO) values ('%1', '%2', '2015-07-01', "
                           "'2015-07-01', %3, '%4', '%5', %6, %6, %7)")
                .arg(type, docNo, due.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + due + QLatin1Char('\''), client,
                     account)
                .arg(total)
                .arg(refNo.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + refNo + QLatin1Char('\''))));
        // The database assigns the ID, and the row just inserted is taken to have the highest one.
        // Tests that add headers with IDs of their own must keep this true.
        return company->scalar(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
    }
    qint64 purchase(const QString &docNo, double total, const QString &refNo = QString())
    {
        return invoice(QStringLiteral("B"), docNo, total, QStringLiteral("TARNIJA"), refNo);
    }
    qint64 sale(const QString &docNo, double total, const QString &refNo = QString())
    {
        return invoice(QStringLiteral("A"), docNo, total, QStringLiteral("OSTJA"), refNo);
    }

    // A new payment dated 31 July 2015 on the bank or cash account.
    PaymentDocument newPayment(const QString &type, const QString &client = QString())
    {
        PaymentDocument d = store->create(type, QDate(2015, 7, 31));
        const bool cash = type == QLatin1String("G") || type == QLatin1String("H");
        d.header.ACCOUNT = cash ? QStringLiteral("1000") : QStringLiteral("1010");
        // A client passed in wins. Otherwise the type of invoice that the payment settles decides:
        // F settles sales and gets OSTJA, E settles purchases and gets TARNIJA, the same clients
        // that sale() and purchase() use.
        d.header.CLIENTID = !client.isEmpty()                  ? client
            : payCalc::invoiceType(type) == QLatin1String("A") ? QStringLiteral("OSTJA")
                                                               : QStringLiteral("TARNIJA");
        d.header.DOCNO = QStringLiteral("P1");
        return d;
    }
    // A row that pays the invoice as the pick makes it.
    PayRow invoiceRow(qint64 invoiceId, double amount) const
    {
        // Its number and account in one read (none when it is not there).
        const QList<QVariantList> found =
            company->rows(QStringLiteral("select DOCNO, ACCOUNT from DOCHEADER where ID = %1").arg(invoiceId));
        // Two invalid values stand in for a missing invoice, so that at(0) and at(1) below stay
        // within the list.
        const QVariantList invoice = found.isEmpty() ? QVariantList{QVariant(), QVariant()} : found.first();
        PayRow r;
        r.DESCRIPTION = payCalc::invoiceRowText(invoice.at(0));
        r.SUM = amount;
        r.ACCOUNT = invoice.at(1);
        r.IDOCNO = invoice.at(0);
        // The ID links the row to its invoice, and remainders are worked out by it; the number in
        // IDOCNO is what shows in the entry lines.
        r.IDOCID = invoiceId;
        return r;
    }
    // A row that pays no invoice: IDOCNO and IDOCID stay unset, so saving it changes no remainder.
    PayRow manualRow(const QString &account, double amount, const QString &text = QStringLiteral("Muu")) const
    {
        PayRow r;
        r.DESCRIPTION = text;
        r.SUM = amount;
        r.ACCOUNT = account;
        return r;
    }

    // PAYSUM holds what is still to be paid, not what has been paid: 62 with 30 paid reads 32.
    double unpaid(qint64 invoiceId) const
    {
        return value(QStringLiteral("select PAYSUM from DOCHEADER where ID = %1").arg(invoiceId)).toDouble();
    }

    // The document's entry lines as "ACCOUNT D|C amount client idocno", in ID order.
    QStringList entryLines(qint64 docId) const
    {
        QStringList out;
        sql::Query q(companyDb());
        q.exec(sql::Select({col::ACCOUNT, col::DSUM, col::CSUM, col::CLIENTID, col::IDOCNO})
                   .from(col::ENTRIES)
                   .where(col::DOCID == docId)
                   .orderBy({col::ID}));
        while (q.next()) {
            QString side;
            // Only NULL leaves a side out here; a stored zero would show in the line. lines() in
            // the store's tests skips zeros instead, because there the amounts are plain numbers.
            if (!IsNullValue(q.value(1)))
                side += QStringLiteral(" D ") + AmountText(q.value(1));
            if (!IsNullValue(q.value(2)))
                side += QStringLiteral(" C ") + AmountText(q.value(2));
            out << q.value(0).toString() + side + QStringLiteral(" ") + q.value(3).toString() + QStringLiteral(" ")
                    + q.value(4).toString();
        }
        return out;
    }

    QVariant value(const QString &sqlText) const { return company->scalar(sqlText); }

    std::unique_ptr<PaymentStore> store;
};
