#include "companies/wholebooks.h"
#include "data/codecolumns.h"
#include "data/filekind.h"
#include "documents/dialogs/doclistdlg.h"
#include "fixedassets/assetrules.h"
#include "fixedassets/dialogs/assetdlg.h"
#include "forms/smalldialogs.h"
#include "masterdata/dialogs/accountdlg.h"
#include "masterdata/dialogs/balancedlg.h"
#include "masterdata/dialogs/bankdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/dialogs/mdfixture.h"
#include "masterdata/dialogs/taxdlg.h"
#include "masterdata/listrules.h"
#include "shell/companydata.h"
#include "support/takenin.h"

#include <QApplication>
#include <cctype>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTimer>

// Books from elsewhere (converted, restored, written by another tool) hold
// letters decomposed (a base letter and its combining mark) and characters
// no file carries (noncharacters) in codes and names. Taken in, their codes
// are in the program's spelling and their names as stored. Every list
// editor leaves such a row as it is until the user changes it, keeps its
// code when the user changes another cell, and the look-ups, the list
// searches and the uniqueness checks find the row by its letters typed.

namespace {

const QString kSave = QStringLiteral("Kas salvestada muutused?");

// The SQL of a text as another tool stores it, character by character (char()),
// so that nothing between the test and the file composes it.
QString sqlText(const QString &text)
{
    QStringList codes;
    for (const char32_t c : text.toUcs4())
        codes << QString::number(uint(c));
    return QStringLiteral("char(%1)").arg(codes.join(u','));
}

// A code and a name as another tool stored them, and the same letters as the
// user types them. The database gives U+FFFE and U+FFFF back as U+FFFD, every
// other noncharacter as it is.
const QString kCodeStored = QStringLiteral(u"9MU\u0308U\u0308K\uFDD0");
const QString kCodeTyped = QStringLiteral(u"9MÜÜK");
const QString kNameStored = QStringLiteral(u"Alfa\uFFFF O\u0303unapuu");
const QString kNameRead = QStringLiteral(u"Alfa\uFFFD O\u0303unapuu");
const QString kNameTyped = QStringLiteral(u"Alfa Õunapuu");

struct ListCase {
    const char *name;
    std::function<std::unique_ptr<ListEditor>()> make;
    SqlId table;
    SqlId code;
    // Inserts the row; %1 is the stored code's SQL, %2 the stored name's.
    QString insert;
    // The list's rule, which reads a whole row.
    std::function<Verdict(const QSqlDatabase &, const RowValues &)> rule;
    // The list as a refusal of books names it.
    const char *list;
};

const std::vector<ListCase> &listCases()
{
    static const std::vector<ListCase> cases{
        {"kontod", [] { return std::make_unique<AccountDlg>(); }, col::ACCOUNTS, col::ACCOUNT,
         QStringLiteral("insert into ACCOUNTS (ACCOUNT, NAME, DC, ROWTYPE, BALANCEROW, PROFITROW) select %1, %2, DC, ROWTYPE, "
                        "BALANCEROW, PROFITROW from ACCOUNTS where ROWTYPE = 'A' order by ID limit 1"),
         rules::account, "Kontoplaan"},
        {"bilanss", [] { return std::make_unique<BalanceDlg>(QStringLiteral("B")); }, col::ACCTYPE, col::ROWNO,
         QStringLiteral("insert into ACCTYPE (ROWNO, NAME, REPORT, ROWTYPE, SIGN) values (%1, %2, 'B', 'A', '-')"),
         [](const QSqlDatabase &db, const RowValues &row) { return rules::schemeRow(db, QStringLiteral("B"), row); },
         "Bilansiskeem"},
        {"kasum", [] { return std::make_unique<BalanceDlg>(QStringLiteral("P")); }, col::ACCTYPE, col::ROWNO,
         QStringLiteral("insert into ACCTYPE (ROWNO, NAME, REPORT, ROWTYPE, SIGN) values (%1, %2, 'P', 'A', '+')"),
         [](const QSqlDatabase &db, const RowValues &row) { return rules::schemeRow(db, QStringLiteral("P"), row); },
         "Kasumiaruande skeem"},
        {"rahavoog", [] { return std::make_unique<BalanceDlg>(QStringLiteral("C")); }, col::ACCTYPE, col::ROWNO,
         QStringLiteral("insert into ACCTYPE (ROWNO, NAME, REPORT, ROWTYPE) values (%1, %2, 'C', 'A')"),
         [](const QSqlDatabase &db, const RowValues &row) { return rules::schemeRow(db, QStringLiteral("C"), row); },
         "Rahavoogude aruande skeem"},
        {"artiklid", [] { return std::make_unique<ItemDlg>(); }, col::ITEMS, col::ITEMID,
         QStringLiteral("insert into ITEMS (ITEMID, NAME, ITEMTYPE, TAXID, PRICE, ACCOUNT, SACCOUNT, CACCOUNT) select %1, %2, "
                        "ITEMTYPE, TAXID, PRICE, ACCOUNT, SACCOUNT, CACCOUNT from ITEMS where ITEMID = 'KAUP'"),
         rules::item, "Artiklid"},
        {"kliendid", [] { return std::make_unique<ClientDlg>(); }, col::CLIENT, col::CLIENTID,
         QStringLiteral("insert into CLIENT (CLIENTID, NAME, CITY, PAYTERM) values (%1, %2, %2, '7')"), rules::client,
         "Kliendid"},
        {"osakonnad", [] { return std::make_unique<DepartmentDlg>(); }, col::DEPARTMENT, col::DEPARTMENTID,
         QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) values (%1, %2)"), rules::department, "Osakonnad"},
        {"projektid", [] { return std::make_unique<ProjectDlg>(); }, col::PROJECT, col::PROJECTID,
         QStringLiteral("insert into PROJECT (PROJECTID, NAME) values (%1, %2)"), rules::project, "Projektid"},
        {"maksud", [] { return std::make_unique<TaxDlg>(); }, col::TAX, col::TAXID,
         QStringLiteral("insert into TAX (TAXID, NAME, RATE, ACCOUNTIN, ACCOUNTOUT) select %1, %2, RATE, ACCOUNTIN, ACCOUNTOUT "
                        "from TAX where TAXID = '24'"),
         rules::tax, "Maksud"},
        {"pangad", [] { return std::make_unique<BankDlg>(); }, col::BANKACCOUNTS, col::ACCOUNTNO,
         QStringLiteral("insert into BANKACCOUNTS (ACCOUNTNO, NAME, BANK, ACCOUNT) values (%1, %2, %2, '1020')"),
         rules::bankAccount, "Pangakontod"},
        {"põhivara liigid", [] { return std::make_unique<FixAssetsTypeDlg>(); }, col::FIXASSETSTYPE, col::ITEMTYPE,
         QStringLiteral("insert into FIXASSETSTYPE (ITEMTYPE, NAME, RATE, ACCOUNT, DACCOUNT, CACCOUNT) select %1, %2, RATE, "
                        "ACCOUNT, DACCOUNT, CACCOUNT from FIXASSETSTYPE where ITEMTYPE = 'SEADE'"),
         rules::fixedAssetType, "Põhivara liigid"},
        // Its department cell names a department stored decomposed too.
        {"põhivara", [] { return std::make_unique<FixAssetsDlg>(); }, col::FIXASSETS, col::ITEMID,
         QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE, DEPREC, ACCOUNT, DACCOUNT, CACCOUNT, "
                        "DEPARTMENTID) values (%1, %2, 'SEADE', '2025-01-15', 1000, 20, 0, '1720', '1721', '5300', %1)"),
         rules::fixedAsset, "Põhivara"},
    };
    return cases;
}

