// Keys typed on while a company opens from "Vali ettevõte" (Alt+V) act in
// order in the main window after it: none is lost to the window of the
// books' check nor taken by it, whether the books are checked as they open
// (not as the program left them) or not.

#include "typeahead.h"

#include "checkedbooks.h"

#include "shell/companyopen.h"
#include "ui/progresswindow.h"
#include "ui/progresswindow_fortests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

const QString &kBooks = kCheckedBooks;

struct Case {
    const char *what;
    bool asLeft; // the program closed the books whole and nothing changed them since
};

void PrintTo(const Case &c, std::ostream *os) { *os << c.what; }

// Types keys to window at once when a progress window shows.
class TypeWhenAProgressWindowShows : public QObject {
public:
    explicit TypeWhenAProgressWindowShows(std::function<void(QWindow *)> type) : m_type(std::move(type))
    {
        qApp->installEventFilter(this);
    }
    ~TypeWhenAProgressWindowShows() override { qApp->removeEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Show)
            if (auto *window = qobject_cast<ProgressWindow *>(watched); window && window->windowHandle() && shown++ == 0)
                m_type(window->windowHandle());
        return QObject::eventFilter(watched, e);
    }

private:
    std::function<void(QWindow *)> m_type;
};

class KeysDuringOpenTest : public TypeAheadTest, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override
    {
        TypeAheadTest::SetUp();
        m_previous = QDir::currentPath();
        putCheckedBooks(*company, m_folder);
        if (HasFatalFailure())
            return;
        progresswindow::setShownAtOnce(true);
    }
    void TearDown() override
    {
        progresswindow::setShownAtOnce(false);
        CloseCompany();
        QDir::setCurrent(m_previous);
        TypeAheadTest::TearDown();
    }

private:
    QTemporaryDir m_folder;
    QString m_previous;
};

} // namespace

// Alt+V, and "Osakonnad" opened from the lists (Alt+N, Alt+O) and rows
// typed in it, typed while the check's window shows, or at once with Alt+V
// when none shows: every row is stored as typed, in the window the keys
// were typed for.
TEST_P(KeysDuringOpenTest, KeysTypedAsTheBooksOpenActInOrder)
{
    const Case &c = GetParam();
    if (c.asLeft) {
        // Opened and left by the program at its end: noted as left whole.
        ScriptedDialogs quiet;
        ASSERT_TRUE(OpenCompany(kBooks, QStringLiteral("Alfa")));
        LeaveCompany();
        companyDbPath() = company->path();
        ASSERT_TRUE(openCompanyDb(company->path()));
    }
    const auto row = [](int i) {
        return typedText(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0'))) + std::vector<TypedKey>{kTab}
        + typedText(QStringLiteral("Nimi T %1").arg(i, 2, 10, QLatin1Char('0')));
    };
    const std::vector<TypedKey> before{altKey('v')};
    std::vector<TypedKey> meanwhile = std::vector<TypedKey>{altKey('n'), altKey('o'), altKey('l')} + row(1);
    QStringList expected{QStringLiteral("T01|Nimi T 01")};
    for (int i = 2; i <= 4; ++i) {
        meanwhile = meanwhile + std::vector<TypedKey>{altKey('l'), kEnter} + row(i);
        expected << QStringLiteral("T%1|Nimi T %1").arg(i, 2, 10, QLatin1Char('0'));
    }
    meanwhile = meanwhile + std::vector<TypedKey>{altKey('s'), kEnter};
    TypeWhenAProgressWindowShows typist([&](QWindow *to) {
        for (const TypedKey &k : meanwhile)
            for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease})
                QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::AsynchronousDelivery>(to, type, k.key, k.mods,
                                                                                                     k.text);
    });
    QString onTop;
    ASSERT_TRUE(drive({[this] {
                           QTest::mouseClick(&page->orgSelButton, Qt::LeftButton);
                           return true;
                       },
                       [&] {
                           typeAtOnce(c.asLeft ? before + meanwhile : before);
                           return true;
                       },
                       look([&] { onTop = windowsOnTop(); }), leaveAll()}));
    EXPECT_EQ(typist.shown, c.asLeft ? 0 : 1) << "the check's window";
    EXPECT_EQ(companyDbPath(), kBooks);
    EXPECT_EQ(onTop, QStringLiteral("1 panels, DepartmentDlg"));
    EXPECT_EQ(typedDepartments(), expected.join(u' '));
}

INSTANTIATE_TEST_SUITE_P(Books, KeysDuringOpenTest,
                         ::testing::Values(Case{"checked as they open", false}, Case{"as the program left them", true}));
