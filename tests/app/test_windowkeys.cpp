// Every window at the keyboard: Alt and a letter press the button the window
// gives that letter, each underlined letter is the key of its control, and F1
// and "&Abi" open the window's own help topic, which stays shown in the help
// window.

#include "../masterdata/dialogs/mdfixture.h"
#include "app/application.h"
#include "documents/dialogs/docdlg.h"
#include "documents/dialogs/docfilterdlg.h"
#include "documents/dialogs/doclistdlg.h"
#include "data/entries.h"
#include "forms/enddatedlg.h"
#include "forms/entriesdlg.h"
#include "forms/perioddlg.h"
#include "forms/smalldialogs.h"
#include "exports/dialogs/sepaexport.h"
#include "exports/dialogs/taxreport.h"
#include "fixedassets/dialogs/assetdlg.h"
#include "fixedassets/dialogs/deprecdocdlg.h"
#include "fixedassets/dialogs/depreclistdlg.h"
#include "help/helptopics.h"
#include "journal/dialogs/accountinitdocdlg.h"
#include "journal/dialogs/entryeditdlg.h"
#include "journal/dialogs/entrynodlg.h"
#include "journal/dialogs/journallists.h"
#include "ledgers/dialogs/clientledgerpanel.h"
#include "ledgers/dialogs/fixassetspanel.h"
#include "ledgers/dialogs/itemstatuspanel.h"
#include "ledgers/dialogs/itemturnoverpanel.h"
#include "ledgers/dialogs/ledgerpanels.h"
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
#include "payments/dialogs/paymentlistdlg.h"
#include "reports/dialogs/statementpanels.h"
#include "shell/helpwindow.h"
#include "shell/columnbuttons.h"
#include "shell/companyopen.h"
#include "shell/mainpage.h"
#include "shell/importdbdlg.h"
#include "shell/orgselect.h"
#include "shell/restoredlg.h"
#include "shell/templatesdlg.h"
#include "stock/dialogs/iteminitdocdlg.h"
#include "stock/dialogs/iteminitlistdlg.h"
#include "ui/help.h"
#include "ui/panel.h"
#include "ui/placement.h"
#include "ui/reportdlg.h"
#include "ui/uitest.h"
#include "windowarea.h"
#include "shell/columnbuttons_fortests.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QShortcutEvent>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

