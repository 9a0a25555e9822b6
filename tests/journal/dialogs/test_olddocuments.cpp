// A voucher and a payment written before the lists and the chart changed
// under them: a department or a project deleted from its list, the bank
// account made a sum account. Each old document saves again as it was, and
// with its number or text changed, through its store and through its
// editor; a new row with the code that is gone is still refused.

#include "journalfixture.h"

#include "journal/dialogs/entryeditdlg.h"
#include "payments/dialogs/paydocdlg.h"
#include "payments/paymentstore.h"
#include "ui/lookups.h"
#include "ui/messages.h"

namespace {

const QString kNotInList = QStringLiteral("Sisestatud vigane väärtus!");

// What changed under the documents, and what a new row with the code that
// is gone is refused with on a voucher and on a payment.
struct ListChange {
    const char *name; // as the test list names the case
    const char *sql;
    JournalRow newVoucherRow;
    PayRow newPaymentRow;
    QString voucherRefusal;
    QString paymentRefusal;
};

// Named in a failure's report by its case.
void PrintTo(const ListChange &c, std::ostream *os) { *os << c.name; }

PayRow payRow(double sum, const char *account, const char *dept, const char *project)
{
    PayRow r;
    r.SUM = sum;
    r.ACCOUNT = QString::fromLatin1(account);
    if (dept)
        r.DEPARTMENTID = QString::fromLatin1(dept);
    if (project)
        r.PROJECTID = QString::fromLatin1(project);
    return r;
}

const ListChange kChanges[] = {
    {"DepartmentDeleted", "delete from DEPARTMENT where DEPARTMENTID = 'MYYK'",
     JournalCompanyTest::row("5100", 5.0, {}, nullptr, "MYYK", "P001"), payRow(5, "5100", "MYYK", "P001"),
     QStringLiteral("Kontol peab olema Osakond: 5100"), kNotInList},
    {"ProjectDeleted", "delete from PROJECT where PROJECTID = 'P001'",
     JournalCompanyTest::row("5100", 5.0, {}, nullptr, "MYYK", "P001"), payRow(5, "5100", "MYYK", "P001"),
     QStringLiteral("Kontol peab olema Projekt: 5100"), kNotInList},
    {"BankAccountMadeASumAccount",
     "update ACCOUNTS set ROWTYPE = 'S', BALANCEROW = NULL, PROFITROW = NULL, CASHFLOWD = NULL, CASHFLOWC = NULL "
     "where ACCOUNT = '1010'",
     JournalCompanyTest::row("1010", 5.0, {}), payRow(5, "1010", nullptr, nullptr), kNotInList, kNotInList},
};

// What the user does to the old document before saving it.
struct Edit {
    const char *name;
    const char *docNo; // nullptr: as stored
    const char *info;
};
const Edit kEdits[] = {
    {"unchanged", nullptr, nullptr},
    {"another number", "M-2", nullptr},
    {"another text", nullptr, "Parandatud selgitus"},
};

// Opens the stored document id in its editor, makes the edit and saves.
template <class Editor>
void editAndSave(qint64 &id, const char *docType, const Edit &e)
{
    Editor dlg(id, QString::fromLatin1(docType));
    if (e.docNo)
        dlg.docNoEdit.SetData(QString::fromUtf8(e.docNo));
    if (e.info)
        dlg.infoEdit.SetData(QString::fromUtf8(e.info));
    dlg.Save();
}

class OldDocuments : public JournalCompanyTest, public ::testing::WithParamInterface<ListChange> {
protected:
    void SetUp() override
    {
        JournalCompanyTest::SetUp();
        ASSERT_TRUE(company->exec(
            QStringLiteral("update ACCOUNTS set DEPARTMENTCHECK = '1', PROJECTCHECK = '1' where ACCOUNT = '5100'")));
        // A rent voucher and a rent payment on the bank account, both with
        // the department and the project the rent account asks for.
        voucherId = saveVoucher(QDate(2025, 3, 31), {row("5100", 100.0, {}, nullptr, "MYYK", "P001"), row("1010", {}, 100.0)},
                                QStringLiteral("M-1"));
        PaymentStore payments(companyDb());
        PaymentDocument pay = payments.create(QStringLiteral("E"), QDate(2025, 3, 31));
        pay.header.DOCNO = QStringLiteral("M-1");
        pay.header.CLIENTID = QStringLiteral("TARNIJA");
        pay.header.ACCOUNT = QStringLiteral("1010");
        pay.header.DEPARTMENTID = QStringLiteral("MYYK");
        pay.header.PROJECTID = QStringLiteral("P001");
        pay.rows.push_back(payRow(250, "5100", "MYYK", "P001"));
        QString error;
        ASSERT_TRUE(payments.save(pay, &error)) << error.toStdString();
        paymentId = pay.id;
        ASSERT_GT(voucherId, 0);

        ASSERT_TRUE(company->exec(QString::fromUtf8(GetParam().sql)));
        // As the program holds them after the company is opened again.
        ASSERT_TRUE(refillLookups(companyDb(), &error)) << error.toStdString();
    }

