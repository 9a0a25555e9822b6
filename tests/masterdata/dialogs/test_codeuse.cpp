// A code the books use is not deleted: not from the chart of accounts, the
// items or the clients.

#include "mdfixture.h"

#include "masterdata/dialogs/accountdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "data/codepage.h"
#include "masterdata/codeuse.h"
#include "masterdata/dialogs/itemdlg.h"
#include "support/takenin.h"

namespace {

// Checks that an account, item or client code which the books use can be neither deleted nor
// renamed. Some tests ask codeInUse() directly for each place in kPlaces; others drive the list
// editors over rows written by SQL, then compare the message boxes and the stored rows. A round
// writes a use, checks the outcome and removes the use again, so the next one starts from an
// unused code. The tests on Unicode forms also run takeInBooks() between writing the rows and
// checking them.
class CodeUseTest : public MasterDataTest {};

// A table and column that can hold a code of the given kind. Two tests walk these, inserting a row
// with nothing but this column filled, so an entry works only for a table that accepts such a row.
struct UseCase {
    UsedCode kind;
    const char *table;
    const char *column;
};

// Every place that names a code of each kind.
const UseCase kPlaces[] = {
    {UsedCode::Account, "ENTRIES", "ACCOUNT"},
    {UsedCode::Account, "DOCHEADER", "ACCOUNT"},
    {UsedCode::Account, "DOCROW", "ACCOUNT"},
    {UsedCode::Account, "DOCROW", "CACCOUNT"},
    {UsedCode::Account, "DOCROW", "SACCOUNT"},
    {UsedCode::Account, "ACCOUNTINITDATA", "ACCOUNT"},
    {UsedCode::Account, "ITEMS", "ACCOUNT"},
    {UsedCode::Account, "ITEMS", "CACCOUNT"},
    {UsedCode::Account, "ITEMS", "SACCOUNT"},
    {UsedCode::Account, "TAX", "ACCOUNTIN"},
    {UsedCode::Account, "TAX", "ACCOUNTOUT"},
    {UsedCode::Account, "FIXASSETS", "ACCOUNT"},
    {UsedCode::Account, "FIXASSETS", "DACCOUNT"},
    {UsedCode::Account, "FIXASSETS", "CACCOUNT"},
    {UsedCode::Account, "FIXASSETSTYPE", "ACCOUNT"},
    {UsedCode::Account, "FIXASSETSTYPE", "DACCOUNT"},
    {UsedCode::Account, "FIXASSETSTYPE", "CACCOUNT"},
    {UsedCode::Account, "BANKACCOUNTS", "ACCOUNT"},
    {UsedCode::Item, "DOCROW", "ITEMID"},
    {UsedCode::Item, "ITEMINITDATA", "ITEMID"},
    {UsedCode::Client, "DOCHEADER", "CLIENTID"},
    {UsedCode::Client, "ENTRIES", "CLIENTID"},
    {UsedCode::Client, "ACCOUNTINITDATA", "CLIENTID"},
};

} // namespace

// Each place is tried alone: unused before the insert, used after it, then deleted. A place that
// codeInUse() overlooks therefore fails under its own trace, as no other use is left to hide it.
TEST_F(CodeUseTest, EveryPlaceThatNamesACodeCountsAsAUse)
{
    // The codes exist in their own lists from here on, and the checks below still expect them to
    // be unused: a code's own list row is no use of it.
    ASSERT_TRUE(company->exec(QStringLiteral("insert into ACCOUNTS (ACCOUNT, NAME) values ('9999', 'Proov')")));
    ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMS (ITEMID, NAME) values ('PROOV', 'Proov')")));
    ASSERT_TRUE(company->exec(QStringLiteral("insert into CLIENT (CLIENTID, NAME) values ('PROOV', 'Proov')")));
    for (const UseCase &c : kPlaces) {
        const QString code = c.kind == UsedCode::Account ? QStringLiteral("9999") : QStringLiteral("PROOV");
        const QString where = QStringLiteral("%1 = '%2'").arg(QLatin1String(c.column), code);
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        // Asked before the insert as well, which also proves that the previous round's delete left
        // no use behind.
        const CodeUse before = codeInUse(companyDb(), c.kind, code);
        EXPECT_TRUE(before.error.isEmpty());
        EXPECT_FALSE(before.used);
        ASSERT_TRUE(company->exec(
            QStringLiteral("insert into %1 (%2) values ('%3')").arg(QLatin1String(c.table), QLatin1String(c.column), code)));
        EXPECT_TRUE(codeInUse(companyDb(), c.kind, code).used);
        // Removes just the row inserted above, since the code was unused until then. For
        // DOCROW.CACCOUNT the condition is CACCOUNT = '9999'.
        ASSERT_TRUE(company->exec(QStringLiteral("delete from %1 where %2").arg(QLatin1String(c.table), where)));
    }
    // A read that fails tells nothing, and so refuses.
    ASSERT_TRUE(company->exec(QStringLiteral("alter table ENTRIES rename to ENTRIES_OLD")));
    // ENTRIES is one of the places a client code is looked up in, so with the table renamed the
    // lookup must report an error rather than a plain "not used". This comes last because the loop
    // above needs ENTRIES under its own name.
    EXPECT_FALSE(codeInUse(companyDb(), UsedCode::Client, QStringLiteral("PROOV")).error.isEmpty());
}

