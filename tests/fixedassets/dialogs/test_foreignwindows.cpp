// A document window opened on a document another tool wrote (amounts past
// the cent, empty texts) and saved with one header field typed anew: the
// rows the user did not touch are stored byte for byte, and so is every
// other header column. (The save recalculated the row under the grid's
// cursor: a sales row's 37.035 became 37.04, and the total with it; the
// tax rows were built again; the voucher and the depreciation document
// wrote every row in cents; the
// trade and payment windows wrote their total again in cents, and the stock
// document a due date of its own and no reference number.)

#include "../foreignbooks.h"

#include "documents/dialogs/docdlg.h"
#include "fixedassets/dialogs/deprecdocdlg.h"
#include "journal/dialogs/accountinitdocdlg.h"
#include "journal/dialogs/entryeditdlg.h"
#include "payments/dialogs/paydocdlg.h"
#include "shell/companydata.h"
#include "stock/dialogs/iteminitdocdlg.h"
#include "ui/messages.h"

#include <QLineEdit>
#include <QTest>
#include <memory>

namespace {

// Types text into field as the user does, over what it held.
void typeOver(QLineEdit &field, const QString &text)
{
    field.setFocus();
    field.selectAll();
    QTest::keyClicks(&field, text);
}

// A window opened on the stored document id as its list opens it, the
// header field of its store's edit typed anew, saved with Salvesta.
template <class Editor, class... Args>
std::function<void(qint64)> window(void (*edit)(Editor &), Args... args)
{
    return [=](qint64 id) {
        qint64 docId = id;
        Editor dlg(docId, QString::fromLatin1(args)...);
        dlg.show();
        edit(dlg);
    };
}

template <class Editor>
void newInfo(Editor &dlg)
{
    typeOver(dlg.infoEdit, QStringLiteral("Uus selgitus"));
    dlg.Save();
}

struct Window {
    const char *store; // its document's store in kStores
    std::function<void(qint64)> editHeader;
};

// A sales invoice with a tax row as another tool stored it (its tax past
// the cent); the other documents are kStores'.
const Store kTaxedSale = tradeStore("TaxedSalesInvoice", "A", "OSTJA", "1200", true);

const Window kWindows[] = {
    {"SalesInvoice", window<DocDlg>(&newInfo<DocDlg>, "A")},
    {"TaxedSalesInvoice", window<DocDlg>(&newInfo<DocDlg>, "A")},
    {"PurchaseInvoice", window<DocDlg>(&newInfo<DocDlg>, "B")},
    {"StockDocument", window<DocDlg>(&newInfo<DocDlg>, "D")},
    {"Payment", window<PayDocDlg>(&newInfo<PayDocDlg>, "E")},
    {"AccountOpening", window<AccountInitDocDlg>(+[](AccountInitDocDlg &dlg) {
         typeOver(dlg.docDateEdit, QStringLiteral("02.01.2025"));
         dlg.SaveInitDoc();
     })},
    {"StockOpening", window<ItemInitDocDlg>(+[](ItemInitDocDlg &dlg) {
         typeOver(dlg.docDateEdit, QStringLiteral("02.01.2025"));
         dlg.Save();
     })},
    {"Voucher", window<EntryEditDlg>(&newInfo<EntryEditDlg>, "I")},
    {"Depreciation", window<DepreciationDocDlg>(+[](DepreciationDocDlg &dlg) {
         typeOver(dlg.docNoEdit, QStringLiteral("K-1"));
         dlg.Save();
     })},
};

QVariant scalarOf(const QSqlDatabase &db, const QString &select)
{
    QSqlQuery q(db);
    return q.exec(select) && q.next() ? q.value(0) : QVariant();
}

const Store &storeNamed(const char *name)
{
    if (qstrcmp(kTaxedSale.name, name) == 0)
        return kTaxedSale;
    for (const Store &s : kStores)
        if (qstrcmp(s.name, name) == 0)
            return s;
    ADD_FAILURE() << "no store " << name;
    return kStores[0];
}

class ForeignWindows : public ForeignBooks<std::tuple<size_t, Kind>> {
protected:
    void SetUp() override
    {
        ForeignBooks::SetUp();
        ASSERT_TRUE(LoadCompanyData());
        boxes = std::make_unique<ScriptedDialogs>();
    }
    void TearDown() override
    {
        boxes.reset();
        ForeignBooks::TearDown();
    }
    std::unique_ptr<ScriptedDialogs> boxes;
};

} // namespace

TEST_P(ForeignWindows, AHeaderFieldSavedKeepsEveryRowTheUserLeft)
{
    const Window &w = kWindows[std::get<0>(GetParam())];
    const Store &s = storeNamed(w.store);
    const QSqlDatabase db = companyDb();
    const qint64 id = s.write(db, foreign(std::get<1>(GetParam())));
    ASSERT_GE(id, 0);
    ASSERT_TRUE(LoadCompanyData());
    const QString headerTable = QString::fromLatin1(s.headerTable);
    const QString rowTable = QString::fromLatin1(s.rowTable);
    const QString header = QStringLiteral("ID = %1").arg(id);
    const QString rows = QString::fromLatin1(s.rowsOf).arg(id);
    const std::vector<StoredRow> rowsBefore = storedRows(db, rowTable, rows);
    const QString headerColumn = QString::fromLatin1(s.headerColumn);
    const auto headerField = [&] {
        return scalarOf(db, QStringLiteral("select %1 from %2 where %3").arg(headerColumn, headerTable, header));
    };
    const QVariant before = headerField();
    const std::vector<StoredRow> headerBefore = storedRows(db, headerTable, header);

    w.editHeader(id);
    EXPECT_NE(headerField(), before) << "not saved: " << boxes->texts().join(u'|').toStdString();
    EXPECT_EQ(differences(QStringLiteral("row"), rowsBefore, storedRows(db, rowTable, rows)), QStringList());
    EXPECT_EQ(differences(QStringLiteral("header"), headerBefore, storedRows(db, headerTable, header)),
              QStringList{QStringLiteral("header ") + headerColumn});
}

INSTANTIATE_TEST_SUITE_P(EveryWindow, ForeignWindows,
                         ::testing::Combine(::testing::Range(size_t(0), std::size(kWindows)),
                                            ::testing::Values(Kind::ThreeDecimals, Kind::Decomposed)),
                         [](const ::testing::TestParamInfo<ForeignWindows::ParamType> &param) {
                             return std::string(kWindows[std::get<0>(param.param)].store) + "_"
                                 + kindName(std::get<1>(param.param));
                         });