class TextsFromElsewhereTest : public MasterDataTest {
protected:
    // Inserts the case's row as another tool writes it (an asset with the
    // department it names), takes the books in and loads the look-up lists
    // as the opening does; the row's ID.
    qint64 insertRow(const ListCase &c)
    {
        const QString code = sqlText(kCodeStored);
        const QString name = sqlText(kNameStored);
        if (c.table == col::FIXASSETS) { // the register has no other row
            EXPECT_TRUE(company->exec(
                QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE, ACCOUNT, DACCOUNT, CACCOUNT) "
                               "values ('PINK', 'Pink', 'SEADE', '2025-01-15', 1200, 20, '1720', '1721', '5300')")));
        }
        EXPECT_TRUE(company->exec(c.insert.arg(code, name))) << c.name;
        const qint64 id = scalar(QStringLiteral("select max(ID) from ") + c.table.toString()).toLongLong();
        if (c.table == col::FIXASSETS) {
            EXPECT_TRUE(company->exec(
                // Unless the department's own case took it in before.
                QStringLiteral("insert into DEPARTMENT (DEPARTMENTID, NAME) select %1, %2 where not exists (select 1 from "
                               "DEPARTMENT where DEPARTMENTID in (%1, %3))")
                    .arg(code, name, sqlText(kCodeTyped))));
        }
        takeInBooks(company->path());
        EXPECT_TRUE(LoadCompanyData());
        EXPECT_EQ(scalar(QStringLiteral("select %1 from %2 where ID = %3").arg(c.code.toString(), c.table.toString()).arg(id))
                      .toString(),
                  kCodeTyped)
            << c.name;
        EXPECT_EQ(scalar(QStringLiteral("select NAME from %1 where ID = %2").arg(c.table.toString()).arg(id)).toString(),
                  kNameRead)
            << c.name;
        return id;
    }

    // Every column of the row as its bytes, but for those left out.
    QString rowBytes(const SqlId &table, qint64 id, const QStringList &except = {}) const
    {
        QSqlQuery info(companyDb());
        EXPECT_TRUE(info.exec(QStringLiteral("pragma table_info(%1)").arg(table.toString())));
        QStringList columns;
        while (info.next())
            if (!except.contains(info.value(1).toString()))
                columns << QStringLiteral("coalesce(typeof(%1) || ':' || hex(%1), 'null')").arg(info.value(1).toString());
        return scalar(QStringLiteral("select %1 from %2 where ID = %3")
                          .arg(columns.join(QStringLiteral(" || '|' || ")), table.toString())
                          .arg(id))
            .toString();
    }

    static int gridRowOf(const ListEditor &dlg, qint64 id)
    {
        return dlg.gridCtrl.Find(id, dlg.gridCtrl.FindCol(QStringLiteral("ID")));
    }

    // Opens the case's list, types a new name into the stored row id and
    // saves it: the boxes shown, the name then stored.
    std::pair<QStringList, QString> saveNewName(const ListCase &c, qint64 id, const QString &name)
    {
        {
            std::unique_ptr<ListEditor> dlg = c.make();
            dlg->show();
            dlg->Activate();
            const int row = gridRowOf(*dlg, id);
            EXPECT_GE(row, 0);
            EXPECT_TRUE(dlg->gridCtrl.SetCursor(row));
            EXPECT_TRUE(dlg->gridCtrl.StartEdit());
            auto *edit = dynamic_cast<EditField *>(dlg->gridCtrl.Column(col::NAME.toString()).Editor());
            if (!edit || !edit->isVisible()) {
                ADD_FAILURE() << "no name editor";
                return {};
            }
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, name);
            boxes->answer(ScriptedDialogs::Yes);
            dlg->AcceptEdit();
            if (dlg->gridCtrl.IsEdit())
                dlg->RejectEdit();
        }
        const QStringList shown = boxes->texts();
        boxes->clear();
        return {shown, scalar(QStringLiteral("select NAME from %1 where ID = %2").arg(c.table.toString()).arg(id)).toString()};
    }

    // Answers the modal find window once it runs: types text and presses Enter.
    static void answerFind(const QString &text)
    {
        QTimer::singleShot(0, [text] {
            auto *dlg = qobject_cast<FindDlg *>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->findTextField.setFocus();
            dlg->findTextField.selectAll();
            QTest::keyClicks(&dlg->findTextField, text);
            QTest::keyClick(&dlg->findTextField, Qt::Key_Return);
        });
    }
};

} // namespace

