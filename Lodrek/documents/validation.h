#pragma once

#include "documents/tradedocument.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The rules a trade document must pass before it is saved or its entries are
// previewed, in their fixed order; the first that fails is the only one
// reported. Reads ACCOUNTS, writes nothing.
struct ValidationFailure {
    QString message;
    int row = -1; // index into doc.rows of the failing item row; -1 for the header and tax rows
};

std::optional<ValidationFailure> validateDocument(const TradeDocument &doc, const QSqlDatabase &db);
