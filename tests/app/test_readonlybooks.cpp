// Books the user may read but not change (another user's file in a shared
// folder, a read-only disk) open to be read: the lists and editors to look
// at, the reports; every save, delete, run and task that would write is
// refused as it is asked for, before anything is typed, naming the file;
// nothing is written to the file or beside it. The tests run as root, whom
// no permission stops: the books are opened and worked in as "nobody".

#include "companies/companyfiles.h"
#include "data/sidefiles.h"
#include "documents/dialogs/docdlg.h"
#include "documents/dialogs/doclistdlg.h"
#include "fixedassets/dialogs/assetdlg.h"
#include "fixedassets/dialogs/deprecdocdlg.h"
#include "fixedassets/dialogs/depreclistdlg.h"
#include "journal/dialogs/accountinitdocdlg.h"
#include "journal/dialogs/entryeditdlg.h"
#include "journal/dialogs/journallists.h"
#include "mainpagetest.h"
#include "masterdata/dialogs/accountdlg.h"
#include "masterdata/dialogs/balancedlg.h"
#include "masterdata/dialogs/bankdlg.h"
#include "masterdata/dialogs/clientdlg.h"
#include "masterdata/dialogs/codelistdlg.h"
#include "masterdata/dialogs/itemdlg.h"
#include "masterdata/dialogs/organisationdlg.h"
#include "masterdata/dialogs/taxdlg.h"
#include "payments/dialogs/paydocdlg.h"
#include "payments/dialogs/paydoclistdlg.h"
#include "shell/companydata.h"
#include "shell/companyopen.h"
#include "stock/dialogs/iteminitdocdlg.h"
#include "stock/dialogs/iteminitlistdlg.h"
#include "support/anotheruser.h"
#include "ui/readonlybooks.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <sys/stat.h>
#include <vector>

namespace {

// The small-company template with one sales invoice, as another user's file
// in a shared folder: this user ("nobody") may read it and not change it.
class ReadOnlyBooksTest : public MainPageTest {
public:
    QPushButton *columnButtonOf(ColumnButton id) { return columnButton(id); }

protected:
    void SetUp() override
    {
        MainPageTest::SetUp();
        ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, CLIENTID, "
                                                 "ACCOUNT, TOTALSUM) values ('A', 'M-1', '2026-12-30', '2026-12-30', "
                                                 "'2026-12-31', 'OSTJA', '1200', 124)")));
        closeCompanyDb();
        ASSERT_EQ(::chmod(QFile::encodeName(company->dir()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(company->path()).constData(), 0644), 0);
        before = company->bytes();
        other.emplace();
        ASSERT_TRUE(other->isValid());
        ASSERT_TRUE(openCompanyDb(company->path()));
        ASSERT_TRUE(LoadCompanyData());
    }
    void TearDown() override
    {
        closeCompanyDb();
        other.reset();
        ASSERT_EQ(::chmod(QFile::encodeName(company->dir()).constData(), 0700), 0);
        MainPageTest::TearDown();
    }

    // Nothing beside the file, and the file as it was.
    void expectUntouched() const
    {
        EXPECT_EQ(company->bytes(), before);
        EXPECT_EQ(QDir(company->dir()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                  QStringList{QFileInfo(company->path()).fileName()});
    }

    QByteArray before;
    std::optional<anotheruser::AsAnotherUser> other;
};

QString refusal() { return readOnlyBooksText(); }

// A way to change the books, as the user asks for it.
struct Change {
    const char *what;
    std::function<void(ReadOnlyBooksTest &t)> ask;
};

template <class W, class... Args>
std::function<void(ReadOnlyBooksTest &)> click(const char *button, Args... args)
{
    return [=](ReadOnlyBooksTest &) {
        W window(args...);
        auto *b = window.template findChild<QAbstractButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    };
}

