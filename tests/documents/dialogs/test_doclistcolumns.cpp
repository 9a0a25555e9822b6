// The trade document lists as the user sees them: their columns, the way a
// stored document shows in them, and the settings slots each type keeps its
// column layout and filter in.

#include "docfixture.h"
#include "doclisttest.h"

#include "documents/dialogs/doclistdlg.h"

namespace {

class DocListColumns : public DocCompanyTest {
protected:
    void TearDown() override
    {
        for (int slot : {3, 6, 9, 12})
            Params().setSlot(slot, QString());
        for (int slot : {0, 1, 2, 3})
            ParamsLocal().setSlot(slot, QString());
        DocCompanyTest::TearDown();
    }
};

const std::string kHead = "ID hidden | ENTRYNO \"Kande. nr\" 70 | DOCNO \"Dok. nr\" 70 | DOCDATE \"Dok kuup.\" 70 | "
                          "NAME \"Klient\" 300 | ACCOUNT \"Konto\" 70 | TOTALSUM \"Summa\" 70 right | ";
const std::string kInvoice = "PAYSUM \"Tasumata\" 70 right | DUEDATE \"Tähtaeg\" 70 | ";
const std::string kTail = "DEPARTMENTID \"Osakond\" 70 | PROJECTID \"Projekt\" 70";

} // namespace

TEST_F(DocListColumns, EachTypeShowsItsColumnsAndKeepsItsOwnSlots)
{
    const struct {
        const char *type;
        bool invoice;
        int layoutSlot;
        int filterSlot;
    } types[] = {{"A", true, 6, 1}, {"B", true, 3, 0}, {"C", false, 9, 2}, {"D", false, 12, 3}};
    for (const auto &t : types) {
        SCOPED_TRACE(t.type);
        const QString type = QString::fromLatin1(t.type);
        ASSERT_TRUE(company->exec(
            QStringLiteral("insert into DOCHEADER (DOCTYPE, ENTRYNO, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, ACCOUNT, "
                           "TOTALSUM, PAYSUM, DEPARTMENTID, PROJECTID) values ('%1', 7, 'N-1', '2015-03-01', '2015-03-01', "
                           "'2015-03-15', 'OSTJA', '1200', 1234.5, 0, 'YLD', 'P1')")
                .arg(type)));
        // Paid in full by a payment row: what is left is the rule's, not PAYSUM.
        if (t.invoice) {
            ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCROW (DOCID, ROWTYPE, IDOCID, SUM) "
                                                     "select 999, 'R', max(ID), 1234.5 from DOCHEADER")));
        }
        DocListDlg list(type);
        EXPECT_EQ(shownColumns(list.gridCtrl), kHead + (t.invoice ? kInvoice : "") + kTail);
        ASSERT_EQ(list.gridCtrl.GetCount(), 1);
        // An unpaid amount of 0 shows blank.
        EXPECT_EQ(shownCells(list.gridCtrl, 0),
                  std::string("7 | N-1 | 01.03.2015 | Ostja AS | 1200 | 1234,50 | ") + (t.invoice ? " | 15.03.2015 | " : "")
                      + "YLD | P1");
        expectSettingsKept(list, type, t.layoutSlot, t.filterSlot);
    }
    // Each type wrote its own slots and no payment document list's.
    EXPECT_TRUE(Params().slot(15).isEmpty());
    EXPECT_TRUE(ParamsLocal().slot(4).isEmpty());
}
