// A typist's keys typed at once, while the program reads a voucher, writes
// a row, saves, or opens a dialog, do what the same keys typed slowly do:
// each is handled in its turn by the window on top, none lost, none taken
// by the window under.

#include "typeahead.h"

#include "documents/dialogs/docfilterdlg.h"
#include "forms/perioddlg.h"
#include "journal/dialogs/entryeditdlg.h"
#include "support/writewatch.h"

#include <QSqlQuery>
#include <QDir>
#include <QRegularExpression>
#include <QKeySequence>
#include <QSqlRecord>
#include <random>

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

    // How keys come while a row is written: put in the window system's
    // queue for the window that has the keyboard then, and taken in after
    // the write or by a loop run inside it (all at once, or each key as it
    // comes); or sent to the control that has the keyboard then (to the
    // window where no control has it).
    enum class Coming { TakenAfter, TakenInside, EachTakenInside, ToTheControl };
    struct HowComing {
        const char *name;
        Coming coming;
    };
    static constexpr HowComing kComings[]{{"taken in after the write", Coming::TakenAfter},
                                          {"taken in inside the write", Coming::TakenInside},
                                          {"each taken in inside the write as it comes", Coming::EachTakenInside},
                                          {"sent to the control", Coming::ToTheControl}};

    // What the keys found inside the write.
    struct Inside {
        bool handedOver = true; // the window system held no input at its end
        int waiting = 0;        // the inputs waiting their turn then
    };

    // Makes keys come so; called inside the write.
    Inside keysCome(Coming coming, const std::vector<TypedKey> &keys)
    {
        switch (coming) {
        case Coming::TakenAfter:
            typeAtOnce(keys);
            return {};
        case Coming::TakenInside:
            typeAtOnce(keys);
            QCoreApplication::processEvents();
            break;
        case Coming::EachTakenInside:
            for (const TypedKey &k : keys) {
                typeAtOnce({k});
                QCoreApplication::processEvents();
            }
            break;
        case Coming::ToTheControl:
            for (const TypedKey &k : keys) {
                // No window has the keyboard as a question has closed: the
                // window under it, where the user types.
                QWidget *to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
                QWidget *at = to ? to : window.get();
                if (k.text.size() == 1 && k.text.at(0).isLetterOrNumber())
                    QTest::keyClick(at, k.text.at(0).toLatin1());
                else
                    QTest::keyClick(at, k.key, k.mods);
            }
            return {true, inputrules::inputsWaiting()};
        }
        return {QWindowSystemInterface::windowSystemEventsQueued() == 0, inputrules::inputsWaiting()};
    }

    // What the keys found is what they find where the program holds them.
    static void expectWaited(Coming coming, const WriteWatch &watch, const Inside &inside)
    {
        EXPECT_TRUE(watch.calledDuringTheWrite()) << "the keys did not come while the row was written";
        EXPECT_TRUE(inside.handedOver) << "the window system still held keys when the row was written";
        if (coming != Coming::TakenAfter) {
            EXPECT_GT(inside.waiting, 0) << "no key waited its turn while the row was written";
        }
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

// In a list editor ("Osakonnad", "Projektid", "Kliendid"): row A1/"Alfa"
// typed, Alt+L and Enter ("Jah" to "Kas salvestada muutused?"), and "B2",
// Tab, "Beeta" coming while the row A1 is written, in every way keys come.
// Both rows are stored as typed.
TEST_F(TypeAheadCaseTest, KeysThatComeWhileARowIsWrittenAreStoredAsTyped)
{
    const struct {
        const char *name;
        ColumnButton opener;
        const char *table;
        const char *code;
    } editors[]{{"osakonnad", ColumnButton::DepartmentList, "DEPARTMENT", "DEPARTMENTID"},
                {"projektid", ColumnButton::ProjectList, "PROJECT", "PROJECTID"},
                {"kliendid", ColumnButton::ClientList, "CLIENT", "CLIENTID"}};
    const std::vector<TypedKey> during =
        typedText(QStringLiteral("B2")) + std::vector<TypedKey>{kTab} + typedText(QStringLiteral("Beeta"));
    for (const auto &e : editors)
        for (const HowComing &c : kComings) {
            SCOPED_TRACE(std::string(e.name) + ", " + c.name);
            const QString table = QString::fromLatin1(e.table);
            const QString typedRows = QStringLiteral("%1 in ('A1', 'B2')").arg(QString::fromLatin1(e.code));
            ASSERT_TRUE(company->exec(QStringLiteral("delete from %1 where %2").arg(table, typedRows)));
            Inside inside;
            const WriteWatch watch(QStringLiteral("insert into ") + table, [&] { inside = keysCome(c.coming, during); });
            QString onTop;
            ASSERT_TRUE(
                drive({open(e.opener),
                       oneByOne(std::vector<TypedKey>{altKey('l')} + typedText(QStringLiteral("A1")) + std::vector<TypedKey>{kTab}
                                + typedText(QStringLiteral("Alfa")) + std::vector<TypedKey>{altKey('l'), kEnter}),
                       oneByOne({altKey('s'), kEnter}), look([&] { onTop = windowsOnTop(); }), leaveAll()}));
            expectWaited(c.coming, watch, inside);
            EXPECT_TRUE(onTop.startsWith(QLatin1String("1 panels, "))) << onTop.toStdString();
            EXPECT_EQ(rows(QStringLiteral("select %1, NAME from %2 where %3 order by %1")
                               .arg(QString::fromLatin1(e.code), table, typedRows)),
                      QStringLiteral("A1|Alfa B2|Beeta"));
        }
}

// In a voucher, "A1" typed into its number and Alt+S, and Alt+L, Tab, "V2"
// coming while the voucher is written, in every way keys come: the voucher
// is saved, and the keys after go to the new voucher Alt+L opens from the
// list.
TEST_F(TypeAheadCaseTest, KeysThatComeWhileAVoucherIsWrittenGoToTheNextVoucher)
{
    const std::vector<TypedKey> during = std::vector<TypedKey>{altKey('l'), kTab} + typedText(QStringLiteral("V2"));
    for (const HowComing &c : kComings) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(company->exec(QStringLiteral("update DOCHEADER set DOCNO = 'M01' where ID = 101")));
        Inside inside;
        const WriteWatch watch(QStringLiteral("update DOCHEADER"), [&] { inside = keysCome(c.coming, during); });
        QString onTop, docNo;
        ASSERT_TRUE(drive(
            {open(ColumnButton::Entry),
             oneByOne(std::vector<TypedKey>{kEnter, kTab} + typedText(QStringLiteral("A1")) + std::vector<TypedKey>{altKey('s')}),
             look([&] {
                 onTop = windowsOnTop();
                 if (auto *editor = dynamic_cast<EntryEditDlg *>(currentPanel()))
                     docNo = editor->docNoEdit.GetData().toString();
             }),
             leaveAll()}));
        expectWaited(c.coming, watch, inside);
        EXPECT_EQ(rows(QStringLiteral("select ID, DOCNO from DOCHEADER where ID = 101")), QStringLiteral("101|A1"))
            << "Alt+S did not save the voucher";
        EXPECT_EQ(onTop, QStringLiteral("2 panels, EntryEditDlg")) << "the keys after Alt+S did not open the next voucher";
        EXPECT_EQ(docNo, QStringLiteral("V2"));
        EXPECT_EQ(count(QStringLiteral("DOCHEADER"), QStringLiteral("DOCTYPE = 'I'")), 10) << "the new voucher was stored";
    }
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

// In a new voucher, "A1B2" typed into its number, a click into "Info" and
// "xyz", all at once: the click acts in its turn, after the keys before it,
// as made slowly.
TEST_F(TypeAheadCaseTest, AClickAmongWaitingKeysActsInItsTurn)
{
    QString docNo, info;
    const auto infoField = []() -> QWidget * {
        auto *editor = dynamic_cast<EntryEditDlg *>(currentPanel());
        return editor ? &editor->infoEdit : nullptr;
    };
    ASSERT_TRUE(drive({open(ColumnButton::Entry), oneByOne({altKey('l'), kTab}),
                       atOnceClicking(typedText(QStringLiteral("A1B2")), infoField, typedText(QStringLiteral("xyz"))), look([&] {
                           if (auto *editor = dynamic_cast<EntryEditDlg *>(currentPanel())) {
                               docNo = editor->docNoEdit.GetData().toString();
                               info = editor->infoEdit.GetData().toString();
                           }
                       }),
                       leaveAll()}));
    EXPECT_EQ(docNo, QStringLiteral("A1B2")) << "Dok.nr";
    EXPECT_EQ(info, QStringLiteral("xyz")) << "Info";
}

// A question closed with Enter, and at once an access key: the key acts in
// the window under the question, as typed slowly, though the window manager
// gives that window the keyboard back only after the keys are handled (Qt
// acts on an access key only in the window that has the keyboard).
TEST_F(TypeAheadCaseTest, AnAccessKeyTypedAsAQuestionClosesActsInTheWindowUnder)
{
    // A new empty row or document saved: the question; Enter closes it, and
    // Alt+S saves again.
    const std::vector<TypedKey> saveEmptyTwice{altKey('l'), altKey('s'), kEnter, altKey('s')};
    const struct {
        const char *name;
        ColumnButton opener;
        std::vector<TypedKey> keys;
        const char *onTop;
    } cases[]{
        {"osakonnad", ColumnButton::DepartmentList, saveEmptyTwice,
         "1 panels, DepartmentDlg, QMessageBox \"Lodrek\" \"Kood peab olema täidetud\""},
        {"kliendid", ColumnButton::ClientList, saveEmptyTwice,
         "1 panels, ClientDlg, QMessageBox \"Lodrek\" \"Kood peab olema täidetud\""},
        {"memoriaalorder", ColumnButton::Entry, saveEmptyTwice,
         "2 panels, EntryEditDlg, QMessageBox \"Lodrek\" \"Rea konto peab olema täidetud\""},
        {"muugiarve", ColumnButton::InvoiceReceivable, saveEmptyTwice,
         "2 panels, DocDlg, QMessageBox \"Lodrek\" \"Klient peab olema täidetud\""},
        {"voucher filter", ColumnButton::Entry,
         std::vector<TypedKey>{altKey('f'), kTab} + typedText(QStringLiteral("31.12.2026")) + std::vector<TypedKey>{kTab}
             + typedText(QStringLiteral("01.12.2026")) + std::vector<TypedKey>{kEnter, kEnter, altKey('v')},
         "1 panels, EntryListDlg, QMessageBox \"Lodrek\" \"Alguskuupäev on suurem lõppkuupäevast!\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool slow : {false, true}) {
            slowWindowManager = slow;
            QString onTop;
            ASSERT_TRUE(drive(
                {open(c.opener), slow ? atOnce(c.keys) : oneByOne(c.keys), look([&] { onTop = windowsOnTop(); }), leaveAll()}));
            EXPECT_EQ(onTop, QString::fromUtf8(c.onTop)) << (slow ? "at once" : "one by one");
        }
    }
}

} // namespace