// An editor of a stored document (id) or a new one (-1), as the list opens
// it, and its button clicked.
template <class Editor>
std::function<void(ReadOnlyBooksTest &)> editorClick(const char *button, qint64 id, const char *type = nullptr)
{
    return [=](ReadOnlyBooksTest &) {
        qint64 docId = id;
        std::unique_ptr<Editor> editor;
        if constexpr (std::is_constructible_v<Editor, qint64 &, QString>)
            editor = std::make_unique<Editor>(docId, QString::fromLatin1(type));
        else
            editor = std::make_unique<Editor>(docId);
        // A window to look through, as it shows: no field takes a key, no grid a row.
        editor->show();
        for (QLineEdit *field : editor->template findChildren<QLineEdit *>())
            EXPECT_TRUE(field->isReadOnly()) << field->objectName().toStdString();
        for (GridCtrl *grid : editor->template findChildren<GridCtrl *>())
            EXPECT_TRUE(grid->IsLookOnly());
        auto *b = editor->template findChild<QAbstractButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
        EXPECT_EQ(docId, id);
    };
}

template <class List, class... Args>
std::function<void(ReadOnlyBooksTest &)> listRow(const char *button, Args... args)
{
    return [=](ReadOnlyBooksTest &) {
        List list(args...);
        EXPECT_TRUE(list.gridCtrl.IsLookOnly());
        list.gridCtrl.SetCursor(0);
        EXPECT_FALSE(list.gridCtrl.StartEdit());
        auto *b = list.template findChild<QAbstractButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        b->click();
    };
}

std::function<void(ReadOnlyBooksTest &)> columnButton(ColumnButton id)
{
    return [id](ReadOnlyBooksTest &t) {
        QPushButton *b = t.columnButtonOf(id);
        ASSERT_NE(b, nullptr);
        b->click();
    };
}

std::vector<Change> changes()
{
    const auto s = [](const char *text) { return QString::fromLatin1(text); };
    return {
        // The lists of documents: a new one, a delete.
        {"müügiarved, Lisa", click<DocListDlg>("addBtn", s("A"))},
        {"müügiarved, Kustuta", click<DocListDlg>("deleteBtn", s("A"))},
        {"kassamaksed, Lisa", click<PayDocListDlg>("addBtn", s("G"))},
        {"kanded, Lisa", click<EntryListDlg>("addBtn", s("I"))},
        {"kontode algsaldod, Lisa", click<AccountInitListDlg>("addBtn")},
        {"kontode algsaldod, genereeri", [](ReadOnlyBooksTest &) { AccountInitListDlg().GenerateInitBalances(); }},
        {"artiklite algsaldod, Lisa", click<ItemInitListDlg>("addBtn")},
        {"artiklite algsaldod, laoseisust", [](ReadOnlyBooksTest &) { ItemInitListDlg().CreateFromStock(); }},
        {"põhivara kulum, Lisa", click<DepreciationListDlg>("addBtn")},
        {"põhivara kulum, arvuta", [](ReadOnlyBooksTest &) { DepreciationListDlg().GenerateDepreciation(); }},
        // The editors, opened to look at a stored document or a new one.
        {"müügiarve, Salvesta", editorClick<DocDlg>("acceptBtn", 1, "A")},
        {"müügiarve, Lisa", editorClick<DocDlg>("addBtn", 1, "A")},
        {"müügiarve, Kustuta", editorClick<DocDlg>("deleteBtn", 1, "A")},
        {"kassamakse, Salvesta", editorClick<PayDocDlg>("acceptBtn", -1, "G")},
        {"kassamakse, arved", editorClick<PayDocDlg>("docBtn", -1, "G")},
        {"kanne, Salvesta", editorClick<EntryEditDlg>("acceptBtn", -1, "I")},
        {"kontode algsaldo, Salvesta", editorClick<AccountInitDocDlg>("acceptBtn", -1)},
        {"artiklite algsaldo, Salvesta", editorClick<ItemInitDocDlg>("acceptBtn", -1)},
        {"kulumi arvestus, Salvesta", editorClick<DepreciationDocDlg>("acceptBtn", -1)},
        {"ettevõte, Salvesta",
         [](ReadOnlyBooksTest &) {
             OrganisationDlg dlg;
             dlg.show();
             EXPECT_TRUE(dlg.payTermEdit.isReadOnly());
             dlg.acceptBtn.click();
         }},
        // The lists of look-up rows.
        {"kontoplaan, Lisa", listRow<AccountDlg>("addBtn")},
        {"kontoplaan, Kustuta", listRow<AccountDlg>("deleteBtn")},
        {"bilansiread, Lisa", listRow<BalanceDlg>("addBtn", s("B"))},
        {"kliendid, Lisa", listRow<ClientDlg>("addBtn")},
        {"artiklid, Lisa", listRow<ItemDlg>("addBtn")},
        {"osakonnad, Lisa", listRow<DepartmentDlg>("addBtn")},
        {"projektid, Lisa", listRow<ProjectDlg>("addBtn")},
        {"maksud, Lisa", listRow<TaxDlg>("addBtn")},
        {"pangakontod, Lisa", listRow<BankDlg>("addBtn")},
        {"põhivara, Lisa", listRow<FixAssetsDlg>("addBtn")},
        {"põhivara liik, Lisa", listRow<FixAssetsTypeDlg>("addBtn")},
        // The runs and tasks of the main page.
        {"kande nr", columnButton(ColumnButton::EntryNo)},
        {"artiklite andmete arvutus", columnButton(ColumnButton::ItemData)},
        {"laohindade arvutus", columnButton(ColumnButton::ItemCostRecalc)},
        {"SEPA makse", columnButton(ColumnButton::SepaPayment)},
    };
}

