#pragma once

#include "data/globals.h"
#include "data/schema.h"
#include "data/values.h"
#include "../../shell/companyfixture.h"

#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <memory>

// The small-company template opened as the company, with helpers that write
// documents the way the editors store them: a header and, for
// trade documents, one "S" row per tax code.
class ExportsTest : public TemplateCompanyTest {
protected:
    static QString sqlText(const QVariant &v)
    {
        if (IsNullValue(v))
            return QStringLiteral("NULL");
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            return QString::number(v.toDouble(), 'g', 17);
        return u'\'' + v.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
    }

    struct TaxRow {
        QString taxId;
        double base;
        QVariant rate; // Null: a code without a rate
        double tax;
    };

    // A trade document with its tax rows; its total is the bases and taxes
    // plus untaxed (an untaxed part of the invoice). Returns its id.
    qint64 tradeDoc(const QString &type, const QString &docNo, const QString &docDate, const QString &trDate,
                    const QVariant &client, const QList<TaxRow> &rows, double untaxed = 0)
    {
        double total = untaxed;
        for (const TaxRow &r : rows)
            total += r.base + r.tax;
        EXPECT_TRUE(company->exec(
            QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, CLIENTID, "
                           "ACCOUNT, TOTALSUM) values (%1, %2, %3, %4, %5, '1200', %6)")
                .arg(sqlText(type), sqlText(docNo), sqlText(docDate), sqlText(trDate), sqlText(client), sqlText(total))));
        const qint64 id = company->scalar(QStringLiteral("select max(ID) from DOCHEADER")).toLongLong();
        for (const TaxRow &r : rows)
            EXPECT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, TAXID, DESCRIPTION, AMOUNT, "
                                                     "PRICE, SUM) values (%1, 'S', %2, %3, %4, %5, %6)")
                                          .arg(id)
                                          .arg(sqlText(r.taxId), sqlText(QStringLiteral("Käibemaks ") + r.taxId), sqlText(r.base),
                                               sqlText(r.rate), sqlText(r.tax))));
        return id;
    }
};