namespace {

class WindowKeysTest : public MasterDataTest {
protected:
    // The company open and the column buttons working, as in the program.
    void SetUp() override
    {
        MasterDataTest::SetUp();
        ASSERT_TRUE(OpenCompany(company->path(), QStringLiteral("Näidis")));
        registerColumnButtons();
    }
    void TearDown() override
    {
        clearColumnHandlers();
        CloseCompany();
        setHelpHandler({});
        Params().setSlot(kHelpWindowParamsSlot, QString());
        MasterDataTest::TearDown();
    }
};

struct Window {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
    const char *topic; // the title of the topic its help opens
    bool f1;           // false: the help opens from "&Abi" alone
};

template <class W, class... Args>
std::function<std::unique_ptr<QWidget>()> make(Args... args)
{
    return [args...] { return std::make_unique<W>(args...); };
}

// Every window of the program with a help button or F1 (each opens a new
// document where it edits one).
std::vector<Window> helpWindows(qint64 &docId)
{
    const auto doc = [&docId](const char *type) {
        return [&docId, type] { return std::make_unique<DocDlg>(docId, QString::fromLatin1(type)); };
    };
    const auto payDoc = [&docId](const char *type) {
        return [&docId, type] { return std::make_unique<PayDocDlg>(docId, QString::fromLatin1(type)); };
    };
    const auto entry = [&docId](const char *type) {
        return [&docId, type] { return std::make_unique<EntryEditDlg>(docId, QString::fromLatin1(type)); };
    };
    const auto s = [](const char *text) { return QString::fromLatin1(text); };
    return {
        {"kontoplaan", make<AccountDlg>(), "Kontoplaan", true},
        {"bilansi read", make<BalanceDlg>(s("B")), "Bilansiread", true},
        {"kasumiaruande read", make<BalanceDlg>(s("P")), "Kasumiaruande read", true},
        {"rahavoo read", make<BalanceDlg>(s("C")), "Rahavoogude aruande read", true},
        {"artiklid", make<ItemDlg>(), "Artiklid", true},
        {"kliendid", make<ClientDlg>(), "Kliendid", true},
        {"osakonnad", make<DepartmentDlg>(), "Osakonnad", true},
        {"projektid", make<ProjectDlg>(), "Projektid", true},
        {"põhivara", make<FixAssetsDlg>(), "Põhivara", true},
        {"põhivara liigid", make<FixAssetsTypeDlg>(), "Põhivara liik", true},
        {"maksud", make<TaxDlg>(), "Maksud", true},
        {"pangakontod", make<BankDlg>(), "Pangakontod", true},
        {"ettevõte", make<OrganisationDlg>(), "Ettevõte", true},
        {"müügiarved", make<DocListDlg>(s("A")), "Dokumentide nimekiri", true},
        {"ostuarved", make<DocListDlg>(s("B")), "Dokumentide nimekiri", true},
        {"lao sissetulekud", make<DocListDlg>(s("C")), "Dokumentide nimekiri", true},
        {"lao väljaminekud", make<DocListDlg>(s("D")), "Dokumentide nimekiri", true},
        {"maksekorraldused", make<PayDocListDlg>(s("E")), "Dokumentide nimekiri", true},
        {"laekumised", make<PayDocListDlg>(s("F")), "Dokumentide nimekiri", true},
        {"kassa väljaminekud", make<PayDocListDlg>(s("G")), "Dokumentide nimekiri", true},
        {"kassa sissetulekud", make<PayDocListDlg>(s("H")), "Dokumentide nimekiri", true},
        {"kanded", make<EntryListDlg>(s("I")), "Memoriaalorder", true},
        {"sulgemiskanded", make<CEntryListDlg>(s("J")), "Perioodi sulgemine", true},
        {"kontode algsaldod", make<AccountInitListDlg>(), "Kontode algsaldod", true},
        {"artiklite algsaldod", make<ItemInitListDlg>(), "Artiklite algsaldod", true},
        {"kulumi arvestused", make<DepreciationListDlg>(), "Põhivara kulum", true},
        {"müügiarve", doc("A"), "Ostu- ja müügidokumendid", true},
        {"ostuarve", doc("B"), "Ostu- ja müügidokumendid", true},
        {"lao sissetulek", doc("C"), "Ostu- ja müügidokumendid", true},
        {"lao väljaminek", doc("D"), "Ostu- ja müügidokumendid", true},
        {"maksekorraldus", payDoc("E"), "Maksedokumendid", true},
        {"laekumine", payDoc("F"), "Maksedokumendid", true},
        {"kassa väljaminek", payDoc("G"), "Maksedokumendid", true},
        {"kassa sissetulek", payDoc("H"), "Maksedokumendid", true},
        {"kanne", entry("I"), "Memoriaalorder", true},
        {"sulgemiskanne", entry("J"), "Perioodi sulgemine", true},
        {"kontode algsaldo", [&docId] { return std::make_unique<AccountInitDocDlg>(docId); }, "Kontode algsaldod", true},
        {"artiklite algsaldo", [&docId] { return std::make_unique<ItemInitDocDlg>(docId); }, "Artiklite algsaldod", true},
        {"kulumi arvestus", [&docId] { return std::make_unique<DepreciationDocDlg>(docId); }, "Põhivara kulum", true},
        {"kandenumbrid", make<EntryNoDlg>(), "Kandenumber", true},
        {"käibeandmik", make<TBalanceReport>(), "Käibeandmik", false},
        {"bilanss", make<BalanceReport>(), "Bilanss", false},
        {"kasumiaruanne", make<ProfitReport>(), "Kasumiaruanne", false},
        {"rahavood", make<CashFlowReport>(), "Rahavoogude aruanne", false},
        {"päevaraamat", make<DayBookReport>(), "Päevaraamat", false},
        {"müügireskontro", make<ClientLedgerReport>(s("A")), "Arvete reskontro", false},
        {"ostureskontro", make<ClientLedgerReport>(s("B")), "Arvete reskontro", false},
        {"kassaraamat", make<CashBookReport>(), "Kassaraamat", false},
        {"pearaamat", make<LedgerReport>(), "Pearaamat", false},
        {"laoseis", make<ItemStatusReport>(), "Laoseis", false},
        {"lao käive", make<ItemTurnoverReport>(), "Lao käive", false},
        {"põhivara seis", make<FixAssetsReport>(), "Põhivara seis", false},
        {"käibedeklaratsioon", make<TaxReport>(), "Maksude aruanne", false},
        {"aruanne",
         [] {
             auto report = std::make_unique<ReportDlg>();
             report->Setup();
             return report;
         },
         "Aruanne", true},
        {"avaleht", make<MainPage>(), "Sisukord", true},
        // The modal windows at their own size.
        {"ettevõtte valik", make<OrgSelectDlg>(), "Vali ettevõte", true},
        {"SEPA maksepäev", make<SepaPayDateDlg>(), "SEPA makse", true},
    };
}

// The windows without help of their own.
std::vector<Window> otherWindows(const Entries &entries)
{
    return {
        {"kirjed", [&entries] { return std::make_unique<EntriesDlg>(entries, true); }, nullptr, false},
        {"kirjed enne salvestamist", [&entries] { return std::make_unique<EntriesDlg>(entries, false); }, nullptr, false},
        {"arvete tasumine", make<PaymentListDlg>(QStringLiteral("TARNIJA"), QStringLiteral("G"), QString(), false), nullptr,
         false},
        {"pangakonto valik", make<BankSelectDlg>(), nullptr, false},
        {"raporti valik", make<ReportListDlg>(QStringLiteral("Raport")), nullptr, false},
        {"maketi valik", make<OrgTemplateSelectDlg>(), nullptr, false},
        {"periood", make<PeriodDlg>(), nullptr, false},
        {"perioodi filter", make<PeriodFilterDlg>(FilterSettings()), nullptr, false},
        {"kuupäev", make<EndDateDlg>(), nullptr, false},
        {"otsi", make<FindDlg>(), nullptr, false},
        {"vigade nimekiri", make<ErrListDlg>(), nullptr, false},
        {"taastamine", make<BackUpRestore>(), nullptr, false},
        {"import", make<ImportDlg>(), nullptr, false},
        {"dokumentide filter", make<DocFilterDlg>(FilterSettings()), nullptr, false},
        {"abi", make<HelpWindow>(), nullptr, false},
    };
}

// The main page with each of its button columns, shown by its page button.
std::vector<Window> mainPageColumns()
{
    const auto shown = [](QPushButton MainPage::*pageButton) {
        return [pageButton]() -> std::unique_ptr<QWidget> {
            auto page = std::make_unique<MainPage>();
            (page.get()->*pageButton).click();
            return page;
        };
    };
    return {
        {"avaleht, dokumendid", shown(&MainPage::docsButton), nullptr, false},
        {"avaleht, nimekirjad", shown(&MainPage::listsButton), nullptr, false},
        {"avaleht, aruanded", shown(&MainPage::reportsButton), nullptr, false},
        {"avaleht, toimingud", shown(&MainPage::actionsButton), nullptr, false},
    };
}

// Every window the keyboard walks go through.
std::vector<Window> allWindows(qint64 &docId, const Entries &entries)
{
    std::vector<Window> windows = helpWindows(docId);
    for (std::vector<Window> more : {otherWindows(entries), mainPageColumns()})
        for (Window &w : more)
            windows.push_back(std::move(w));
    return windows;
}

// Opens every window in turn as the user opens it and hands visit its
// name and its top-level window.
void walkWindows(const std::function<void(const char *name, QWidget &window)> &visit)
{
    qint64 docId = -1;
    Entries entries;
    entries.lines.push_back(EntryLine{});
    MainWindowArea area;
    for (const Window &w : allWindows(docId, entries)) {
        std::unique_ptr<QWidget> window = w.make();
        ASSERT_TRUE(area.open(*window)) << w.name;
        visit(w.name, *window->window());
    }
}

// The title of the topic the help window shows once it is up modally and
// again after its tree took the focus (as "a|b" when they differ); "" when
// open() opened no help window.
QString topicShown(const std::function<void()> &open)
{
    QString shown;
    QTimer watch;
    watch.setSingleShot(true);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *w = qobject_cast<HelpWindow *>(QApplication::activeModalWidget());
        if (!w)
            return;
        shown = w->windowTitle();
        w->tree()->clearFocus();
        w->tree()->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        if (w->windowTitle() != shown)
            shown += QLatin1Char('|') + w->windowTitle();
        w->reject();
    });
    watch.start(0);
    open();
    QApplication::processEvents();
    watch.stop();
    return shown;
}