// Each list is taken through both outcomes with the same code ZZ01: refused while a row uses it,
// deleted once that row is gone.
TEST_F(CodeUseTest, ListsRefuseToDeleteAUsedCodeAndDeleteAnUnusedOne)
{
    struct Case {
        std::function<std::unique_ptr<ListEditor>()> make;
        const char *table;
        const char *column;
        // The start of the refusal; the editor is expected to append the code, giving for example
        // "Kontot on kasutatud, ei saa kustutada: ZZ01".
        const char *message;
    } cases[] = {
        {[] { return std::make_unique<AccountDlg>(); }, "ACCOUNTS", "ACCOUNT", "Kontot on kasutatud, ei saa kustutada: "},
        {[] { return std::make_unique<ItemDlg>(); }, "ITEMS", "ITEMID", "Artiklit on kasutatud, ei saa kustutada: "},
        {[] { return std::make_unique<ClientDlg>(); }, "CLIENT", "CLIENTID", "Klienti on kasutatud, ei saa kustutada: "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QLatin1String(c.table);
        const QString column = QLatin1String(c.column);
        ASSERT_TRUE(company->exec(QStringLiteral("insert into %1 (%2, NAME) values ('ZZ01', 'Proov')").arg(table, column)));
        // An entry names the code (as the chart, the client or the item of a posting).
        const char *entryColumn = table == QLatin1String("ITEMS") ? nullptr : c.column;
        // Accounts and clients are used through the ENTRIES column of the same name as the list's
        // own. Items have no such place in kPlaces, so a DOCROW row uses them instead.
        if (entryColumn)
            ASSERT_TRUE(
                company->exec(QStringLiteral("insert into ENTRIES (%1) values ('ZZ01')").arg(QLatin1String(entryColumn))));
        else
            ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (ITEMID, ROWTYPE) values ('ZZ01', 'R')")));
        // Counted with ZZ01 already in the list, so a refusal must leave this number and a
        // deletion must leave one less.
        const int rows = count(table);
        {
            std::unique_ptr<ListEditor> dlg = c.make();
            const int row = dlg->gridCtrl.Find(QStringLiteral("ZZ01"), dlg->gridCtrl.FindCol(column));
            ASSERT_GE(row, 0);
            dlg->gridCtrl.SetCursor(row);
            boxes->clear();
            dlg->DeleteRow();
            // The list must hold the refusal alone: the user is not first asked to confirm a
            // deletion that cannot happen.
            EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8(c.message) + QStringLiteral("ZZ01")});
            EXPECT_EQ(count(table), rows);
            // The row must also still be in the grid, not just in the table, or the editor would
            // show a deletion that was refused.
            EXPECT_GE(dlg->gridCtrl.Find(QStringLiteral("ZZ01"), dlg->gridCtrl.FindCol(column)), 0);
        }
        // Both deletes run for all three lists, whichever table held the use; the one that does
        // not apply finds no rows.
        ASSERT_TRUE(company->exec(QStringLiteral("delete from ENTRIES where ACCOUNT = 'ZZ01' or CLIENTID = 'ZZ01'")));
        ASSERT_TRUE(company->exec(QStringLiteral("delete from DOCROW where ITEMID = 'ZZ01'")));
        {
            // A fresh editor, opened after the use is gone, so nothing the first one held can
            // affect the result.
            std::unique_ptr<ListEditor> dlg = c.make();
            dlg->gridCtrl.SetCursor(dlg->gridCtrl.Find(QStringLiteral("ZZ01"), dlg->gridCtrl.FindCol(column)));
            boxes->answer(ScriptedDialogs::Yes);
            boxes->clear();
            dlg->DeleteRow();
            EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Kas kustutada rida?")});
            EXPECT_EQ(count(table), rows - 1);
        }
    }
}

