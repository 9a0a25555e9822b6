// One click, one run: every button that starts work the program does at
// once, clicked again while that work runs, runs it once. The second click
// is made while the run works (at its first statement on the company, or
// its first file written), as an impatient user makes it; a run that asks
// for a date first gets its date from the user, who then clicks again.

#include "../masterdata/dialogs/mdfixture.h"
#include "app/application.h"
#include "documents/dialogs/doclistdlg.h"
#include "fixedassets/dialogs/depreclistdlg.h"
#include "forms/enddatedlg.h"
#include "forms/perioddlg.h"
#include "journal/dialogs/entrynodlg.h"
#include "journal/dialogs/journallists.h"
#include "shell/columnbuttons.h"
#include "shell/mainpage.h"
#include "shell/orgselect.h"
#include "shell/templatesdlg.h"
#include "stock/dialogs/iteminitlistdlg.h"
#include "support/commitsteps.h"
#include "support/statementwatch.h"
#include "ui/busyrun.h"
#include "ui/busytest.h"
#include "windowarea.h"
#include "shell/columnbuttons_fortests.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QPushButton>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// The company list of the company selection: the company, in the folder the
// program keeps it in.
const QByteArray kCompanyList = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\r\n<FileList>\r\n"
                                "\t<DbFile>\r\n\t\t<Id>0001</Id>\r\n\t\t<Name>Alfa</Name>\r\n\t\t<File>Lodrek0001.db</File>\r\n"
                                "\t</DbFile>\r\n</FileList>\r\n";

