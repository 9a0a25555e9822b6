#include "ui/help.h"
#include "ui/panel.h"

#include "uitest.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

namespace {

class Page : public xParentCtrl {
public:
    Page()
    {
        setMinimumSize(300, 200);
        a.setGeometry(4, 4, 100, 20);
        b.setGeometry(4, 30, 100, 20);
    }
    bool Key(QKeyEvent *e) override
    {
        keys.append(e->key());
        return xParentCtrl::Key(e);
    }
    QLineEdit a{this};
    QLineEdit b{this};
    QList<int> keys;
};

class Panel : public xParentCtrl {
public:
    explicit Panel(QSize design = {400, 300})
    {
        setMinimumSize(design);
        edit.setGeometry(4, 4, 100, 20);
    }
    void Activate() override
    {
        ++activations;
        if (closeAtOnce)
            ClosePanel();
        edit.setFocus();
    }
    // Ends the panel's loop whatever runs over it, as no key or call of the
    // user's does: a test that found the panels out of order still ends.
    void End() { xParentCtrl::endPanel(); }
    QLineEdit edit{this};
    int activations = 0;
    bool closeAtOnce = false;
};

// A title, two fields and a button; Activate puts the focus on `start`, or
// nowhere while it is null.
class FieldsPanel : public xParentCtrl {
public:
    FieldsPanel()
    {
        setMinimumSize(400, 300);
        title.setGeometry(4, 4, 100, 20);
        first.setGeometry(4, 28, 100, 20);
        second.setGeometry(4, 52, 100, 20);
        close.setGeometry(4, 76, 100, 20);
    }
    void Activate() override
    {
        if (start)
            start->setFocus();
    }
    QLabel title{QStringLiteral("Andmed"), this};
    QLineEdit first{this};
    QLineEdit second{this};
    QPushButton close{QStringLiteral("Sulge"), this};
    QWidget *start = nullptr;
};

void later(QObject *ctx, std::function<void()> f) { QMetaObject::invokeMethod(ctx, std::move(f), Qt::QueuedConnection); }

class PanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(720, 520);
        host.SetMainPage(&page);
        ASSERT_TRUE(showActive(host));
        page.b.setFocus();
        ASSERT_EQ(QApplication::focusWidget(), &page.b);
    }
    PanelHost host;
    Page page;
};

} // namespace

TEST_F(PanelTest, EscClosesThePanelAndGivesFocusBack)
{
    Panel list;
    bool ran = false;
    later(&host, [&] {
        ran = true;
        EXPECT_EQ(currentPanel(), &list);
        EXPECT_TRUE(list.isVisible());
        EXPECT_FALSE(page.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), &list.edit);
        EXPECT_FALSE(PanelHost::CanClose());
        EXPECT_EQ(PanelHost::Depth(), 1);
        keyToFocus(Qt::Key_Escape);
    });
    page.RunPanel(list);
    EXPECT_TRUE(ran);
    EXPECT_EQ(list.activations, 1);
    EXPECT_EQ(currentPanel(), &page);
    EXPECT_TRUE(page.isVisible());
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(list.parentWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), &page.b);
    EXPECT_TRUE(PanelHost::CanClose());
}

TEST_F(PanelTest, NestedPanelsUnwindToTheMainPage)
{
    Panel list;
    Panel editor;
    QList<QString> trail;
    later(&host, [&] {
        trail << QStringLiteral("list");
        later(&host, [&] {
            trail << QStringLiteral("editor");
            EXPECT_EQ(currentPanel(), &editor);
            EXPECT_EQ(PanelHost::Depth(), 2);
            EXPECT_FALSE(list.isVisible());
            keyToFocus(Qt::Key_Escape);
        });
        list.RunPanel(editor);
        trail << QStringLiteral("back in list");
        EXPECT_EQ(currentPanel(), &list);
        EXPECT_EQ(list.activations, 2); // again when the user came back
        EXPECT_EQ(QApplication::focusWidget(), &list.edit);
        keyToFocus(Qt::Key_Escape);
    });
    page.RunPanel(list);
    EXPECT_EQ(trail, (QList<QString>{QStringLiteral("list"), QStringLiteral("editor"), QStringLiteral("back in list")}));
    EXPECT_EQ(currentPanel(), &page);
    EXPECT_EQ(PanelHost::Depth(), 0);
    // The main page's keys work again.
    page.keys.clear();
    keyToFocus(Qt::Key_F5);
    EXPECT_TRUE(page.keys.contains(Qt::Key_F5));
}

