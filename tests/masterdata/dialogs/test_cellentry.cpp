#include "mdfixture.h"

#include "masterdata/dialogs/bankdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/dialogs/taxdlg.h"
#include "ui/fieldentry.h"
#include "ui/pastedfigures.h"

// The cells of a list's open row take text through their column's filter
// however it comes, as the fields of a form do.

using namespace fieldentry;

namespace {

struct CellCase {
    const char *list;
    std::function<std::unique_ptr<ListEditor>()> make;
    SqlId column;
    QString text;
    QVariant value; // the cell's value, as typing the text gives it
};

// The open row's editor of column, with the focus: the field the user types
// into.
EditField *focusCell(ListEditor &dlg, const SqlId &column)
{
    const int col = dlg.gridCtrl.FindCol(column.toString());
    dlg.gridCtrl.SetCursor(dlg.gridCtrl.GetCursor(), col);
    auto *field = dynamic_cast<EditField *>(dlg.gridCtrl.Column(column.toString()).Editor());
    if (field)
        field->setFocus();
    return field;
}

// The open new row's editor of column.
EditField *openCell(ListEditor &dlg, const SqlId &column)
{
    dlg.AddRow();
    return focusCell(dlg, column);
}

} // namespace

using CellEntryTest = MasterDataTest;

TEST_F(CellEntryTest, EveryWayIntoAnOpenCellReadsAsTyping)
{
    const FieldEntryScope scope;
    ASSERT_TRUE(scope.translated());
    const std::vector<CellCase> cases{
        {"pangad", [] { return std::make_unique<BankDlg>(); }, col::ACCOUNTNO, QStringLiteral("ee õun€1"),
         QStringLiteral("EE OUN1")},
        {"kliendid", [] { return std::make_unique<ClientDlg>(); }, col::CLIENTID, QStringLiteral("õun€"), QStringLiteral("OUN")},
        {"artiklid", [] { return std::make_unique<ItemDlg>(); }, col::PRICE, QStringLiteral("−12,50"), -12.5},
    };
    for (const CellCase &c : cases) {
        std::vector<std::pair<std::string, std::function<void(EditField &, const QString &)>>> all{
            {"typing", [](EditField &f, const QString &t) { typeText(&f, t); }}};
        for (const Way &way : ways())
            all.emplace_back(way.name, way.enter);
        for (const auto &[name, enter] : all) {
            const std::string what = std::string(c.list) + " by " + name;
            const std::unique_ptr<ListEditor> dlg = c.make();
            showActive(*dlg);
            EditField *field = openCell(*dlg, c.column);
            ASSERT_NE(field, nullptr) << what;
            enter(*field, c.text);
            const int row = dlg->gridCtrl.GetCursor();
            EXPECT_TRUE(SameCellValue(dlg->gridCtrl.Get(row, c.column.toString()), c.value))
                << what << ": " << DisplayText(dlg->gridCtrl.Get(row, c.column.toString())).toStdString();
            dlg->RejectEdit();
        }
    }
}

// A spreadsheet's cells pasted into the open cells of the departments list:
// their tab and line break never reach the company file, by any way in.
TEST_F(CellEntryTest, NoControlCharacterOfAPastedCellReachesTheCompanyFile)
{
    const FieldEntryScope scope;
    ASSERT_TRUE(scope.translated());
    std::vector<std::pair<std::string, std::function<void(EditField &, const QString &)>>> all{
        {"typing", [](EditField &f, const QString &t) { typeText(&f, t); }}};
    for (const Way &way : ways())
        all.emplace_back(way.name, way.enter);
    int n = 0;
    for (const auto &[name, enter] : all) {
        const bool typed = name == "typing" || name == "AltGr key"; // a key's Enter makes no break
        const QString nr = QString::number(++n);
        DepartmentDlg dlg;
        showActive(dlg);
        EditField *code = openCell(dlg, col::DEPARTMENTID);
        ASSERT_NE(code, nullptr) << name;
        enter(*code, QStringLiteral("myyk\t") + nr);
        EditField *nameCell = focusCell(dlg, col::NAME);
        ASSERT_NE(nameCell, nullptr) << name;
        enter(*nameCell, QStringLiteral("Müük\r\nTallinn ") + nr + u'\n');
        boxes->answer(ScriptedDialogs::Yes);
        dlg.AcceptEdit();
        EXPECT_FALSE(dlg.gridCtrl.IsEdit()) << name << ": " << boxes->texts().join(u'|').toStdString();
        // A pasted tab keeps the cells' words apart, as a line break does.
        const QString id = (typed ? QStringLiteral("MYYK") : QStringLiteral("MYYK ")) + nr;
        const QString stored = scalar(QStringLiteral("select NAME from DEPARTMENT where DEPARTMENTID = '%1'").arg(id)).toString();
        EXPECT_EQ(stored, (typed ? QStringLiteral("MüükTallinn ") : QStringLiteral("Müük Tallinn ")) + nr) << name;
        EXPECT_EQ(count(QStringLiteral("DEPARTMENT"), QStringLiteral("DEPARTMENTID glob '*[\t\n\r]*' or NAME glob '*[\t\n\r]*'")),
                  0)
            << name;
    }
}

