// A typist's keys typed at once, while the program reads a voucher, writes
// a row, saves, or opens a dialog, do what the same keys typed slowly do:
// each is handled in its turn by the window on top, none lost, none taken
// by the window under.

#include "typeahead.h"

#include "documents/dialogs/docfilterdlg.h"
#include "forms/perioddlg.h"
#include "journal/dialogs/entryeditdlg.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

class TypeAheadCaseTest : public TypeAheadTest {
protected:
    void SetUp() override
    {
        TypeAheadTest::SetUp();
        // Vouchers to open, each with its entry number and two rows.
        for (int i = 1; i <= 10; ++i) {
            ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (ID, DOCTYPE, DOCNO, DOCDATE, TRDATE, ENTRYNO) "
                                                     "values (%1, 'I', 'M%2', '2026-12-%2', '2026-12-%2', %3)")
                                          .arg(100 + i)
                                          .arg(i, 2, 10, QLatin1Char('0'))
                                          .arg(1000 + i)));
            ASSERT_TRUE(company->exec(QStringLiteral("insert into ENTRIES (DOCID, DOCTYPE, TRDATE, ACCOUNT, DSUM, CSUM, ENTRYNO) "
                                                     "values (%1, 'I', '2026-12-%2', '1010', 5, NULL, %3), "
                                                     "(%1, 'I', '2026-12-%2', '3000', NULL, 5, %3)")
                                          .arg(100 + i)
                                          .arg(i, 2, 10, QLatin1Char('0'))
                                          .arg(1000 + i)));
        }
    }

    QString rows(const QString &sql) const
    {
        QStringList out;
        QSqlQuery q(companyDb());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            out << values.join(u'|');
        }
        return out.join(u' ');
    }

    QString entryNumbers() const
    {
        return rows(QStringLiteral("select ID, ENTRYNO from DOCHEADER where DOCTYPE = 'I' order by ID")) + QStringLiteral(" / ")
            + rows(QStringLiteral("select DOCID, ENTRYNO from ENTRIES where DOCTYPE = 'I' order by DOCID, ID"));
    }
};

// The voucher the list opens with Enter is read in a run: the Tab and the
// text typed meanwhile go to the field after the entry number, which stays,
// and Alt+S stores it so.
TEST_F(TypeAheadCaseTest, KeysTypedWhileAVoucherOpensKeepItsEntryNumber)
{
    const QString numbers = entryNumbers();
    QString onTop, entryNo, docNo;
    ASSERT_TRUE(
        drive({open(ColumnButton::Entry),
               atOnce(std::vector<TypedKey>{kDown, kDown, kDown, kDown, kDown, kEnter, kTab} + typedText(QStringLiteral("X9"))),
               look([&] {
                   onTop = windowsOnTop();
                   if (auto *editor = dynamic_cast<EntryEditDlg *>(currentPanel())) {
                       entryNo = editor->entryNoEdit.GetData().toString();
                       docNo = editor->docNoEdit.GetData().toString();
                   }
               }),
               atOnce({altKey('s')}), leaveAll()}));
    EXPECT_EQ(onTop, QStringLiteral("2 panels, EntryEditDlg"));
    EXPECT_EQ(entryNo, QStringLiteral("1006")) << "the entry number took keys typed while the voucher was read";
    EXPECT_EQ(docNo, QStringLiteral("X9")) << "the keys typed while the voucher was read went elsewhere or nowhere";
    EXPECT_EQ(entryNumbers(), numbers);
    EXPECT_EQ(rows(QStringLiteral("select ID, DOCNO from DOCHEADER where DOCNO = 'X9'")), QStringLiteral("106|X9"))
        << "Alt+S did not store what was typed";
}