// The visible controls of the window that take Alt and a letter, by their key.
QMap<QString, QStringList> accessKeys(QWidget *window)
{
    QMap<QString, QStringList> keys;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (b->isVisible() && !b->shortcut().isEmpty())
            keys[b->shortcut().toString()] << b->text();
    return keys;
}

// A control of a window that shows a letter of its text underlined, and the
// key that letter promises.
struct Underline {
    QWidget *control;
    QString text;
    QKeySequence key;
};

// The text in which Qt shows a control's underlined letter: a button's or
// option's, a plain label's (Qt underlines the letter of a label with a
// buddy and shows the "&" itself in one without: either way the letter has
// to reach the label), a group's title. Empty for every other control.
QString accessText(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    if (auto *l = qobject_cast<QLabel *>(w)) {
        const bool plain =
            l->textFormat() == Qt::PlainText || (l->textFormat() == Qt::AutoText && !Qt::mightBeRichText(l->text()));
        return plain ? l->text() : QString();
    }
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    return {};
}

// The visible, enabled controls of the window with an underlined letter (a
// disabled control takes no key at all).
QList<Underline> underlines(QWidget *window)
{
    QList<Underline> found;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisible() || !w->isEnabled())
            continue;
        const QString text = accessText(w);
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty())
            found.append({w, text, key});
    }
    return found;
}

