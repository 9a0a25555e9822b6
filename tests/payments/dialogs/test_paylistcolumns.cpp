// The payment document lists as the user sees them: their columns, the way a
// stored document shows in them, and the settings slots each type keeps its
// column layout and filter in.

#include "payfixture.h"

#include "documents/dialogs/doclisttest.h"

#include "payments/dialogs/paydoclistdlg.h"

namespace {

class PayListColumns : public PayCompanyTest {
protected:
    void TearDown() override
    {
        for (int slot : {15, 17, 19, 21})
            Params().setSlot(slot, QString());
        PayCompanyTest::TearDown();
    }
};

} // namespace

TEST_F(PayListColumns, EachTypeShowsItsColumnsAndKeepsItsOwnSlots)
{
    const struct {
        const char *type;
        int tickWidth;
        int layoutSlot;
        int filterSlot;
    } types[] = {{"E", 70, 15, 4}, {"F", 0, 17, 5}, {"G", 0, 19, 6}, {"H", 0, 21, 7}};
    for (const auto &t : types) {
        SCOPED_TRACE(t.type);
        const QString type = QString::fromLatin1(t.type);
        ASSERT_TRUE(company->exec(
            QStringLiteral("insert into DOCHEADER (DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, CLIENTID, ACCOUNT, TOTALSUM, "
                           "PAYMENTSTATE, DEPARTMENTID) values ('%1', 7, 'P-1', '2015-03-01', '2015-03-01', 'OSTJA', '1010', "
                           "1234.5, '1', 'YLD')")
                .arg(type)));
        PayDocListDlg list(type);
        EXPECT_EQ(shownColumns(list.gridCtrl),
                  "ID hidden | ENTRYNO \"Kande nr\" 70 | DOCNO \"Dok. nr\" 70 | DOCDATE \"Dok kuup.\" 70 | NAME \"Klient\" 300 | "
                  "ACCOUNT \"Konto\" 70 | TOTALSUM \"Summa\" 70 right | PAYMENTSTATE \"Tasuda\" "
                      + std::to_string(t.tickWidth) + " tick");
        ASSERT_EQ(list.gridCtrl.GetCount(), 1);
        EXPECT_EQ(shownCells(list.gridCtrl, 0), "7 | P-1 | 01.03.2015 | Ostja AS | 1010 | 1234,50 | 1");
        expectSettingsKept(list, type, t.layoutSlot, t.filterSlot);
    }
    // Each type wrote its own slots and no trade document list's.
    EXPECT_TRUE(Params().slot(6).isEmpty());
    EXPECT_TRUE(ParamsLocal().slot(1).isEmpty());
}