// A list or editor window and its buttons, each by the way it is taken on
// books open to be read alone. Every button of the window is named here.
struct ButtonsOf {
    const char *what;
    std::function<std::unique_ptr<QWidget>()> open;
    // Would write: refused as it is clicked, before any window asks.
    QStringList refused;
    // Would write what is open, and none opens: clicked, tells nothing.
    QStringList quiet;
    // Only looks, prints, helps or leaves: opens a window to look through,
    // not clicked here.
    QStringList looking;
};

template <class W, class... Args>
std::function<std::unique_ptr<QWidget>()> panel(Args... args)
{
    return [=]() -> std::unique_ptr<QWidget> { return std::make_unique<W>(args...); };
}

// An editor as its list opens it: a stored document (id) or a new one (-1).
template <class Editor>
std::function<std::unique_ptr<QWidget>()> editor(qint64 id, const char *type = nullptr)
{
    return [=]() -> std::unique_ptr<QWidget> {
        // The editor keeps a reference to the id it hands back.
        static qint64 docId;
        docId = id;
        if constexpr (std::is_constructible_v<Editor, qint64 &, QString>)
            return std::make_unique<Editor>(docId, QString::fromLatin1(type));
        else
            return std::make_unique<Editor>(docId);
    };
}

QStringList names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << QString::fromLatin1(n);
    return out;
}