// The row opened, its every editor visited, left for another row and back,
// and accepted with Salvesta: no question, no write, the file's rows as
// they were.
TEST_F(TextsFromElsewhereTest, EveryListLeavesARowFromElsewhereAsItIsUntilTheUserChangesIt)
{
    for (const ListCase &c : listCases()) {
        SCOPED_TRACE(c.name);
        const qint64 id = insertRow(c);
        const QString before = company->dump();
        const QString bytes = rowBytes(c.table, id);
        {
            std::unique_ptr<ListEditor> dlg = c.make();
            dlg->show();
            dlg->Activate();
            const int row = gridRowOf(*dlg, id);
            ASSERT_GE(row, 0);
            ASSERT_GT(dlg->gridCtrl.GetCount(), 1);
            const int other = row == 0 ? 1 : 0;
            for (int pass = 0; pass < 2; ++pass) {
                ASSERT_TRUE(dlg->gridCtrl.SetCursor(row));
                ASSERT_TRUE(dlg->gridCtrl.StartEdit());
                for (int col = 0; col < dlg->gridCtrl.GetColumnCount(); ++col)
                    if (auto *editor = dynamic_cast<QWidget *>(dlg->gridCtrl.Column(col).Editor()); editor && editor->isVisible())
                        editor->setFocus(Qt::TabFocusReason);
                if (pass == 0)
                    EXPECT_TRUE(dlg->gridCtrl.SetCursor(other));
                else
                    dlg->AcceptEdit();
            }
            EXPECT_EQ(boxes->texts(), QStringList());
            EXPECT_FALSE(dlg->IsChanged());
            EXPECT_EQ(dlg->gridCtrl.GetRowOp(row), RowOp::None);
        }
        boxes->clear();
        EXPECT_EQ(rowBytes(c.table, id), bytes);
        EXPECT_EQ(company->dump(), before);
    }
}