    // The stored header's number, text and codes, then its entry lines.
    QStringList stored(qint64 id) const
    {
        sql::Query q(companyDb());
        const sql::FirstRow header =
            q.firstRow(sql::Select({col::DOCNO, col::INFO, col::ACCOUNT, col::DEPARTMENTID, col::PROJECTID})
                           .from(col::DOCHEADER)
                           .where(col::ID == id));
        EXPECT_TRUE(header.hasRow()) << q.error().toStdString();
        QStringList out;
        for (int i = 0; i < 5; ++i)
            out << q.value(i).toString();
        return out + entryLines(id);
    }
    // What an edit leaves stored: the number and the text as edited, the rest as it was.
    static QStringList edited(QStringList before, const Edit &e)
    {
        if (e.docNo)
            before[0] = QString::fromUtf8(e.docNo);
        if (e.info)
            before[1] = QString::fromUtf8(e.info);
        return before;
    }

    qint64 voucherId = -1;
    qint64 paymentId = -1;
};

TEST_P(OldDocuments, SaveAgainThroughTheirStores)
{
    for (const Edit &e : kEdits) {
        SCOPED_TRACE(e.name);
        const QStringList voucherBefore = stored(voucherId);
        JournalStore vouchers(companyDb());
        JournalDocument voucher = vouchers.load(voucherId).value_or(JournalDocument());
        ASSERT_EQ(voucher.id, voucherId);
        if (e.docNo)
            voucher.DOCNO = QString::fromUtf8(e.docNo);
        if (e.info)
            voucher.INFO = QString::fromUtf8(e.info);
        const std::optional<store::Refusal> refused = vouchers.check(voucher);
        EXPECT_FALSE(refused.has_value()) << refused->message.toStdString();
        QString error;
        EXPECT_TRUE(vouchers.save(voucher, &error)) << error.toStdString();
        EXPECT_EQ(stored(voucherId), edited(voucherBefore, e));

        const QStringList paymentBefore = stored(paymentId);
        PaymentStore payments(companyDb());
        PaymentDocument payment = payments.load(paymentId).value_or(PaymentDocument());
        ASSERT_EQ(payment.id, paymentId);
        if (e.docNo)
            payment.header.DOCNO = QString::fromUtf8(e.docNo);
        if (e.info)
            payment.header.INFO = QString::fromUtf8(e.info);
        const std::optional<store::Refusal> failed = payments.check(payment);
        EXPECT_FALSE(failed.has_value()) << failed->message.toStdString();
        EXPECT_TRUE(payments.save(payment, &error)) << error.toStdString();
        EXPECT_EQ(stored(paymentId), edited(paymentBefore, e));
    }
}

TEST_P(OldDocuments, ANewRowWithTheCodeThatIsGoneIsRefusedByTheStores)
{
    const ListChange &c = GetParam();
    const QByteArray before = company->bytes();
    QString error;

    JournalStore vouchers(companyDb());
    JournalDocument voucher = vouchers.load(voucherId).value_or(JournalDocument());
    voucher.rows.push_back(c.newVoucherRow);
    voucher.rows.push_back(row("3000", {}, 5.0));
    const std::optional<store::Refusal> refused = vouchers.check(voucher);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->message, c.voucherRefusal);
    EXPECT_EQ(refused->row, 2);
    EXPECT_FALSE(vouchers.save(voucher, &error));
    EXPECT_EQ(error, c.voucherRefusal);

