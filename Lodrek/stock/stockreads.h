#pragma once

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// Reads the stock computations share.
namespace stockReads {

// The codes of the goods items (ITEMTYPE "G"): the only items with stock.
std::optional<QSet<QString>> goodsItems(const QSqlDatabase &db, QString *error);

// An opening-balance document: id -1 (and no date) when there is none.
struct Opening {
    qint64 id = -1;
    QString date; // stored date text
};
// The latest opening-balance document dated before `before` (a stored date
// text; empty: of any date); of several on that date the first stored.
std::optional<Opening> latestOpening(const QSqlDatabase &db, const QString &before, QString *error);

} // namespace stockReads
