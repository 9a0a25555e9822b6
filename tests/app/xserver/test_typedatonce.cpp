// Keys typed at once through a real X server, with a window manager that
// maps a new window and gives it the keyboard in its own time: every key
// does what it does typed after the program was ready for it, the first
// keys of a dialog too, which the server sent to the window under it.

#include "../mainpagetest.h"
#include "forms/perioddlg.h"
#include "ui/busyrun.h"
#include "ui/busytest.h"
#include "ui/inputrules.h"
#include "ui/inputrules_fortests.h"
#include "ui/ontop.h"
#include "ui/panel.h"
#include "xdisplay.h"

#include <QDeadlineTimer>
#include <QPushButton>
#include <QTimer>

namespace {

// A state the program reaches, however loaded the machine, well within this.
constexpr int kCapMs = 60000;

class TypedAtOnceTest : public MainPageTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "these tests need the X server";
        MainPageTest::SetUp();
    }

    // Opens the voucher list as the user does and, once it has read its
    // rows and its window has the keyboard, types keys at once; then calls
    // settled at every pass of the event loop while no run works and no key
    // waits, until it returns true or the cap passes, and closes what is open
    // back to the main page. Whether settled returned true.
    bool typeInTheVoucherList(const TypedKeys &keys, const std::function<bool()> &settled)
    {
        QPushButton *button = columnButton(ColumnButton::Entry);
        EXPECT_TRUE(button && button->isEnabled());
        if (!button || !button->isEnabled())
            return false;
        bool typed = false, reached = false;
        QDeadlineTimer cap(kCapMs);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!typed) {
                // The list has read its rows, and the window manager has
                // given the main window the keyboard.
                xParentCtrl *list = currentPanel();
                if (!list || !list->IsRunning() || inputrules::inputHeld(window.get())
                    || QGuiApplication::focusWindow() != window->windowHandle()) {
                    if (cap.hasExpired()) {
                        ADD_FAILURE() << "the voucher list did not come up with the keyboard";
                        poll.stop();
                    }
                    return;
                }
                QString why;
                typed = true;
                if (!keys.typeAtOnce(qEnvironmentVariable("DISPLAY"), &why)) {
                    ADD_FAILURE() << why.toStdString();
                    reached = true; // nothing to wait for
                }
                return;
            }
            if (BusyRun::isRunning() || inputrules::inputsWaiting() > 0)
                return;
            if (!reached)
                reached = settled() || cap.hasExpired();
            if (!reached)
                return;
            // Back to the main page: the dialog on top, then the panels.
            if (auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                dlg->reject();
                return;
            }
            if (PanelHost::Depth() > 0) {
                currentPanel()->ClosePanel();
                return;
            }
            poll.stop();
        });
        poll.start(5);
        QTimer::singleShot(0, button, [button] { button->click(); });
        const bool back = QTest::qWaitFor([&] { return !poll.isActive(); }, 2 * kCapMs);
        EXPECT_TRUE(back) << "the windows did not close";
        return typed && settled();
    }
};

// The voucher list's filter: "Alt+F", Tab, a date, Tab, a date typed at
// once. The window manager gives the filter window the keyboard after the
// server has sent every key to the main window under it.
TEST_F(TypedAtOnceTest, ADialogsFirstKeysFillItsFields)
{
    bool opened = false;
    QString from, to;
    const auto filled = [&] {
        if (auto *dlg = qobject_cast<PeriodFilterDlg *>(QApplication::activeModalWidget())) {
            opened = true;
            from = dlg->dateFromEdit.text();
            to = dlg->dateToEdit.text();
        }
        return from == QLatin1String("01.12.2026") && to == QLatin1String("31.12.2026");
    };
    const bool ok = typeInTheVoucherList(TypedKeys()
                                             .key(QStringLiteral("Alt+F"))
                                             .key(QStringLiteral("Tab"))
                                             .text(QStringLiteral("01.12.2026"))
                                             .key(QStringLiteral("Tab"))
                                             .text(QStringLiteral("31.12.2026")),
                                         filled);
    EXPECT_TRUE(opened) << "the filter window did not open";
    EXPECT_TRUE(ok) << "\"Alates\" reads \"" << from.toStdString() << "\", \"Kuni\" reads \"" << to.toStdString() << "\"";
}

// A new voucher's header as the user types it after "Alt+L", then "Alt+S".
TypedKeys &newVoucher(TypedKeys &keys, const QString &docNo, const QString &date, const QString &info)
{
    return keys.key(QStringLiteral("Alt+L"))
        .key(QStringLiteral("Tab"))
        .text(docNo)
        .key(QStringLiteral("Tab"))
        .text(date)
        .key(QStringLiteral("Tab")) // "Summa"
        .key(QStringLiteral("Tab")) // the balance
        .key(QStringLiteral("Tab"))
        .text(info)
        .key(QStringLiteral("Alt+K")) // the empty row a new voucher opens with
        .key(QStringLiteral("Alt+S"));
}

// Two new vouchers' headers typed at once, each after "Alt+L" and saved with
// "Alt+S": the second's keys come while the first is saved and the list
// reads it again. Both are stored as typed.
TEST_F(TypedAtOnceTest, NewVouchersHeadersAreStoredAsTyped)
{
    const QString vouchers = QStringLiteral("DOCHEADER where DOCTYPE = 'I'");
    const int before = scalar(QStringLiteral("select count(*) from ") + vouchers).toInt();
    const auto stored = [&] {
        return PanelHost::Depth() == 1 && scalar(QStringLiteral("select count(*) from ") + vouchers).toInt() >= before + 2;
    };
    TypedKeys keys;
    newVoucher(keys, QStringLiteral("V2"), QStringLiteral("15.12.2026"), QStringLiteral("Arve 7"));
    newVoucher(keys, QStringLiteral("V3"), QStringLiteral("16.12.2026"), QStringLiteral("Arve 8"));
    typeInTheVoucherList(keys, stored);

    const QString said = boxes->texts().join(QStringLiteral(" | "));
    // Each voucher's number, date, text and entry rows, in the order stored.
    const QStringList headers =
        scalar(QStringLiteral("select group_concat(h, '|') from (select DOCNO || '/' || TRDATE || '/' || INFO || '/' || "
                              "(select count(*) from ENTRIES where DOCID = DOCHEADER.ID) as h from ")
               + vouchers + QStringLiteral(" order by ID desc limit 2)"))
            .toString()
            .split(QLatin1Char('|'));
    EXPECT_EQ(headers, QStringList({QStringLiteral("V3/2026-12-16/Arve 8/0"), QStringLiteral("V2/2026-12-15/Arve 7/0")}))
        << "the program said: \"" << said.toStdString() << "\"";
}

} // namespace