// The small-company template as the company, with three purchase invoices
// of 2026, in a folder of its own that holds the templates and the company
// list; the main page shows every column button with its work.
class OneRunTest : public MasterDataTest {
protected:
    void SetUp() override
    {
        MasterDataTest::SetUp();
        ASSERT_TRUE(m_folder.isValid());
        m_previous = QDir::currentPath();
        for (QDirIterator it(QStringLiteral(LODREK_TEMPLATE_DIR), QDir::Files); it.hasNext();) {
            const QString from = it.next();
            ASSERT_TRUE(QFile::copy(from, m_folder.filePath(QFileInfo(from).fileName())));
        }
        ASSERT_TRUE(QFile::copy(company->path(), m_folder.filePath(QStringLiteral("Lodrek0001.db"))));
        ASSERT_TRUE(QDir::setCurrent(m_folder.path()));
        writeCompanyList();
        for (int n = 1; n <= 3; ++n)
            ASSERT_TRUE(company->exec(QStringLiteral("insert into DOCHEADER (DOCTYPE, DOCNO, DOCDATE, TRDATE, DUEDATE, "
                                                     "CLIENTID, ACCOUNT, TOTALSUM, PAYSUM) values ('B', 'O-%1', "
                                                     "'2026-03-0%1', '2026-03-0%1', '2026-04-01', 'TARNIJA', '2100', "
                                                     "12, 0)")
                                          .arg(n)));
        companyDbPath() = company->path();
        companyName() = QStringLiteral("Firma");
        registerColumnButtons(); // before a main page, which enables what has a handler
    }
    void TearDown() override
    {
        clearColumnHandlers();
        companyDbPath().clear();
        companyName().clear();
        QDir::setCurrent(m_previous);
        ParamsLocal().clear();
        MasterDataTest::TearDown();
    }

public:
    // The company list with the company alone.
    static void writeCompanyList()
    {
        QFile list(QStringLiteral("Lodrek_dblist.xml"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        ASSERT_EQ(list.write(kCompanyList), kCompanyList.size());
    }
    using MasterDataTest::boxes;
    using MasterDataTest::company;

private:
    QTemporaryDir m_folder;
    QString m_previous;
};

// A run's window as the user opens it, and the button that starts it.
struct Opened {
    std::unique_ptr<QWidget> window;
    QAbstractButton *button = nullptr;
};

// One button that starts work at once.
struct OneRun {
    const char *name;
    // Opens the window in area and gives the button; may fill its fields.
    std::function<Opened(OneRunTest &, MainWindowArea &)> open;
    // The answers the run asks for by message box (Yes, each time asked).
    int yeses;
    // What one run, and only one, leaves: "" when so, else what differs.
    std::function<QString(OneRunTest &, Opened &, int datesAsked)> once;
};

template <class Window, class... Args>
std::function<Opened(OneRunTest &, MainWindowArea &)> panel(const char *button, Args... args)
{
    return [=](OneRunTest &, MainWindowArea &area) {
        Opened o;
        auto window = std::make_unique<Window>(args...);
        area.open(*window);
        o.button = window->template findChild<QAbstractButton *>(QString::fromLatin1(button));
        o.window = std::move(window);
        return o;
    };
}

// A button of the main page's actions column.
std::function<Opened(OneRunTest &, MainWindowArea &)> action(const char *button)
{
    return [=](OneRunTest &, MainWindowArea &area) {
        auto page = std::make_unique<MainPage>();
        area.place(*page);
        area.activate();
        page->actionsButton.click();
        Opened o;
        o.button = page->actions.findChild<QAbstractButton *>(QString::fromLatin1(button));
        o.window = std::move(page);
        return o;
    };
}

QString askedOnce(int datesAsked) { return datesAsked == 1 ? QString() : QStringLiteral("asked %1 times").arg(datesAsked); }

// The company selection with a new copy of the company typed in and not yet
// saved: the next "Koopia" or "Lisa" saves it (the copy made) first.
std::function<Opened(OneRunTest &, MainWindowArea &)> companies(const char *button)
{
    return [=](OneRunTest &t, MainWindowArea &) {
        t.writeCompanyList();
        Opened o;
        auto dlg = std::make_unique<OrgSelectDlg>();
        dlg->show();
        dlg->gridCtrl.SetCursor(0);
        dlg->addCopyBtn.click();
        dlg->gridCtrl.Set(dlg->gridCtrl.GetCursor(), QStringLiteral("name"), QStringLiteral("Beta"));
        o.button = dlg->findChild<QAbstractButton *>(QString::fromLatin1(button));
        o.window = std::move(dlg);
        return o;
    };
}

QString companyRows(Opened &o, int expected)
{
    const int rows = static_cast<OrgSelectDlg &>(*o.window).gridCtrl.GetCount();
    return rows == expected ? QString() : QStringLiteral("%1 rows").arg(rows);
}

} // namespace

TEST_F(OneRunTest, AButtonClickedAgainWhileItsRunWorksRunsItOnce)
{
    const OneRun runs[] = {
        {"Kande nr.: renumbering",
         [](OneRunTest &t, MainWindowArea &area) {
             Opened o = panel<EntryNoDlg>("selectBtn")(t, area);
             auto &dlg = static_cast<EntryNoDlg &>(*o.window);
             dlg.dateFromEdit.SetData(QDate(2026, 1, 1));
             dlg.dateToEdit.SetData(QDate(2026, 12, 31));
             dlg.autoNoEdit.SetData(qint64(1));
             return o;
         },
         0,
         [](OneRunTest &t, Opened &o, int) {
             const QString numbers = t.company
                                         ->scalar(QStringLiteral("select group_concat(ENTRYNO, ' ') from (select ENTRYNO from "
                                                                 "DOCHEADER where DOCTYPE = 'B' order by ID)"))
                                         .toString();
             const qint64 next = static_cast<EntryNoDlg &>(*o.window).autoNoEdit.GetData().toLongLong();
             return numbers == QStringLiteral("1 2 3") && next == 4
                 ? QString()
                 : QStringLiteral("numbered %1, next %2").arg(numbers).arg(next);
         }},
        {"Artiklite andmete arvutus", action("itemDataBtn"), 2,
         [](OneRunTest &t, Opened &, int) {
             const qsizetype asked = t.boxes->texts().count(QStringLiteral("Kas arvutada artiklitele uued andmed?"));
             return asked == 1 ? QString() : QStringLiteral("asked %1 times").arg(asked);
         }},
        {"Laohindade arvutus", action("itemCostRecalcBtn"), 2,
         [](OneRunTest &, Opened &, int asked) { return askedOnce(asked); }},
        {"kulumi arvestus", panel<DepreciationListDlg>("generateBtn"), 2,
         [](OneRunTest &, Opened &, int asked) { return askedOnce(asked); }},
        {"sulgemiskanne", panel<CEntryListDlg>("generateBtn", QStringLiteral("J")), 2,
         [](OneRunTest &, Opened &, int asked) { return askedOnce(asked); }},
        {"kontode algsaldod", panel<AccountInitListDlg>("generateBtn"), 2,
         [](OneRunTest &, Opened &, int asked) { return askedOnce(asked); }},
        {"artiklite algsaldod", panel<ItemInitListDlg>("generateBtn"), 2,
         [](OneRunTest &, Opened &, int asked) { return askedOnce(asked); }},
        {"ostuarve kustutamine", panel<DocListDlg>("deleteBtn", QStringLiteral("B")), 2,
         [](OneRunTest &t, Opened &, int) {
             const int left = t.company->scalar(QStringLiteral("select count(*) from DOCHEADER where DOCTYPE = 'B'")).toInt();
             return left == 2 ? QString() : QStringLiteral("%1 invoices left").arg(left);
         }},
        // The copy saved, and a new copy of it added: one row more.
        {"ettevõtte Koopia", companies("addCopyBtn"), 2, [](OneRunTest &, Opened &o, int) { return companyRows(o, 3); }},
        // The copy saved, and a row of a template added.
        {"ettevõtte Lisa", companies("addBtn"), 2, [](OneRunTest &, Opened &o, int) { return companyRows(o, 3); }},
    };
    for (const OneRun &run : runs) {
        SCOPED_TRACE(run.name);
        MainWindowArea area;
        Opened opened = run.open(*this, area);
        ASSERT_NE(opened.button, nullptr);
        ASSERT_TRUE(opened.button->isVisible());
        boxes.reset(); // what a row before left unasked goes
        boxes = std::make_unique<ScriptedDialogs>();
        for (int i = 0; i < run.yeses; ++i)
            boxes->answer(ScriptedDialogs::Yes);
        // The user clicks again once the run works.
        bool clickedAgain = false;
        const auto again = [&] {
            if (clickedAgain || !BusyRun::isRunning())
                return;
            clickedAgain = true;
            queueClicks(*opened.button, 1);
        };
        const StatementWatch statements([&](const QString &) { again(); });
        CommitSteps files;
        files.onStep = [&](CommitSteps::Step, const QString &) { again(); };
        // The dates a run asks for, and the template of a new company.
        int datesAsked = 0;
        QTimer answer;
        answer.setInterval(0);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *end = qobject_cast<EndDateDlg *>(modal)) {
                ++datesAsked;
                end->dateToEdit.setText(QStringLiteral("31.12.2026"));
                end->selectBtn.click();
            } else if (auto *period = qobject_cast<PeriodDlg *>(modal)) {
                ++datesAsked;
                period->dateFromEdit.setText(QStringLiteral("01.01.2026"));
                period->dateToEdit.setText(QStringLiteral("31.12.2026"));
                period->selectBtn.click();
            } else if (auto *chooser = qobject_cast<OrgTemplateSelectDlg *>(modal)) {
                chooser->Choose();
            }
        });
        answer.start();
        QTest::mouseClick(opened.button, Qt::LeftButton);
        handleQueued();
        answer.stop();
        EXPECT_TRUE(clickedAgain);
        EXPECT_EQ(run.once(*this, opened, datesAsked).toStdString(), "") << boxes->texts().join(u'|').toStdString();
        EXPECT_FALSE(BusyRun::isRunning());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}
