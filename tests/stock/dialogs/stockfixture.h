#pragma once

#include "documents/dialogs/docfixture.h"
#include "stock/iteminitdoc.h"
#include "stock/stockbalance.h"

#include <QDate>
#include <vector>

// The small-company template as the company, with helpers that enter stock
// opening balances and trade documents as the editors save them.
class StockCompanyTest : public DocCompanyTest {
protected:
    struct InitLine {
        const char *item;
        const char *department; // "" for none
        QVariant amount;
        QVariant sum;
    };
    // A stored opening-balance document of the date.
    qint64 opening(const QDate &date, const std::vector<InitLine> &lines)
    {
        ItemInitDoc doc;
        doc.DOCDATE = date;
        for (const InitLine &l : lines) {
            ItemInitRow r;
            r.ITEMID = QString::fromUtf8(l.item);
            r.DEPARTMENTID = QString::fromUtf8(l.department);
            r.AMOUNT = l.amount;
            r.SUM = l.sum;
            doc.rows.push_back(r);
        }
        ItemInitStore initStore(companyDb());
        QString error;
        EXPECT_TRUE(initStore.save(doc, &error)) << error.toStdString();
        return doc.id;
    }
    // The same, with a row of TEENUS entered while it was a goods item: the
    // save refuses a service item, a stored row may still name one.
    qint64 openingOfAServiceOnce(const QDate &date, const std::vector<InitLine> &lines)
    {
        EXPECT_TRUE(company->exec(QStringLiteral("update ITEMS set ITEMTYPE = 'G' where ITEMID = 'TEENUS'")));
        const qint64 id = opening(date, lines);
        EXPECT_TRUE(company->exec(QStringLiteral("update ITEMS set ITEMTYPE = 'S' where ITEMID = 'TEENUS'")));
        return id;
    }

    struct Line {
        const char *item;
        double amount;
        QVariant price; // Null: the item's price
        QVariant cost;  // sales and issues: Null the cost the editor takes from the stock
        const char *department = "";
        double discount = 0; // per cent
    };
    // A trade document of the type dated date (document date, and entry date
    // unless trDate is given), saved with its rows.
    TradeDocument saved(const char *type, const QDate &date, const std::vector<Line> &lines,
                        const QString &docNo = QStringLiteral("1"), const QDate &trDate = QDate())
    {
        const QString t = QString::fromLatin1(type);
        const bool out = stockGoesOut(t);
        TradeDocument d = newDoc(t, out ? QStringLiteral("OSTJA") : QStringLiteral("TARNIJA"),
                                 out ? QStringLiteral("1200") : QStringLiteral("2100"), docNo);
        d.header.DOCDATE = date;
        d.header.TRDATE = trDate.isValid() ? trDate : date;
        for (const Line &l : lines) {
            DocRow r = itemRow(t, QString::fromUtf8(l.item), l.amount, l.price);
            if (l.cost.isValid())
                r.COST = l.cost;
            if (*l.department)
                r.DEPARTMENTID = QString::fromUtf8(l.department);
            if (l.discount != 0) {
                r.DISCOUNT = l.discount;
                docCalc::recalcRow(r);
            }
            d.rows.push_back(r);
        }
        finish(d);
        QString error;
        EXPECT_TRUE(store->save(d, &error)) << error.toStdString();
        return d;
    }

    // 100 bought on 10.01.2025 at 10.00 and 100 on 15.03 at 12.50, 90 sold on
    // 20.04 at a typed cost of 10.00, and the opening balance generated from
    // stock on 30.09: 110 worth 1 350,00. Costing from 01.02 gives the sale
    // (1000 + 1250) / 200 = 11.25 a piece, 112.50 more than that opening
    // balance counted. Its id.
    qint64 openingBeforeCosting()
    {
        saved("B", QDate(2025, 1, 10), {{"KAUP", 100, 10.0, {}}}, QStringLiteral("O-1"));
        saved("B", QDate(2025, 3, 15), {{"KAUP", 100, 12.5, {}}}, QStringLiteral("O-2"));
        saved("A", QDate(2025, 4, 20), {{"KAUP", 90, 20.0, 10.0}}, QStringLiteral("M-1"));
        QString error;
        const std::optional<qint64> id = createFromStock(QDate(2025, 9, 30), companyDb(), &error);
        EXPECT_TRUE(id && *id > 0) << error.toStdString();
        return id.value_or(-1);
    }
};