TEST_F(PanelTest, LargePanelScrollsSmallPanelStretches)
{
    Panel big(QSize(1000, 800));
    later(&host, [&] {
        EXPECT_EQ(big.size(), QSize(1000, 800));
        EXPECT_GT(host.horizontalScrollBar()->maximum(), 0);
        EXPECT_GT(host.verticalScrollBar()->maximum(), 0);
        host.verticalScrollBar()->setValue(50);
        host.horizontalScrollBar()->setValue(30);
        EXPECT_EQ(big.pos(), QPoint(-30, -50));
        EXPECT_EQ(big.size(), QSize(1000, 800));
        big.ClosePanel();
    });
    page.RunPanel(big);

    Panel small(QSize(200, 100));
    later(&host, [&] {
        EXPECT_EQ(small.size(), host.viewport()->size());
        EXPECT_EQ(small.pos(), QPoint(0, 0));
        EXPECT_EQ(host.horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(host.verticalScrollBar()->maximum(), 0);
        small.ClosePanel();
    });
    page.RunPanel(small);
    EXPECT_EQ(page.size(), host.viewport()->size());
}

TEST_F(PanelTest, ClosedDuringActivateReturnsAtOnce)
{
    Panel p;
    p.closeAtOnce = true;
    page.RunPanel(p);
    EXPECT_EQ(currentPanel(), &page);
    EXPECT_EQ(p.activations, 1);
}

TEST_F(PanelTest, KeysReachingTheHostGoToTheCurrentPanel)
{
    host.setFocus();
    ASSERT_EQ(QApplication::focusWidget(), &host);
    page.keys.clear();
    QTest::keyClick(&host, Qt::Key_F7);
    EXPECT_EQ(page.keys, QList<int>{Qt::Key_F7});
}

TEST_F(PanelTest, F1OpensThePanelsHelpTopic)
{
    QString opened;
    setHelpHandler([&](const QString &id) { opened = id; });
    Panel p;
    p.SetHelpTopic(helpTopicId(QStringLiteral("Kliendid")));
    later(&host, [&] {
        keyToFocus(Qt::Key_F1);
        keyToFocus(Qt::Key_Escape);
    });
    page.RunPanel(p);
    setHelpHandler({});
    EXPECT_EQ(opened, QStringLiteral("topic://Lodrek/app/Kliendid$et-ee"));
}

// A panel starts with the focus on one of its controls: where its Activate
// puts it, or on its first control when Activate puts it nowhere.
TEST_F(PanelTest, APanelStartsWithTheFocusOnAControl)
{
    const auto at = [](auto FieldsPanel::*control) { return [control](FieldsPanel &p) -> QWidget * { return &(p.*control); }; };
    const struct {
        const char *name;
        std::function<QWidget *(FieldsPanel &)> start; // null: Activate puts it nowhere
        std::function<QWidget *(FieldsPanel &)> expected;
    } cases[] = {
        {"Activate puts it nowhere: the first field", nullptr, at(&FieldsPanel::first)},
        {"Activate puts it on the second field: kept", at(&FieldsPanel::second), at(&FieldsPanel::second)},
        {"Activate puts it on the button: kept", at(&FieldsPanel::close), at(&FieldsPanel::close)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FieldsPanel p;
        p.start = c.start ? c.start(p) : nullptr;
        QWidget *focused = nullptr;
        later(&host, [&] {
            focused = QApplication::focusWidget();
            p.ClosePanel();
        });
        page.RunPanel(p);
        EXPECT_EQ(focused, c.expected(p));
    }
}

// An access key clicks its button as it is pressed: the window it acts on is
// the one on top then, whatever a key pressed next opens. A letter two
// buttons share only moves the focus between them.
TEST_F(PanelTest, AnAccessKeyClicksItsButtonAsItIsPressed)
{
    Panel list;
    QPushButton edit(QStringLiteral("&Muuda"), &list);
    QPushButton add(QStringLiteral("&Lisa"), &list);
    QPushButton lookUp(QStringLiteral("&Leia"), &list);
    edit.setGeometry(4, 30, 100, 20);
    add.setGeometry(4, 54, 100, 20);
    lookUp.setGeometry(4, 78, 100, 20);
    int edits = 0, adds = 0, lookUps = 0;
    QObject::connect(&edit, &QPushButton::clicked, [&] { ++edits; });
    QObject::connect(&add, &QPushButton::clicked, [&] { ++adds; });
    QObject::connect(&lookUp, &QPushButton::clicked, [&] { ++lookUps; });
    later(&host, [&] {
        keyToFocus(Qt::Key_M, Qt::AltModifier);
        EXPECT_EQ(edits, 1); // before anything else ran
        EXPECT_FALSE(edit.isDown());
        keyToFocus(Qt::Key_L, Qt::AltModifier);
        EXPECT_EQ(adds + lookUps, 0);
        EXPECT_TRUE(QApplication::focusWidget() == &add || QApplication::focusWidget() == &lookUp);
        keyToFocus(Qt::Key_Escape);
    });
    page.RunPanel(list);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(adds + lookUps, 0);
}

// What reaches a panel while another it ran is on top does nothing there: a
// queued call that runs a panel or closes it, a click that comes late. The
// panel on top stays on top, and the panels close in the order they opened,
// each by its own Esc.
TEST_F(PanelTest, APanelUnderAnotherNeitherRunsNorClosesAPanel)
{
    enum class Arrival { QueuedRun, QueuedClose, LateClick };
    const struct {
        const char *name;
        Arrival arrival;
    } cases[] = {
        {"a queued run", Arrival::QueuedRun},
        {"a queued close", Arrival::QueuedClose},
        {"a click after its button's press", Arrival::LateClick},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QObject visit; // drops what this case left queued
        Panel list, editor, other;
        other.closeAtOnce = true;
        QPushButton run(QStringLiteral("Lisa"), &list);
        QObject::connect(&run, &QPushButton::clicked, &list, [&] { list.RunPanel(other); });
        QStringList trail;
        later(&visit, [&] {
            if (c.arrival == Arrival::LateClick)
                run.animateClick(); // clicks when the press has been shown
            later(&visit, [&] {
                if (c.arrival == Arrival::QueuedRun)
                    later(&visit, [&] { list.RunPanel(other); });
                if (c.arrival == Arrival::QueuedClose)
                    later(&visit, [&] { list.ClosePanel(); });
                later(&visit, [&] {
                    EXPECT_TRUE(QTest::qWaitFor([&] { return !run.isDown(); }));
                    EXPECT_EQ(PanelHost::Depth(), 2);
                    trail << QStringLiteral("editor left");
                    if (currentPanel() != &editor) {
                        ADD_FAILURE() << "the editor is no longer on top";
                        // Its Esc would reach another panel, and its close
                        // does nothing under another.
                        editor.End();
                        return;
                    }
                    keyToFocus(Qt::Key_Escape);
                });
            });
            list.RunPanel(editor);
            EXPECT_EQ(currentPanel(), &list);
            EXPECT_TRUE(list.IsOnTop());
            later(&visit, [&] {
                trail << QStringLiteral("list left");
                keyToFocus(Qt::Key_Escape);
            });
        });
        page.RunPanel(list);
        EXPECT_EQ(trail, (QStringList{QStringLiteral("editor left"), QStringLiteral("list left")}));
        EXPECT_EQ(other.activations, 0);
        EXPECT_EQ(currentPanel(), &page);
        EXPECT_EQ(PanelHost::Depth(), 0);
    }
}
