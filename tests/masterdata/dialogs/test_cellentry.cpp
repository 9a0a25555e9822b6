#include "mdfixture.h"

#include "masterdata/dialogs/bankdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "ui/fieldentry.h"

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
        const QString stored =
            scalar(QStringLiteral("select NAME from DEPARTMENT where DEPARTMENTID = 'MYYK%1'").arg(nr)).toString();
        EXPECT_EQ(stored, (typed ? QStringLiteral("MüükTallinn ") : QStringLiteral("Müük Tallinn ")) + nr) << name;
        EXPECT_EQ(count(QStringLiteral("DEPARTMENT"), QStringLiteral("DEPARTMENTID glob '*[\t\n\r]*' or NAME glob '*[\t\n\r]*'")),
                  0)
            << name;
    }
}
