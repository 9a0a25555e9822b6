#pragma once

#include "data/globals.h"
#include "data/schema.h"
#include "data/sql.h"
#include "data/values.h"
#include "documents/docstore.h"
#include "documents/dialogs/taxlookup.h"
#include "documents/tradedocument.h"
#include "../../shell/companyfixture.h"

#include <QDate>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// The small-company template opened as the company, with a document store
// and helpers that make and save trade documents.
class DocCompanyTest : public TemplateCompanyTest {
protected:
    void SetUp() override
    {
        TemplateCompanyTest::SetUp();
        store = std::make_unique<DocumentStore>(companyDb());
    }
    void TearDown() override
    {
        store.reset();
        TemplateCompanyTest::TearDown();
    }

    // A new document dated 1 March 2015 with its header filled.
    TradeDocument newDoc(const QString &type, const QString &client, const QString &account,
                         const QString &docNo = QStringLiteral("1"))
    {
        TradeDocument d = store->create(type, QDate(2015, 3, 1));
        d.header.CLIENTID = client;
        d.header.ACCOUNT = account;
        d.header.DOCNO = docNo;
        return d;
    }

    // An item row as the editor fills it when the item is chosen; a price
    // given overrides the item's price, as when the user retypes it.
    DocRow itemRow(const QString &type, const QString &item, double amount, QVariant price = QVariant())
    {
        DocRow r;
        r.ITEMID = item;
        const std::optional<ItemRecord> rec = store->item(item);
        EXPECT_TRUE(rec.has_value()) << item.toStdString();
        if (rec)
            docCalc::applyItem(r, type, *rec);
        r.AMOUNT = amount;
        if (price.isValid()) {
            r.PRICE = price;
            docCalc::priceChanged(r, type);
        }
        docCalc::recalcRow(r);
        return r;
    }

    void finish(TradeDocument &d) { docCalc::recalcAll(d, lookupTaxes()); }

    // A sales invoice to OSTJA on 1200 with one row of the item, saved.
    TradeDocument savedSale(const QString &item, double amount, QVariant price = QVariant())
    {
        TradeDocument d = newDoc(QStringLiteral("A"), QStringLiteral("OSTJA"), QStringLiteral("1200"));
        d.rows.push_back(itemRow(d.docType, item, amount, price));
        finish(d);
        QString error;
        EXPECT_TRUE(store->save(d, &error)) << error.toStdString();
        return d;
    }

    // The document's entry lines as "ACCOUNT D|C amount client dept proj idocno entryno", in ID order.
    QStringList entryLines(qint64 docId) const
    {
        QStringList out;
        sql::Query q(companyDb());
        q.exec(sql::Select({col::ACCOUNT, col::DSUM, col::CSUM, col::CLIENTID, col::DEPARTMENTID, col::PROJECTID, col::IDOCNO,
                            col::ENTRYNO, col::DOCTYPE})
                   .from(col::ENTRIES)
                   .where(col::DOCID == docId)
                   .orderBy({col::ID}));
        while (q.next()) {
            QString side;
            if (!IsNullValue(q.value(1)))
                side += QStringLiteral(" D ") + AmountText(q.value(1));
            if (!IsNullValue(q.value(2)))
                side += QStringLiteral(" C ") + AmountText(q.value(2));
            out << q.value(0).toString() + side + QStringLiteral(" ") + q.value(3).toString() + QStringLiteral("/")
                    + q.value(4).toString() + QStringLiteral("/") + q.value(5).toString() + QStringLiteral(" ")
                    + q.value(6).toString() + QStringLiteral(" #") + q.value(7).toString() + QStringLiteral(" ")
                    + q.value(8).toString();
        }
        return out;
    }

    QVariant value(const QString &sqlText) const { return company->scalar(sqlText); }
    void setStock(const QString &item, double amount, double sum) const
    {
        ASSERT_TRUE(company->exec(
            QStringLiteral("update ITEMS set AMOUNT = %1, SUM = %2 where ITEMID = '%3'").arg(amount).arg(sum).arg(item)));
    }
    QString stock(const QString &item) const
    {
        return AmountText(value(QStringLiteral("select AMOUNT from ITEMS where ITEMID = '%1'").arg(item)), 4)
            + QStringLiteral(" / ") + AmountText(value(QStringLiteral("select SUM from ITEMS where ITEMID = '%1'").arg(item)), 2);
    }

    std::unique_ptr<DocumentStore> store;
};