// While it lives: notes every control a key reaches as its access key, and
// whether it shares that key with another, and holds those keys and the key
// presses back, so that nothing runs.
class AccessKeyCatcher : public QObject {
public:
    AccessKeyCatcher() { QApplication::instance()->installEventFilter(this); }
    ~AccessKeyCatcher() override { QApplication::instance()->removeEventFilter(this); }

    struct Reach {
        QObject *control;
        bool shared;
        bool operator==(const Reach &) const = default;
    };
    QList<Reach> reached;

    QString described() const
    {
        QStringList names;
        for (const Reach &r : reached) {
            const QString text = accessText(qobject_cast<QWidget *>(r.control));
            names << (text.isEmpty() ? r.control->objectName() : text) + (r.shared ? QStringLiteral(" (shared)") : QString());
        }
        return names.join(QStringLiteral(", "));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Shortcut) {
            reached.append({watched, static_cast<QShortcutEvent *>(event)->isAmbiguous()});
            return true;
        }
        return event->type() == QEvent::KeyPress;
    }
};

} // namespace

// Each window's F1 and its "&Abi" open the topic of that window, and the topic
// stays as the help window comes up and its tree takes the focus.
TEST_F(WindowKeysTest, EveryWindowsHelpShowsItsOwnTopicAndKeepsIt)
{
    installHelpWindow();
    qint64 docId = -1;
    MainWindowArea area;
    QSet<QString> titles;
    for (const HelpTopic &t : helpTopics())
        titles.insert(t.title);
    for (const Window &w : helpWindows(docId)) {
        SCOPED_TRACE(w.name);
        ASSERT_TRUE(titles.contains(QString::fromUtf8(w.topic)));
        std::unique_ptr<QWidget> window = w.make();
        ASSERT_TRUE(area.open(*window));
        if (w.f1)
            EXPECT_EQ(topicShown([] { keyToFocus(Qt::Key_F1); }).toStdString(), w.topic) << "F1";
        else
            EXPECT_EQ(topicShown([] { keyToFocus(Qt::Key_F1); }).toStdString(), "") << "F1";
        QAbstractButton *help = window->findChild<QAbstractButton *>(QStringLiteral("helpBtn"));
        if (!help)
            help = window->findChild<QAbstractButton *>(QStringLiteral("helpButton"));
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(topicShown([help] { help->click(); }).toStdString(), w.topic) << "Abi";
        window.reset();
    }
}