namespace {

// A window the main page opens, and a seed of the keys typed at it.
struct KeysAt {
    const char *name;
    ColumnButton opener;
    unsigned seed;
    bool clicks = false; // clicks and the close box among the keys
};

// The keys a typist types at the program's windows: text, moves, Enter and
// Esc, and the access keys the lists and editors share (Alt+V, which leaves
// the program from the main page, and the help window's Alt+A left out).
void PrintTo(const KeysAt &c, std::ostream *out) { *out << c.name << (c.clicks ? " with clicks" : "") << " seed " << c.seed; }

// With clicks, two points low in the main window (a list's or an editor's
// rows, the main page's empty part) and the close box of a dialog.
std::vector<TypedKey> randomKeys(unsigned seed, int count, bool clicks = false)
{
    std::vector<TypedKey> pool = typedText(QStringLiteral("ax15"));
    for (const TypedKey &k : {kTab, kTab, kEnter, kEnter, kDown, kDown, kEsc})
        pool.push_back(k);
    for (const char letter : {'l', 's', 'k', 'l', 's', 'k', 'm', 'i', 'o', 'f'})
        pool.push_back(altKey(letter));
    if (clicks)
        for (const TypedKey &k : {clickAt(0.5, 0.85), clickAt(0.25, 0.92), kCloseBox, kCloseBox})
            pool.push_back(k);
    std::mt19937 random(seed);
    std::vector<TypedKey> keys;
    for (int i = 0; i < count; ++i)
        keys.push_back(pool[random() % pool.size()]);
    return keys;
}

std::string keysText(const std::vector<TypedKey> &keys)
{
    QStringList names;
    for (const TypedKey &k : keys)
        names << (k.hand == TypedKey::Hand::Click          ? QStringLiteral("click(%1,%2)").arg(k.at.x()).arg(k.at.y())
                      : k.hand == TypedKey::Hand::CloseBox ? QStringLiteral("closebox")
                                                           : QKeySequence(int(k.mods) | int(k.key)).toString());
    return names.join(u' ').toStdString();
}

// The windows on top but for the line a warning adds of the keys it
// dropped: typed at once, keys that reach a run as it works are dropped when
// it ends in a warning, which says so; typed one by one, the same keys come
// once the warning shows.
QString withoutKeysLeftUnused(QString onTop)
{
    static const QRegularExpression said(QStringLiteral("\n\nTöö ajal tehtud klahvivajutusi jäi kasutamata: \\d+\\."));
    return onTop.remove(said);
}

class KeysAtOnceAsOneByOneTest : public TypeAheadCaseTest, public ::testing::WithParamInterface<KeysAt> {
protected:
    // What the keys leave, typed at the window the main page opens: the
    // company's rows and the windows on top.
    std::pair<QString, QString> typeAt(ColumnButton opener, const std::vector<TypedKey> &keys, bool atOnceTyped)
    {
        QString onTop;
        EXPECT_TRUE(
            drive({open(opener), atOnceTyped ? atOnce(keys) : oneByOne(keys), look([&] { onTop = windowsOnTop(); }), leaveAll()}))
            << "the keys did not come to an end";
        return {company->dump(), onTop};
    }
};

// The same keys typed at once and typed one by one, the program settled
// between them, each on its own copy of the company: the same books, the
// same windows on top.
TEST_P(KeysAtOnceAsOneByOneTest, LeaveTheSameBooksAndWindows)
{
    const KeysAt &c = GetParam();
    const std::vector<TypedKey> keys = randomKeys(c.seed, 14, c.clicks);
    SCOPED_TRACE(keysText(keys));
    const auto [booksAtOnce, onTopAtOnce] = typeAt(c.opener, keys, true);
    // A fresh copy of the company, the main window opened anew on settings
    // of its own, as a test of its own has them (the settings the first
    // window stored name the company copy gone now).
    TearDown();
    ASSERT_TRUE(QDir(settingsDir.path()).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(settingsDir.path()));
    SetUp();
    const auto [booksOneByOne, onTopOneByOne] = typeAt(c.opener, keys, false);
    EXPECT_EQ(withoutKeysLeftUnused(onTopAtOnce), onTopOneByOne);
    EXPECT_TRUE(booksAtOnce == booksOneByOne) << "the books differ";
}

std::vector<KeysAt> keysAt()
{
    const struct {
        const char *name;
        ColumnButton opener;
    } windows[]{{"memoriaalorder", ColumnButton::Entry},
                {"muugiarve", ColumnButton::InvoiceReceivable},
                {"osakonnad", ColumnButton::DepartmentList},
                {"kliendid", ColumnButton::ClientList}};
    std::vector<KeysAt> all;
    for (const auto &w : windows)
        for (unsigned seed = 1; seed <= 8; ++seed)
            all.push_back({w.name, w.opener, seed});
    for (const auto &w : windows)
        for (unsigned seed = 1; seed <= 4; ++seed)
            all.push_back({w.name, w.opener, seed, true});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Seeds, KeysAtOnceAsOneByOneTest, ::testing::ValuesIn(keysAt()),
                         [](const ::testing::TestParamInfo<KeysAt> &param) {
                             return std::string(param.param.name) + (param.param.clicks ? "_clicks_" : "_")
                                 + std::to_string(param.param.seed);
                         });

} // namespace