std::vector<ButtonsOf> everyWindow()
{
    const auto s = [](const char *text) { return QString::fromLatin1(text); };
    const QStringList listLooks = names({"editBtn", "entryBtn", "findBtn", "filterBtn", "helpBtn", "closeBtn"});
    const QStringList initListLooks = names({"editBtn", "findBtn", "filterBtn", "helpBtn", "closeBtn"});
    const QStringList rowLists = names({"addBtn", "deleteBtn"});
    const QStringList rowListQuiet = names({"acceptBtn", "rejectBtn"});
    const QStringList rowListLooks = names({"findBtn", "reportBtn", "helpBtn", "closeBtn"});
    const QStringList editorChanges = names({"addBtn", "deleteBtn", "acceptBtn"});
    const QStringList editorLooks = names({"entryBtn", "reportBtn", "helpBtn", "rejectBtn"});
    const QStringList initEditorLooks = names({"reportBtn", "helpBtn", "rejectBtn"});
    std::vector<ButtonsOf> all;
    for (const char *type : {"A", "B", "C", "D"})
        all.push_back({type, panel<DocListDlg>(s(type)), rowLists, {}, listLooks});
    for (const char *type : {"E", "F", "G", "H"})
        all.push_back({type, panel<PayDocListDlg>(s(type)), rowLists, {}, listLooks});
    all.push_back({"kanded", panel<EntryListDlg>(s("I")), rowLists, {}, initListLooks});
    const QStringList generated = names({"generateBtn", "addBtn", "deleteBtn"});
    all.push_back({"perioodi sulgemised", panel<CEntryListDlg>(s("J")), generated, {}, initListLooks});
    all.push_back({"kontode algsaldod", panel<AccountInitListDlg>(), generated, {}, initListLooks});
    all.push_back({"artiklite algsaldod", panel<ItemInitListDlg>(), generated, {}, initListLooks});
    all.push_back({"põhivara kulum", panel<DepreciationListDlg>(), generated, {}, listLooks});
    all.push_back({"kontoplaan", panel<AccountDlg>(), rowLists, rowListQuiet, rowListLooks});
    for (const char *scheme : {"B", "P", "C"})
        all.push_back({scheme, panel<BalanceDlg>(s(scheme)), rowLists, rowListQuiet, rowListLooks});
    all.push_back({"kliendid", panel<ClientDlg>(), rowLists, rowListQuiet, rowListLooks});
    all.push_back({"artiklid", panel<ItemDlg>(), rowLists, rowListQuiet, rowListLooks});
    all.push_back({"osakonnad", panel<DepartmentDlg>(), rowLists, rowListQuiet, rowListLooks});
    all.push_back({"projektid", panel<ProjectDlg>(), rowLists, rowListQuiet, rowListLooks});
    all.push_back({"maksud", panel<TaxDlg>(), rowLists, rowListQuiet, rowListLooks});
    all.push_back({"pangakontod", panel<BankDlg>(), rowLists, rowListQuiet, rowListLooks});
    all.push_back({"põhivara", panel<FixAssetsDlg>(), rowLists, rowListQuiet, rowListLooks});
    all.push_back({"põhivara liik", panel<FixAssetsTypeDlg>(), rowLists, rowListQuiet, rowListLooks});
    all.push_back({"müügiarve", editor<DocDlg>(1, "A"), editorChanges, {}, editorLooks});
    for (const char *type : {"B", "C", "D"})
        all.push_back({type, editor<DocDlg>(-1, type), editorChanges, {}, editorLooks});
    for (const char *type : {"E", "F", "G", "H"})
        all.push_back({type, editor<PayDocDlg>(-1, type), editorChanges + names({"docBtn"}), {}, editorLooks});
    for (const char *type : {"I", "J"})
        all.push_back({type, editor<EntryEditDlg>(-1, type), editorChanges, {}, editorLooks});
    all.push_back({"kontode algsaldo", editor<AccountInitDocDlg>(-1), editorChanges, {}, initEditorLooks});
    all.push_back({"artiklite algsaldo", editor<ItemInitDocDlg>(-1), editorChanges, {}, initEditorLooks});
    all.push_back({"kulumi arvestus", editor<DepreciationDocDlg>(-1), editorChanges, {}, editorLooks});
    all.push_back({"ettevõte", panel<OrganisationDlg>(), names({"acceptBtn"}), {}, names({"helpBtn", "rejectBtn"})});
    return all;
}

// The windows that ask something (a QDialog) while it lives, each closed
// as it shows, so that a click that should have been refused does not wait
// on the user.
class AskedWindows : public QObject {
public:
    AskedWindows() { qApp->installEventFilter(this); }
    ~AskedWindows() override { qApp->removeEventFilter(this); }
    QStringList titles;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow()) {
                titles << dialog->windowTitle();
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            }
        return false;
    }
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

TEST_F(ReadOnlyBooksTest, TheBooksOpenToBeReadAndSaySoOnce)
{
    closeCompanyDb();
    boxes->clear();
    ASSERT_TRUE(OpenCompany(company->path(), QStringLiteral("Firma")));
    const QString why = QStringLiteral("Faili %1 ei saanud kirjutada: puudub õigus").arg(company->path());
    EXPECT_EQ(companyReadOnly(), why);
    EXPECT_EQ(boxes->texts(), QStringList{readOnlyNoticeText()});
    EXPECT_TRUE(readOnlyNoticeText().endsWith(why));
    EXPECT_EQ(companyTitle(), QStringLiteral("Lodrek - Firma (ainult lugemiseks)"));
    // Nothing of the program's own is stored in them at the end.
    QString error;
    EXPECT_TRUE(StoreParamsLocal(&error)) << error.toStdString();
    expectUntouched();
    CloseCompany();
}

TEST_F(ReadOnlyBooksTest, EveryChangeIsRefusedBeforeAnythingIsTypedNamingTheFile)
{
    EXPECT_TRUE(refusal().endsWith(QStringLiteral("Faili %1 ei saanud kirjutada: puudub õigus").arg(company->path())));
    for (const Change &c : changes()) {
        SCOPED_TRACE(c.what);
        boxes->clear();
        c.ask(*this);
        EXPECT_EQ(boxes->texts(), QStringList{refusal()});
        expectUntouched();
    }
}