// A topic that says F1 opens it (a key table's row, "Abi (F1)") is the topic
// of windows that all take F1, as the test above holds each window to: a user
// who trusts it in a window that ignores F1 would press Esc next and lose the
// window.
TEST_F(WindowKeysTest, OnlyTopicsOfWindowsThatTakeF1PromiseIt)
{
    qint64 docId = -1;
    QMap<QString, bool> everyWindowTakesF1; // by topic title
    for (const Window &w : helpWindows(docId)) {
        const QString title = QString::fromUtf8(w.topic);
        everyWindowTakesF1[title] = everyWindowTakesF1.value(title, true) && w.f1;
    }
    // "F1 | see abiteema" in a key table, "Abi (F1) – abiteema" beside the
    // buttons; read without the markup.
    const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    const QRegularExpression promise(QStringLiteral("\\bF1\\)?\\s*(–\\s*)?(see )?abiteema"));
    QStringList wrong;
    for (const HelpTopic &t : helpTopics()) {
        if (!helpTopicText(t).remove(markup).contains(promise))
            continue;
        if (!everyWindowTakesF1.contains(t.title))
            wrong << t.title + QStringLiteral(": no window opens it with F1");
        else if (!everyWindowTakesF1.value(t.title))
            wrong << t.title + QStringLiteral(": a window of it ignores F1");
    }
    EXPECT_EQ(wrong, QStringList());
}

// A letter two visible controls of a window share only moves the focus
// between them; the window gives it to one control where a button owns it.
TEST_F(WindowKeysTest, NoTwoControlsOfAWindowShareAnAccessKey)
{
    QStringList shared;
    walkWindows([&shared](const char *name, QWidget &window) {
        const QMap<QString, QStringList> keys = accessKeys(&window);
        for (auto it = keys.begin(); it != keys.end(); ++it)
            if (it.value().size() > 1)
                shared << QStringLiteral("%1: %2 %3").arg(QString::fromUtf8(name), it.key(), it.value().join(QLatin1Char(',')));
    });
    EXPECT_EQ(shared, QStringList());
}

// Alt and the letter a control shows underlined reach that control alone,
// from where the focus is as the window opens.
TEST_F(WindowKeysTest, EveryUnderlinedLetterIsTheKeyOfItsControl)
{
    QStringList wrong;
    int checked = 0;
    walkWindows([&wrong, &checked](const char *name, QWidget &window) {
        for (const Underline &u : underlines(&window)) {
            AccessKeyCatcher catcher;
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &window, Qt::Key(u.key[0].key()), u.key[0].keyboardModifiers());
            ++checked;
            if (catcher.reached != QList<AccessKeyCatcher::Reach>{{u.control, false}})
                wrong << QStringLiteral("%1: %2 %3 reaches {%4}")
                             .arg(QString::fromUtf8(name), u.text, u.key.toString(), catcher.described());
        }
    });
    EXPECT_GT(checked, 0);
    EXPECT_EQ(wrong, QStringList());
}