// "Osakonnad", twenty rows typed at once as a typist types them: Alt+L for
// a new row (Enter answers "Jah" to "Kas salvestada muutused?" for the row
// before, written in a run), the code, Tab, the name; Alt+S and Enter store
// the last. Every row is stored as typed.
TEST_F(TypeAheadCaseTest, TwentyRowsTypedAtOnceAreStoredAsTyped)
{
    std::vector<TypedKey> keys;
    QStringList expected;
    for (int i = 1; i <= 20; ++i) {
        const QString code = QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString name = QStringLiteral("Nimi %1").arg(i, 2, 10, QLatin1Char('0'));
        keys = keys + std::vector<TypedKey>{altKey('l')};
        if (i > 1)
            keys = keys + std::vector<TypedKey>{kEnter};
        keys = keys + typedText(code) + std::vector<TypedKey>{kTab} + typedText(name);
        expected << code + u'|' + name;
    }
    keys = keys + std::vector<TypedKey>{altKey('s'), kEnter};
    QString onTop;
    ASSERT_TRUE(drive({open(ColumnButton::DepartmentList), atOnce(keys), look([&] { onTop = windowsOnTop(); }), leaveAll()}));
    EXPECT_EQ(onTop, QStringLiteral("1 panels, DepartmentDlg"));
    EXPECT_EQ(
        rows(QStringLiteral("select DEPARTMENTID, NAME from DEPARTMENT where DEPARTMENTID like 'T%' order by DEPARTMENTID")),
        expected.join(u' '));
}

// In a voucher, Alt+S and at once Alt+L, Tab, "V2": the voucher is saved
// (in a run, and the list's row read again in another), and the keys after
// go to the new voucher Alt+L opens from the list, not to the list.
TEST_F(TypeAheadCaseTest, KeysTypedWhileAVoucherIsSavedGoToTheNextVoucher)
{
    QString onTop, docNo;
    ASSERT_TRUE(drive({open(ColumnButton::Entry), oneByOne(std::vector<TypedKey>{kEnter, kTab} + typedText(QStringLiteral("A1"))),
                       atOnce(std::vector<TypedKey>{altKey('s'), altKey('l'), kTab} + typedText(QStringLiteral("V2"))), look([&] {
                           onTop = windowsOnTop();
                           if (auto *editor = dynamic_cast<EntryEditDlg *>(currentPanel()))
                               docNo = editor->docNoEdit.GetData().toString();
                       }),
                       leaveAll()}));
    EXPECT_EQ(rows(QStringLiteral("select ID, DOCNO from DOCHEADER where ID = 101")), QStringLiteral("101|A1"))
        << "Alt+S did not save the voucher";
    EXPECT_EQ(onTop, QStringLiteral("2 panels, EntryEditDlg")) << "the keys after Alt+S did not open the next voucher";
    EXPECT_EQ(docNo, QStringLiteral("V2"));
    EXPECT_EQ(count(QStringLiteral("DOCHEADER"), QStringLiteral("DOCTYPE = 'I'")), 10) << "the new voucher was stored";
}

// In a document list Alt+F, Tab and two dates typed at once: the filter
// window that Alt+F opens takes them all, though the keys came before the
// window manager gave it the keyboard. Both kinds of filter window.
TEST_F(TypeAheadCaseTest, KeysTypedBeforeADialogHasTheKeyboardGoToIt)
{
    const struct {
        ColumnButton list;
        const char *onTop;
    } cases[]{{ColumnButton::Entry, "1 panels, EntryListDlg, PeriodFilterDlg"},
              {ColumnButton::InvoiceReceivable, "1 panels, DocListDlg, DocFilterDlg"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.onTop);
        QString onTop;
        QVariant from, to;
        const auto read = [&](auto *filter) {
            if (!filter)
                return false;
            from = filter->dateFromEdit.GetData();
            to = filter->dateToEdit.GetData();
            return true;
        };
        ASSERT_TRUE(drive({open(c.list),
                           atOnce(std::vector<TypedKey>{altKey('f'), kTab} + typedText(QStringLiteral("01.12.2026"))
                                  + std::vector<TypedKey>{kTab} + typedText(QStringLiteral("31.12.2026"))),
                           look([&] {
                               onTop = windowsOnTop();
                               QWidget *modal = QApplication::activeModalWidget();
                               read(qobject_cast<PeriodFilterDlg *>(modal)) || read(qobject_cast<DocFilterDlg *>(modal));
                           }),
                           leaveAll()}));
        EXPECT_TRUE(onTop.startsWith(QLatin1String(c.onTop))) << onTop.toStdString();
        EXPECT_EQ(from.toDate().toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("01.12.2026")) << "Alates";
        EXPECT_EQ(to.toDate().toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("31.12.2026")) << "Kuni";
    }
}

} // namespace