// The name typed anew and saved: the name is the typed one, every other
// column of the row (the code first) keeps its bytes.
TEST_F(TextsFromElsewhereTest, EveryListKeepsTheStoredCodeWhenTheNameChanges)
{
    for (const ListCase &c : listCases()) {
        SCOPED_TRACE(c.name);
        const qint64 id = insertRow(c);
        const QString bytes = rowBytes(c.table, id, {QStringLiteral("NAME")});
        EXPECT_EQ(saveNewName(c, id, QStringLiteral("Uus nimi")), std::pair(QStringList{kSave}, QStringLiteral("Uus nimi")));
        EXPECT_EQ(rowBytes(c.table, id, {QStringLiteral("NAME")}), bytes);
    }
}

// Ctrl+F in every list finds the row by its code and by its name as the user
// types them, composed.
TEST_F(TextsFromElsewhereTest, EveryListsSearchFindsARowFromElsewhereByItsLettersTyped)
{
    for (const ListCase &c : listCases()) {
        const qint64 id = insertRow(c);
        for (const auto &[column, typed] : {std::pair{c.code, kCodeTyped}, std::pair{col::NAME, kNameTyped}}) {
            SCOPED_TRACE(std::string(c.name) + " " + column.toString().toStdString());
            std::unique_ptr<ListEditor> dlg = c.make();
            dlg->show();
            const int row = gridRowOf(*dlg, id);
            ASSERT_GE(row, 0);
            const int col = dlg->gridCtrl.FindCol(column.toString());
            ASSERT_TRUE(dlg->gridCtrl.SetCursor(row == 0 ? 1 : 0, col));
            answerFind(typed);
            dlg->Find();
            EXPECT_EQ(boxes->texts(), QStringList());
            EXPECT_EQ(dlg->gridCtrl.GetCursor(), row);
            boxes->clear();
        }
    }
}

