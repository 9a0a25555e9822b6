#pragma once

#include "masterdata/listrules.h"

#include <QSqlDatabase>

// The checks of the fixed-asset register and the asset types, in their order;
// the first that fails gives its message.
namespace rules {
Verdict fixedAssetType(const QSqlDatabase &db, const RowValues &row);
Verdict fixedAsset(const QSqlDatabase &db, const RowValues &row);
} // namespace rules
