#pragma once

#include "documents/tradedocument.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>

class OrgRecord;

// The printed trade document ("Arve", "Ostuarve", "Saateleht",
// "Sissetuleku saateleht") as three QTF texts: the page header repeated on
// every page, the rows table and the closing part (taxes, total, info,
// signatures). Every data text is escaped.
struct PrintedDocument {
    QString header;
    QString rows;
    QString closing;
};

// The recipient's address block.
struct PrintClient {
    QVariant NAME, REGNO, VATNO, ADDRESS, ZIP, CITY, REGION, COUNTRY;
};
// The client's block; none without a client or its row, and none with the
// database's error in *error when the row could not be read.
std::optional<PrintClient> readPrintClient(const QSqlDatabase &db, const QVariant &clientId, QString *error);

// Title and recipient caption of a document type.
QString printTitle(const QString &docType);
QString recipientCaption(const QString &docType);

// The bank lines are printed on sales invoices only.
PrintedDocument buildPrintedDocument(const TradeDocument &doc, const OrgRecord &org, const std::optional<PrintClient> &client,
                                     const QString &bankAccountNo, const QString &bankCode, const TaxFinder &taxes);