// Each list's rule refuses a new row whose code is a stored one's letters
// typed composed, and every other row of the list as it is stored.
TEST_F(TextsFromElsewhereTest, EveryListsUniquenessRuleRefusesAStoredCodeTypedComposed)
{
    for (const ListCase &c : listCases()) {
        SCOPED_TRACE(c.name);
        const qint64 id = insertRow(c);
        RowValues row;
        QSqlQuery q(companyDb());
        ASSERT_TRUE(q.exec(QStringLiteral("select * from %1 where ID = %2").arg(c.table.toString()).arg(id)));
        ASSERT_TRUE(q.next());
        for (int i = 0; i < q.record().count(); ++i)
            row.set(q.record().fieldName(i), q.value(i));
        row.set(col::ID, QVariant());
        row.set(c.code, kCodeTyped);
        const Verdict verdict = c.rule(companyDb(), row);
        EXPECT_TRUE(verdict && verdict->startsWith(QStringLiteral("Selline "))) << verdict.value_or(QString()).toStdString();
        // The stored row itself is no duplicate of itself.
        row.set(col::ID, id);
        EXPECT_EQ(c.rule(companyDb(), row), std::nullopt);
    }
}

// A trade document list's Ctrl+F finds a document by its client's name typed
// composed, the name stored decomposed.
TEST_F(TextsFromElsewhereTest, DocumentListsSearchFindsANameFromElsewhereByItsLettersTyped)
{
    ASSERT_TRUE(company->exec(
        QStringLiteral("insert into CLIENT (CLIENTID, NAME) values (%1, %2)").arg(sqlText(kCodeStored), sqlText(kNameStored))));
    for (const QString &client : {QStringLiteral("'OSTJA'"), sqlText(kCodeStored), QStringLiteral("'TARNIJA'")})
        ASSERT_TRUE(company->exec(
            QStringLiteral(
                "insert into DOCHEADER (DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, TOTALSUM, PAYSUM) "
                "values ('A', 7, 'N-1', '2015-03-01', '2015-03-01', %1, '1200', 10, 0)")
                .arg(client)));
    DocListDlg list(QStringLiteral("A"));
    ASSERT_EQ(list.gridCtrl.GetCount(), 3);
    const int col = list.gridCtrl.FindCol(col::NAME.toString());
    ASSERT_GE(col, 0);
    int row = -1;
    for (int r = 0; r < 3; ++r)
        if (list.gridCtrl.Get(r, col).toString() == kNameRead)
            row = r;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(list.gridCtrl.SetCursor(row == 0 ? 1 : 0, col));
    answerFind(kNameTyped);
    list.Find();
    EXPECT_EQ(boxes->texts(), QStringList());
    EXPECT_EQ(list.gridCtrl.GetCursor(), row);
}

namespace {

// Each list of the cases above on its own.
class EveryList : public TextsFromElsewhereTest, public ::testing::WithParamInterface<size_t> {
protected:
    static const ListCase &listCase() { return listCases().at(GetParam()); }
};

std::string listName(const ::testing::TestParamInfo<size_t> &info)
{
    std::string name;
    for (const char ch : std::string(listCases().at(info.param).name))
        if (std::isalnum(static_cast<unsigned char>(ch)))
            name += ch;
    return name;
}

} // namespace