// "&Arvuta" runs at Alt+A in the lists that have it, beside "&Abi".
TEST_F(WindowKeysTest, AltAPressesArvutaInEveryListThatHasIt)
{
    const struct {
        const char *name;
        std::function<std::unique_ptr<QWidget>()> make;
    } lists[] = {
        {"sulgemiskanded", make<CEntryListDlg>(QStringLiteral("J"))},
        {"kontode algsaldod", make<AccountInitListDlg>()},
        {"artiklite algsaldod", make<ItemInitListDlg>()},
        {"kulumi arvestused", make<DepreciationListDlg>()},
    };
    // Whatever the run asks in a window of its own is cancelled.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            d->reject();
    });
    cancel.start(0);
    MainWindowArea area;
    for (const auto &l : lists) {
        SCOPED_TRACE(l.name);
        std::unique_ptr<QWidget> window = l.make();
        ASSERT_TRUE(area.open(*window));
        auto *arvuta = window->findChild<QAbstractButton *>(QStringLiteral("generateBtn"));
        ASSERT_NE(arvuta, nullptr);
        EXPECT_EQ(arvuta->text(), QStringLiteral("&Arvuta"));
        auto *abi = window->findChild<QAbstractButton *>(QStringLiteral("helpBtn"));
        ASSERT_NE(abi, nullptr);
        EXPECT_EQ(abi->text(), QStringLiteral("Abi")) << "no A underlined";
        EXPECT_TRUE(abi->focusPolicy() & Qt::TabFocus) << "Tab still reaches it";
        int runs = 0;
        QObject::connect(arvuta, &QAbstractButton::clicked, [&runs] { ++runs; });
        keyToFocus(Qt::Key_A, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&runs] { return runs == 1; }));
        window.reset();
    }
}

namespace {

// What of a shown label's text does not show: "" when all of it does. Its
// text wants the label's own size hint (a wrapped one its height for its
// width) and must lie within its parent.
QString cutText(const QLabel &label)
{
    if (label.text().isEmpty())
        return {};
    const QSize wanted = label.sizeHint();
    if (label.wordWrap()) {
        if (label.heightForWidth(label.width()) > label.height())
            return QStringLiteral("%1 high of %2").arg(label.heightForWidth(label.width())).arg(label.height());
    } else if (wanted.width() > label.width()) {
        return QStringLiteral("%1 wide of %2").arg(wanted.width()).arg(label.width());
    }
    const int textRight = label.alignment() & (Qt::AlignRight | Qt::AlignHCenter)
        ? label.geometry().right()
        : label.x() + std::min(wanted.width(), label.width()) - 1;
    if (label.parentWidget() && textRight > label.parentWidget()->rect().right())
        return QStringLiteral("ends at %1 of %2").arg(textRight + 1).arg(label.parentWidget()->width());
    return {};
}

} // namespace

// Every window at its default size shows its texts whole, and a window of
// its own is wide enough for its title.
TEST_F(WindowKeysTest, EveryWindowShowsItsTextsAndTitleWhole)
{
    QStringList cut;
    int labels = 0;
    walkWindows([&](const char *name, QWidget &window) {
        for (const QLabel *label : window.findChildren<QLabel *>()) {
            if (!label->isVisible())
                continue;
            ++labels;
            if (const QString what = cutText(*label); !what.isEmpty())
                cut << QStringLiteral("%1: \"%2\" %3").arg(QString::fromUtf8(name), label->text(), what);
        }
        if (window.windowType() == Qt::Dialog && window.width() < titleBarWidth(window))
            cut << QStringLiteral("%1: title \"%2\" needs %3, the window is %4 wide")
                       .arg(QString::fromUtf8(name), window.windowTitle())
                       .arg(titleBarWidth(window))
                       .arg(window.width());
    });
    EXPECT_GT(labels, 0);
    EXPECT_EQ(cut, QStringList());
}
