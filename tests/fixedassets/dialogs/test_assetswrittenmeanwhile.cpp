/*
 * Supplies the shared WrittenMeanwhileTest with two cases, one for the list of asset types and one
 * for the list of assets. Both type a new row into the dialog and carry an insert of a row with
 * the same code, so the write must meet a code that is already taken.
 */
#include "fixedassets/dialogs/assetdlg.h"
#include "masterdata/dialogs/writtenmeanwhile.h"

// The fixed assets' lists, as every list editor: what another program
// writes while the editor asks its question is refused by the write.

namespace {

// The code in the typed cells, the insert, the refusal text and the count query must stay the same
// within a case, UUS or AUTO1; otherwise the insert no longer collides with the typed row.
const WrittenMeanwhile kCases[] = {
    {"AssetTypeInserted",
     [] { return std::make_unique<FixAssetsTypeDlg>(); },
     {{col::ITEMTYPE, typed("UUS")}, {col::NAME, typed("Uus")}},
     std::nullopt,
     "insert into FIXASSETSTYPE (ITEMTYPE, NAME) values ('UUS', 'x')",
     QStringLiteral("Selline kood on juba olemas: UUS"),
     "select count(*) from FIXASSETSTYPE where ITEMTYPE = 'UUS'"},
    {"AssetInserted",
     [] { return std::make_unique<FixAssetsDlg>(); },
     {{col::ITEMID, typed("AUTO1")},
      {col::NAME, typed("Sõiduauto")},
      {col::ITEMTYPE, typed("SEADE")},
      {col::PDATE, typed("15.01.2025")},
      {col::PRICE, 1200.0},
      {col::RATE, 20.0},
      {col::ACCOUNT, typed("1720")},
      {col::DACCOUNT, typed("1721")},
      {col::CACCOUNT, typed("5300")}},
     std::nullopt,
     "insert into FIXASSETS (ITEMID, NAME, ITEMTYPE) values ('AUTO1', 'x', 'SEADE')",
     QStringLiteral("Selline kood on juba olemas: AUTO1"),
     "select count(*) from FIXASSETS where ITEMID = 'AUTO1'"},
};

} // namespace

TEST_P(WrittenMeanwhileTest, TheWriteRefusesWhatTheRulesRefuseOfTheBooksAsTheyAre) { run(); }

INSTANTIATE_TEST_SUITE_P(FixedAssetLists, WrittenMeanwhileTest, ::testing::ValuesIn(kCases), writtenMeanwhileName);