// Books from elsewhere hold one code twice, composed and decomposed (their
// unique index compares bytes): they are refused as they are taken in,
// naming the list and the code, and left as they were.
TEST_P(EveryList, BooksHoldingACodeInTwoFormsAreRefusedAsTheyComeIn)
{
    const ListCase &c = listCase();
    if (c.table == col::FIXASSETS) { // the register has no other row
        ASSERT_TRUE(company->exec(
            QStringLiteral("insert into FIXASSETS (ITEMID, NAME, ITEMTYPE, PDATE, PRICE, RATE, ACCOUNT, DACCOUNT, CACCOUNT) "
                           "values ('PINK', 'Pink', 'SEADE', '2025-01-15', 1200, 20, '1720', '1721', '5300')")));
    }
    ASSERT_TRUE(company->exec(c.insert.arg(sqlText(kCodeStored), sqlText(kNameStored))));
    ASSERT_TRUE(company->exec(c.insert.arg(sqlText(kCodeTyped), sqlText(QStringLiteral("Teine")))));
    closeCompanyDb();
    const QByteArray before = company->bytes();
    const CodeSpelling taken = spellBooksCodes(company->path(), true);
    EXPECT_EQ(taken.status, 0);
    EXPECT_FALSE(taken.rewritten);
    EXPECT_EQ(taken.clash.list, QString::fromUtf8(c.list));
    EXPECT_EQ(taken.clash.code, kCodeTyped);
    EXPECT_EQ(company->bytes(), before);
    ASSERT_TRUE(openCompanyDb(company->path()));
}

// Books whose unique index misses a row of its table (written by another
// tool while the index was hidden, the company closed: while it is open the
// program holds the books): a new row with that row's code is refused, and
// the books are still only out of step in an index, which a backup mends.
TEST_P(EveryList, ANewRowWithACodeItsIndexMissesIsRefused)
{
    const ListCase &c = listCase();
    const QString code = QStringLiteral("PEIDUS");
    // A table without an index has none out of step.
    if (scalar(QStringLiteral("select count(*) from sqlite_master where type = 'index' and tbl_name = '%1' and sql is not null")
                   .arg(c.table.toString()))
            .toInt()
        == 0)
        GTEST_SKIP() << "no index on " << c.table.name();
    closeCompanyDb();
    ASSERT_TRUE(insertPastIndexes(company->path(), c.table.toString(),
                                  c.insert.arg(QStringLiteral("'%1'").arg(code), QStringLiteral("'Peidus'"))));
    ASSERT_TRUE(openCompanyDb(company->path()));
    ASSERT_EQ(booksStatus(company->path()), kIndexOutOfStep);
    const qint64 id = scalar(QStringLiteral("select max(ID) from ") + c.table.toString()).toLongLong();
    const auto held = [&] {
        return scalar(QStringLiteral("select count(*) from %1 not indexed where %2 = '%3'")
                          .arg(c.table.toString(), c.code.toString(), code))
            .toInt();
    };
    ASSERT_EQ(held(), 1);
    ASSERT_TRUE(LoadCompanyData());
    // The hidden row's cells, read by its ID past the index.
    QList<std::pair<QString, QVariant>> cells;
    {
        QSqlQuery q(companyDb());
        ASSERT_TRUE(q.exec(QStringLiteral("select * from %1 where ID = %2").arg(c.table.toString()).arg(id)));
        ASSERT_TRUE(q.next());
        for (int i = 0; i < q.record().count(); ++i)
            if (q.record().fieldName(i) != col::ID.toString())
                cells.append({q.record().fieldName(i), q.value(i)});
    }
    {
        std::unique_ptr<ListEditor> dlg = c.make();
        dlg->show();
        dlg->Activate();
        dlg->AddRow();
        ASSERT_TRUE(dlg->gridCtrl.IsEdit());
        const int row = dlg->gridCtrl.GetCursor();
        for (const auto &[column, v] : cells)
            if (dlg->gridCtrl.FindCol(column) >= 0) {
                // A date as its cell holds it.
                const QDate date = QDate::fromString(v.toString(), Qt::ISODate);
                dlg->gridCtrl.Set(row, column, date.isValid() ? QVariant(date) : v);
            }
        boxes->answer(ScriptedDialogs::Yes);
        dlg->AcceptEdit();
        const QStringList shown = boxes->texts();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Selline ")) && shown.first().endsWith(code))
            << shown.join(u'|').toStdString();
        boxes->clear();
        dlg->RejectEdit();
    }
    EXPECT_EQ(held(), 1);
    EXPECT_EQ(booksStatus(company->path()), kIndexOutOfStep);
}

INSTANTIATE_TEST_SUITE_P(TextsFromElsewhere, EveryList, ::testing::Range(size_t(0), listCases().size()), listName);
