#include "fixedassets/dialogs/assetdlg.h"
#include "masterdata/dialogs/rowgone.h"

// The fixed assets' lists, as every list editor: a row another program
// deleted is not saved as though it were there.

namespace {

const RowGone kCases[] = {
    {"AssetType",
     [] { return std::make_unique<FixAssetsTypeDlg>(); },
     {col::ITEMTYPE, QStringLiteral("ARVUTI")},
     {{col::NAME, QStringLiteral("Arvutid 2")}}},
    {"Asset",
     [] { return std::make_unique<FixAssetsDlg>(); },
     {col::ITEMID, QStringLiteral("AUTO1")},
     {{col::NAME, QStringLiteral("Sõiduauto 2")}},
     "insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE, ACCOUNT, DACCOUNT, CACCOUNT) "
     "values ('AUTO1', 'Sõiduauto', 'ARVUTI', '2025-01-15', 1200, 20, '1720', '1721', '5300')"},
};

} // namespace

TEST_P(RowGoneTest, ASaveOfARowDeletedMeanwhileIsRefused) { run(); }

INSTANTIATE_TEST_SUITE_P(FixedAssetLists, RowGoneTest, ::testing::ValuesIn(kCases), rowGoneName);