// A used code is not renamed either: what names it would name nothing, and a
// trial balance that counted it would no longer balance. Its other fields
// change, and an unused code renames.
TEST_F(CodeUseTest, ListsRefuseToRenameAUsedCodeAndRenameAnUnusedOne)
{
    // The use comes as a whole statement because each list is given a different table here:
    // BANKACCOUNTS, DOCROW and DOCHEADER.
    struct Case {
        std::function<std::unique_ptr<ListEditor>()> make;
        const char *table;
        const char *column;
        const char *use; // an insert that makes ZZ01 used
        const char *message;
    } cases[] = {
        {[] { return std::make_unique<AccountDlg>(); }, "ACCOUNTS", "ACCOUNT",
         "insert into BANKACCOUNTS (ACCOUNT, ACCOUNTNO) values ('ZZ01', 'EE1')", "Kontot on kasutatud, koodi ei saa muuta: "},
        {[] { return std::make_unique<ItemDlg>(); }, "ITEMS", "ITEMID",
         "insert into DOCROW (ITEMID, ROWTYPE) values ('ZZ01', 'R')", "Artiklit on kasutatud, koodi ei saa muuta: "},
        {[] { return std::make_unique<ClientDlg>(); }, "CLIENT", "CLIENTID",
         "insert into DOCHEADER (CLIENTID, DOCTYPE) values ('ZZ01', 'A')", "Klienti on kasutatud, koodi ei saa muuta: "},
    };
    // A row each list takes as valid: a detail account with its balance row,
    // a service with its sales account, a client.
    ASSERT_TRUE(company->exec(QStringLiteral("insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE, BALANCEROW) "
                                             "values ('ZZ01', 'Proov', 'D', 'A', '111')")));
    ASSERT_TRUE(company->exec(QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE, ACCOUNT) "
                                             "values ('ZZ01', 'Proov', 'S', '4000')")));
    ASSERT_TRUE(company->exec(QStringLiteral("insert into CLIENT (CLIENTID, NAME) values ('ZZ01', 'Proov')")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QLatin1String(c.table);
        const QString column = QLatin1String(c.column);
        // Looks the row up by name, because the code is what may change. The pattern matches both
        // 'Proov' and the 'Proov 2' saved below, so one lookup serves before and after.
        const auto codeOfRow = [&] {
            return scalar(QStringLiteral("select %1 from %2 where NAME like 'Proov%'").arg(column, table)).toString();
        };
        ASSERT_TRUE(company->exec(QLatin1String(c.use)));
        {
            std::unique_ptr<ListEditor> dlg = c.make();
            const int row = dlg->gridCtrl.Find(QStringLiteral("ZZ01"), dlg->gridCtrl.FindCol(column));
            ASSERT_GE(row, 0);
            dlg->gridCtrl.SetCursor(row);
            // Another name is written; another code is refused and the row stays open.
            setCells(*dlg, {{col::NAME, QStringLiteral("Proov 2")}});
            boxes->answer(ScriptedDialogs::Yes);
            boxes->clear();
            dlg->AcceptEdit();
            EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Kas salvestada muutused?")});
            EXPECT_EQ(scalar(QStringLiteral("select NAME from %1 where %2 = 'ZZ01'").arg(table, column)).toString(),
                      QStringLiteral("Proov 2"));
            // The save above closed the edit, so setCells() opens the row again at the cursor,
            // which still stands on it.
            setCells(*dlg, {{SqlId(c.column), QStringLiteral("ZZ02")}});
            boxes->clear();
            dlg->AcceptEdit();
            // The message names the stored code ZZ01, not the ZZ02 just typed, and it is the only
            // box: the question about saving is not asked first.
            EXPECT_EQ(boxes->texts(), QStringList{QString::fromUtf8(c.message) + QStringLiteral("ZZ01")});
            EXPECT_EQ(codeOfRow(), QStringLiteral("ZZ01"));
            EXPECT_TRUE(dlg->gridCtrl.IsEdit());
            // The refused row is still open with ZZ02 in it, so the edit is dropped before the
            // editor goes away.
            dlg->RejectEdit();
        }
        // Once nothing uses it, the code changes.
        ASSERT_TRUE(company->exec(QStringLiteral("delete from BANKACCOUNTS where ACCOUNT = 'ZZ01'")));
        ASSERT_TRUE(company->exec(QStringLiteral("delete from DOCROW where ITEMID = 'ZZ01'")));
        ASSERT_TRUE(company->exec(QStringLiteral("delete from DOCHEADER where CLIENTID = 'ZZ01'")));
        {
            std::unique_ptr<ListEditor> dlg = c.make();
            dlg->gridCtrl.SetCursor(dlg->gridCtrl.Find(QStringLiteral("ZZ01"), dlg->gridCtrl.FindCol(column)));
            setCells(*dlg, {{SqlId(c.column), QStringLiteral("ZZ02")}});
            boxes->answer(ScriptedDialogs::Yes);
            boxes->clear();
            dlg->AcceptEdit();
            EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Kas salvestada muutused?")});
            EXPECT_EQ(codeOfRow(), QStringLiteral("ZZ02"));
        }
    }
}