    PaymentStore payments(companyDb());
    PaymentDocument payment = payments.load(paymentId).value_or(PaymentDocument());
    payment.rows.push_back(c.newPaymentRow);
    const std::optional<store::Refusal> failed = payments.check(payment);
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->message, c.paymentRefusal);
    EXPECT_EQ(failed->row, 1);
    EXPECT_FALSE(payments.save(payment, &error));
    EXPECT_EQ(error, c.paymentRefusal);

    EXPECT_TRUE(company->bytes() == before);
}

TEST_P(OldDocuments, SaveAgainThroughTheirEditors)
{
    for (const Edit &e : kEdits) {
        SCOPED_TRACE(e.name);
        const struct {
            qint64 docId;
            const char *docType;
            void (*open)(qint64 &, const char *, const Edit &);
        } editors[] = {{voucherId, "I", &editAndSave<EntryEditDlg>}, {paymentId, "E", &editAndSave<PayDocDlg>}};
        for (const auto &[docId, docType, open] : editors) {
            ScriptedDialogs dialogs;
            const QStringList before = stored(docId);
            qint64 id = docId;
            open(id, docType, e);
            EXPECT_EQ(dialogs.count(), 0) << dialogs.lastText().toStdString();
            EXPECT_EQ(id, docId);
            EXPECT_EQ(stored(docId), edited(before, e));
        }
    }
}

TEST_P(OldDocuments, ANewRowWithTheCodeThatIsGoneIsRefusedByTheEditors)
{
    const ListChange &c = GetParam();
    const QByteArray before = company->bytes();
    ScriptedDialogs dialogs;
    const auto typeRow = [](GridCtrl &grid, int r, std::initializer_list<std::pair<const SqlId &, QVariant>> cells) {
        for (const auto &[column, v] : cells)
            grid.Set(r, column.toString(), v);
    };

    qint64 id = voucherId;
    {
        EntryEditDlg dlg(id, QStringLiteral("I"));
        dlg.AddRow();
        typeRow(dlg.rowGrid, 2,
                {{col::ACCOUNT, c.newVoucherRow.ACCOUNT},
                 {col::DSUM, c.newVoucherRow.DSUM},
                 {col::DEPARTMENTID, c.newVoucherRow.DEPARTMENTID},
                 {col::PROJECTID, c.newVoucherRow.PROJECTID}});
        dlg.AddRow();
        typeRow(dlg.rowGrid, 3, {{col::ACCOUNT, QStringLiteral("3000")}, {col::CSUM, 5.0}});
        dlg.rowGrid.EndEdit(true);
        dlg.RowChanged();
        dlg.Save();
        EXPECT_EQ(dialogs.lastText(), c.voucherRefusal);
        EXPECT_EQ(dlg.rowGrid.GetCursor(), 2);
    }
    EXPECT_EQ(id, voucherId);

    dialogs.clear();
    id = paymentId;
    {
        PayDocDlg dlg(id, QStringLiteral("E"));
        dlg.AddRow();
        typeRow(dlg.rowGrid, 1,
                {{col::SUM, c.newPaymentRow.SUM},
                 {col::ACCOUNT, c.newPaymentRow.ACCOUNT},
                 {col::DEPARTMENTID, c.newPaymentRow.DEPARTMENTID},
                 {col::PROJECTID, c.newPaymentRow.PROJECTID}});
        dlg.rowGrid.EndEdit(true);
        dlg.RowChanged();
        dlg.Save();
        EXPECT_EQ(dialogs.lastText(), c.paymentRefusal);
        EXPECT_EQ(dlg.rowGrid.GetCursor(), 1);
    }
    EXPECT_EQ(id, paymentId);
    EXPECT_TRUE(company->bytes() == before);
}

INSTANTIATE_TEST_SUITE_P(ListsAndChart, OldDocuments, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ListChange> &change) { return std::string(change.param.name); });

} // namespace