// A spreadsheet's row pasted into one cell of the items list: a text cell
// keeps the cells' words apart; a price, quantity or sum cell takes no
// figure of two cells, nor one with a character dropped from inside it.
TEST_F(CellEntryTest, ASpreadsheetRowPastedIntoOneCellIsNeverOneFigure)
{
    const FieldEntryScope scope;
    ASSERT_TRUE(scope.translated());
    for (const Way &way : ways()) {
        if (QByteArray(way.name) == "AltGr key")
            continue; // typing: each key a text of its own
        for (const SqlId &column : {col::PRICE, col::AMOUNT, col::SUM}) {
            for (const QString &text : {QStringLiteral("2\t15,00"), QStringLiteral("10\r\n20"), QStringLiteral("12\u00B750")}) {
                const std::string what = column.toString().toStdString() + " by " + way.name + ": " + text.toStdString();
                ItemDlg dlg;
                showActive(dlg);
                EditField *cell = openCell(dlg, column);
                ASSERT_NE(cell, nullptr) << what;
                way.enter(*cell, text);
                EXPECT_EQ(cell->text(), QString()) << what;
                EXPECT_TRUE(IsNull(dlg.gridCtrl.Get(dlg.gridCtrl.GetCursor(), column.toString()))) << what;
                dlg.RejectEdit();
            }
        }
        ItemDlg dlg;
        showActive(dlg);
        EditField *name = openCell(dlg, col::NAME);
        ASSERT_NE(name, nullptr) << way.name;
        way.enter(*name, QStringLiteral("Kaup A\t2\t10,00\r\n"));
        EXPECT_EQ(dlg.gridCtrl.Get(dlg.gridCtrl.GetCursor(), col::NAME.toString()), QVariant(QStringLiteral("Kaup A 2 10,00")))
            << way.name;
        dlg.RejectEdit();
    }
}

// A figure pasted into a figure's cell of a list's open row, by every way
// in, reads as the value it shows or is refused whole (the cell stays
// empty): a blank among its digits only separates thousands, a wave dash is
// no minus. The items list's price, quantity and sum, and a tax's rate.
TEST_F(CellEntryTest, APastedFigureInACellReadsWholeOrIsRefused)
{
    const FieldEntryScope scope;
    ASSERT_TRUE(scope.translated());
    const struct {
        const char *list;
        std::function<std::unique_ptr<ListEditor>()> make;
        std::vector<SqlId> columns;
    } lists[] = {
        {"artiklid", [] { return std::make_unique<ItemDlg>(); }, {col::PRICE, col::AMOUNT, col::SUM}},
        {"maksud", [] { return std::make_unique<TaxDlg>(); }, {col::RATE}},
    };
    for (const auto &list : lists) {
        for (const Way &way : ways()) {
            if (QByteArray(way.name) == "AltGr key")
                continue; // typing: each key a text of its own
            const std::unique_ptr<ListEditor> dlg = list.make();
            showActive(*dlg);
            dlg->AddRow();
            for (const SqlId &column : list.columns) {
                EditField *cell = focusCell(*dlg, column);
                ASSERT_NE(cell, nullptr) << list.list << " " << column.toString().toStdString();
                for (const pastedfigures::Case &c : pastedfigures::cases()) {
                    const std::string what = std::string(list.list) + " " + column.toString().toStdString() + " by " + way.name
                        + ": " + c.text.toStdString();
                    cell->SetData(QVariant());
                    way.enter(*cell, c.text);
                    if (IsError(c.decimal)) {
                        EXPECT_EQ(cell->text(), QString()) << what;
                        EXPECT_TRUE(IsNull(cell->GetData())) << what;
                    } else {
                        EXPECT_TRUE(SameCellValue(cell->GetData(), c.decimal)) << what << " reads " << cell->text().toStdString();
                    }
                }
            }
            dlg->RejectEdit();
        }
    }
}

// A letter pasted decomposed (a base letter and its mark, as file names and
// PDF texts give it) is stored as the letter typed at the keyboard, by every
// way in: "MÜÜK" is one department code however it was entered, and its
// name reads as typed.
TEST_F(CellEntryTest, ALetterPastedDecomposedIsStoredAsTyped)
{
    const FieldEntryScope scope;
    ASSERT_TRUE(scope.translated());
    int n = 0;
    for (const Way &way : ways()) {
        const QString nr = QString::number(++n);
        DepartmentDlg dlg;
        showActive(dlg);
        EditField *code = openCell(dlg, col::DEPARTMENTID);
        ASSERT_NE(code, nullptr) << way.name;
        way.enter(*code, QStringLiteral("mu\u0308u\u0308k") + nr);
        EditField *nameCell = focusCell(dlg, col::NAME);
        ASSERT_NE(nameCell, nullptr) << way.name;
        way.enter(*nameCell, QStringLiteral("O\u0303unapuu ") + nr);
        boxes->answer(ScriptedDialogs::Yes);
        dlg.AcceptEdit();
        EXPECT_FALSE(dlg.gridCtrl.IsEdit()) << way.name << ": " << boxes->texts().join(u'|').toStdString();
        EXPECT_EQ(
            scalar(QStringLiteral("select NAME from DEPARTMENT where DEPARTMENTID = 'M\u00DC\u00DCK%1'").arg(nr)).toString(),
            QStringLiteral("\u00D5unapuu ") + nr)
            << way.name;
    }
    EXPECT_EQ(count(QStringLiteral("DEPARTMENT"), QStringLiteral("DEPARTMENTID glob '*\u0308*' or NAME glob '*\u0303*'")), 0);
}