TEST_F(ReadOnlyBooksTest, ListsAndReportsOpenToBeLookedAt)
{
    boxes->clear();
    DocListDlg invoices(QStringLiteral("A"));
    EXPECT_EQ(invoices.gridCtrl.GetCount(), 1);
    AccountDlg accounts;
    EXPECT_GT(accounts.gridCtrl.GetCount(), 0);
    bool printed = false;
    printAndInspect([&] { accounts.Print(); }, [&](ReportDlg &) { printed = true; });
    EXPECT_TRUE(printed);
    EXPECT_TRUE(boxes->texts().isEmpty()) << boxes->texts().join(u'|').toStdString();
    expectUntouched();
}

// SQLite cannot read books whose crash left a change to roll back without
// writing: those are refused with what takes no change, as before, and
// neither they nor their journal change.
TEST_F(ReadOnlyBooksTest, BooksThatCannotBeReadWithoutWritingAreRefused)
{
    closeCompanyDb();
    other.reset();
    const QDir dir(company->dir());
    const QString books = dir.filePath(QStringLiteral("books.db")), crashed = dir.filePath(QStringLiteral("crash.db"));
    ASSERT_TRUE(QFile::copy(company->path(), books));
    companytest::makeCrashedCopy(books, 500, crashed);
    const QString journal = crashed + QStringLiteral("-journal");
    ASSERT_EQ(::chmod(QFile::encodeName(crashed).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), 0644), 0);
    const QByteArray bytes = companytest::readBytes(crashed), journalBytes = companytest::readBytes(journal);
    QString failure;
    {
        anotheruser::AsAnotherUser nobody;
        ASSERT_TRUE(nobody.isValid());
        EXPECT_FALSE(openCompanyDb(crashed, &failure));
    }
    EXPECT_EQ(failure, QStringLiteral("Faili %1 ei saanud kirjutada: puudub õigus").arg(crashed));
    EXPECT_TRUE(companyReadOnly().isEmpty());
    EXPECT_EQ(companytest::readBytes(crashed), bytes);
    EXPECT_EQ(companytest::readBytes(journal), journalBytes);
    for (const QString &f : {books, crashed, journal})
        QFile::remove(f);
}

// Every button of every list and editor window is named in the table: one
// that would write is refused as it is clicked, before any window asks (the
// period closing asked for the summary account and the period first).
TEST_F(ReadOnlyBooksTest, EveryButtonOfEveryWindowThatWouldWriteIsRefusedAsItIsClicked)
{
    for (const ButtonsOf &w : everyWindow()) {
        SCOPED_TRACE(w.what);
        boxes->clear();
        std::unique_ptr<QWidget> shown = w.open();
        shown->show();
        QStringList present;
        for (QPushButton *b : shown->findChildren<QPushButton *>())
            if (!b->objectName().isEmpty() && b->isVisibleTo(shown.get()))
                present << b->objectName();
        EXPECT_EQ(sorted(present), sorted(w.refused + w.quiet + w.looking));
        for (const QString &name : w.refused + w.quiet) {
            SCOPED_TRACE(name.toStdString());
            boxes->clear();
            auto *b = shown->findChild<QPushButton *>(name);
            ASSERT_NE(b, nullptr);
            AskedWindows asked;
            b->click();
            EXPECT_EQ(boxes->texts(), w.refused.contains(name) ? QStringList{refusal()} : QStringList{});
            EXPECT_EQ(asked.titles, QStringList{});
            expectUntouched();
        }
    }
}

// The keys that save an editor (Ctrl+Enter) are refused as the button is.
TEST_F(ReadOnlyBooksTest, TheKeysThatSaveAreRefusedAsTheButtonIs)
{
    const std::vector<ButtonsOf> editors{
        {"kontode algsaldo", editor<AccountInitDocDlg>(-1), {}, {}, {}},
        {"ettevõte", panel<OrganisationDlg>(), {}, {}, {}},
    };
    for (const ButtonsOf &w : editors) {
        SCOPED_TRACE(w.what);
        std::unique_ptr<QWidget> shown = w.open();
        shown->show();
        boxes->clear();
        QTest::keyClick(shown.get(), Qt::Key_Return, Qt::ControlModifier);
        EXPECT_EQ(boxes->texts(), QStringList{refusal()});
        expectUntouched();
    }
}
