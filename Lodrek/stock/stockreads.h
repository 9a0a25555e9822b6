#pragma once

#include "documents/stockeffect.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// Reads the stock computations share.
namespace stockReads {

// The codes of the goods items (ITEMTYPE "G"): the only items with stock.
std::optional<QSet<QString>> goodsItems(const QSqlDatabase &db, QString *error);

// The rows of the opening-balance document id (ITEMINITDATA) of the goods
// items in `goods`, each as its quantity and value, with its department ("" for
// none). False, with *error, when the rows did not all read.
bool readOpening(const QSqlDatabase &db, qint64 id, const QSet<QString> &goods,
                 const std::function<void(const QString &item, const QString &department, const StockMove &)> &add,
                 QString *error);

// One item row of a trade document as it moves stock.
struct MovementRow {
    qint64 id = -1;    // DOCROW.ID
    qint64 docId = -1; // DOCROW.DOCID
    QString docType;
    QString date; // the movement date (stockMovementDate) as stored date text
    QString item;
    QString department; // the row's; "" for none
    QVariant amount, sum, cost;
};

// Every item row ("R" with an item code) of a goods item in `goods` moved
// after `after` and up to `upTo` (stored date texts; an empty text: no
// bound), in no particular order. False, with *error, when the rows did not
// all read.
bool readMovements(const QSqlDatabase &db, const QString &after, const QString &upTo, const QSet<QString> &goods,
                   const std::function<void(const MovementRow &)> &add, QString *error);

} // namespace stockReads