namespace {

// One code in the spellings another tool may store it in: its letters
// composed, decomposed (a base and U+0308), and one of each.
const QString kComposed = QStringLiteral("ÖÄ9");
// Five code points against three in kComposed, so the two are different strings to a plain
// comparison though they look the same. The letters written out in kComposed and kMixed must stay
// composed in this source file; saved decomposed, they would make the spellings equal and the
// tests below empty.
const QString kDecomposed = QStringLiteral("O\u0308A\u03089");
const QString kMixed = QStringLiteral("ÖA\u03089");

// A pairing of the form the list stores with the form the use stores. The codeInUse() test reads
// just the use, while the editor test writes both.
struct Spellings {
    const char *name;
    QString list; // as the list's row holds the code
    QString use;  // as the row that uses it names it
};

// The last pair has no composed side at all, so it passes only if both the list's code and the use
// are brought to one form, not just one matched to the other.
const Spellings kSpellings[] = {
    {"list composed, use decomposed", kComposed, kDecomposed},
    {"list decomposed, use composed", kDecomposed, kComposed},
    {"list composed, use mixed", kComposed, kMixed},
    {"list mixed, use decomposed", kMixed, kDecomposed},
};

} // namespace

// Books from elsewhere, taken in: a use names the code whichever Unicode
// form either was stored in, every place that names a code, each pair of
// spellings. Other letters, or a longer code, are no use of it.
TEST_F(CodeUseTest, AUseInTheOtherUnicodeFormCountsAsAUseOnceTakenIn)
{
    for (const UseCase &place : kPlaces) {
        const QString table = QLatin1String(place.table);
        const QString column = QLatin1String(place.column);
        const auto named = [&](const QString &code) {
            return company->exec(QStringLiteral("insert into %1 (%2) values ('%3')").arg(table, column, code));
        };
        // Empties the place of every row that names a code, the template's own included, so that
        // the rows written by named() are the only ones there.
        const auto unnamed = [&] {
            return company->exec(QStringLiteral("delete from %1 where %2 is not null").arg(table, column));
        };
        ASSERT_TRUE(unnamed());
        for (const Spellings &s : kSpellings) {
            SCOPED_TRACE(std::string(place.table) + "." + place.column + ", " + s.name);
            ASSERT_TRUE(named(s.use));
            // Needed after each insert, since the new row is written in its raw spelling. The
            // lookup then asks for the composed code alone, whichever spelling went in.
            takeInBooks(company->path());
            const CodeUse use = codeInUse(companyDb(), place.kind, kComposed);
            EXPECT_TRUE(use.error.isEmpty());
            EXPECT_TRUE(use.used);
            ASSERT_TRUE(unnamed());
        }
        SCOPED_TRACE(std::string(place.table) + "." + place.column + ", other codes");
        // Near misses of ÖÄ9, stored together and checked once: the same letters without their
        // marks, the code with a 1 added (in decomposed form), and the code without its 9. A match
        // that ignored marks or compared only a prefix would report a use here.
        for (const QString &other : {QStringLiteral("OA9"), QStringLiteral("O\u0308A\u030891"), QStringLiteral("ÖÄ")})
            ASSERT_TRUE(named(other));
        takeInBooks(company->path());
        const CodeUse none = codeInUse(companyDb(), place.kind, kComposed);
        EXPECT_TRUE(none.error.isEmpty());
        EXPECT_FALSE(none.used);
        ASSERT_TRUE(unnamed());
    }
}

// Every list whose codes the books use, books from elsewhere taken in: a
// code used in the other Unicode form is neither deleted nor renamed
// through the editor, whichever form the list and the use held it in; typed
// again in the other form it is the code itself: no change.
TEST_F(CodeUseTest, EveryListKeepsACodeUsedInTheOtherUnicodeFormOnceTakenIn)
{
    // The fixed values in these statements, the name 'Proov', DOCID 999999 and DOCNO 'PROOV', are
    // what the cleanup at the end of a round finds the rows by, so they must change together with
    // it.
    struct List {
        std::function<std::unique_ptr<ListEditor>()> make;
        UsedCode kind;
        const char *table;
        const char *row; // inserts the list's row of code %1, valid in the list
        const char *use; // inserts a row that names %1
    } lists[] = {
        {[] { return std::make_unique<AccountDlg>(); }, UsedCode::Account, "ACCOUNTS",
         "insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE, BALANCEROW) values ('%1', 'Proov', 'D', 'A', '111')",
         "insert into ENTRIES (DOCID, ACCOUNT, DSUM) values (999999, '%1', 5)"},
        {[] { return std::make_unique<ItemDlg>(); }, UsedCode::Item, "ITEMS",
         "insert into ITEMS (ITEMID, NAME, ITEMTYPE, ACCOUNT) values ('%1', 'Proov', 'S', '4000')",
         "insert into DOCROW (DOCID, ITEMID, ROWTYPE) values (999999, '%1', 'R')"},
        {[] { return std::make_unique<ClientDlg>(); }, UsedCode::Client, "CLIENT",
         "insert into CLIENT (CLIENTID, NAME) values ('%1', 'Proov')",
         "insert into DOCHEADER (DOCTYPE, DOCNO, CLIENTID) values ('A', 'PROOV', '%1')"},
    };
    // Every operation gets its own rows and its own editor: three lists, four spellings and three
    // operations make 36 rounds.
    enum class Op { Delete, Rename, Retype };
    for (const List &l : lists) {
        const SqlId &code = codeColumn(l.kind);
        const QString column = code.toString();
        const QString table = QLatin1String(l.table);
        for (const Spellings &s : kSpellings) {
            for (const Op op : {Op::Delete, Op::Rename, Op::Retype}) {
                SCOPED_TRACE(table.toStdString() + ", " + s.name + ", op " + std::to_string(int(op)));
                ASSERT_TRUE(company->exec(QString::fromUtf8(l.row).arg(s.list)));
                ASSERT_TRUE(company->exec(QString::fromUtf8(l.use).arg(s.use)));
                // Runs after both rows are written and before the editor is made, so the editor
                // loads the code as taken in.
                takeInBooks(company->path());
                const auto codeOfRow = [&] {
                    return scalar(QStringLiteral("select %1 from %2 where NAME = 'Proov'").arg(column, table)).toString();
                };
                const int rows = count(table);
                {
                    std::unique_ptr<ListEditor> dlg = l.make();
                    // Finds the row by the composed code even where the list was given another
                    // form, which shows that the list's own code was converted too.
                    const int row = dlg->gridCtrl.Find(kComposed, dlg->gridCtrl.FindCol(column));
                    ASSERT_GE(row, 0);
                    dlg->gridCtrl.SetCursor(row);
                    // None of the three operations should ask anything. The scripted Yes means
                    // that a question which did appear would be accepted, and the checks on texts
                    // and rows would then fail.
                    boxes->answer(ScriptedDialogs::Yes);
                    boxes->clear();
                    switch (op) {
                    case Op::Delete:
                        dlg->DeleteRow();
                        EXPECT_EQ(boxes->texts(), QStringList{codeInUseMessage(l.kind, kComposed)});
                        EXPECT_EQ(codeOfRow(), kComposed);
                        break;
                    case Op::Rename:
                        setCells(*dlg, {{code, QStringLiteral("ZZ02")}});
                        dlg->AcceptEdit();
                        EXPECT_EQ(boxes->texts(), QStringList{codeChangeMessage(l.kind, kComposed)});
                        EXPECT_EQ(codeOfRow(), kComposed);
                        EXPECT_TRUE(dlg->gridCtrl.IsEdit());
                        dlg->RejectEdit();
                        break;
                    case Op::Retype:
                        // As the user types it: composed, the code itself.
                        setCells(*dlg, {{code, carriedText(s.use)}});
                        dlg->AcceptEdit();
                        // No box at all, not even the question about saving: an unchanged code
                        // leaves nothing to save and must not be refused as a rename.
                        EXPECT_EQ(boxes->texts(), QStringList());
                        EXPECT_EQ(codeOfRow(), kComposed);
                        break;
                    }
                    EXPECT_EQ(count(table), rows);
                }
                // Deletes by the markers rather than by the code, whose stored spelling may have
                // changed since the insert. All three use tables are cleared whichever list was
                // tested, so the next round can insert the same code anew.
                ASSERT_TRUE(company->execAll({QStringLiteral("delete from %1 where NAME = 'Proov'").arg(table),
                                              QStringLiteral("delete from ENTRIES where DOCID = 999999"),
                                              QStringLiteral("delete from DOCROW where DOCID = 999999"),
                                              QStringLiteral("delete from DOCHEADER where DOCNO = 'PROOV'")}));
            }
        }
    }
}
