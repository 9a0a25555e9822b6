// The forms' focus walk: from a control or from the window itself, forward
// and back through the controls in form order, stopping at both ends.

#include "ui/focuswalk.h"

#include "uitest.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// A label, a field, a disabled field, a switch of two cases (the second
// ticked) and a last field, in that form order.
class Form : public QWidget {
public:
    // The members are built without a parent; the setParent calls in the loop put them among the
    // form's children in the order of the list, the order the walk is checked against. The rows
    // stand 30 pixels apart: 4, 34, 64, 94 and 124. As members they are destroyed before the
    // QWidget base, each leaving its parent, so the form does not delete them itself.
    Form()
    {
        resize(300, 200);
        int y = 4;
        for (QWidget *w : {static_cast<QWidget *>(&label), static_cast<QWidget *>(&first), static_cast<QWidget *>(&disabled),
                           &cases, static_cast<QWidget *>(&last)}) {
            w->setParent(this);
            w->setGeometry(4, y, 200, 24);
            y += 30;
        }
        disabled.setEnabled(false);
        ticked.setChecked(true);
        untickedCase.setGeometry(0, 0, 90, 24);
        ticked.setGeometry(100, 0, 90, 24);
        // The switch's own widget takes no focus, so the walk has to land on a button inside it.
        cases.setFocusPolicy(Qt::NoFocus);
    }
    QLabel label{QStringLiteral("Nimi")};
    QLineEdit first;
    QLineEdit disabled;
    QWidget cases;
    QRadioButton untickedCase{QStringLiteral("Ei"), &cases};
    QRadioButton ticked{QStringLiteral("Jah"), &cases};
    QLineEdit last;
};

} // namespace

TEST(FocusWalk, MovesFromWhereTheFocusIsTheWindowItselfIncluded)
{
    Form form;
    ASSERT_TRUE(showActive(form));
    struct Case {
        const char *name;
        QWidget *from;
        bool forward;
        QWidget *to;
        bool moved;
    };
    // Each case sets its own starting point, so none depends on the one before. moved is false
    // just where from and to are the same control.
    const Case cases[] = {
        {"from the window forward: its first control", &form, true, &form.first, true},
        {"from the window back: its last control", &form, false, &form.last, true},
        {"over the disabled field to the ticked case", &form.first, true, &form.ticked, true},
        {"from the switch to the next control", &form.ticked, true, &form.last, true},
        {"back from the last field into the switch", &form.last, false, &form.ticked, true},
        {"back over the disabled field", &form.ticked, false, &form.first, true},
        {"the last control stays", &form.last, true, &form.last, false},
        {"the first control stays", &form.first, false, &form.first, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.from->setFocus();
        // Without this check a start that took no focus could pass as a walk that stayed.
        ASSERT_EQ(QApplication::focusWidget(), c.from);
        EXPECT_EQ(form::moveFocus(&form, c.forward), c.moved);
        EXPECT_EQ(QApplication::focusWidget(), c.to);
    }
}

TEST(FocusWalk, AWindowWithoutControlsKeepsTheFocusItself)
{
    QWidget form;
    form.resize(200, 100);
    QLabel label(QStringLiteral("Tühi"), &form);
    ASSERT_TRUE(showActive(form));
    form.setFocus();
    for (bool forward : {true, false}) {
        // A label takes no focus, so there is no control at either edge.
        EXPECT_EQ(form::edgeControl(&form, forward), nullptr);
        EXPECT_FALSE(form::moveFocus(&form, forward));
        EXPECT_EQ(QApplication::focusWidget(), &form);
    }
}

TEST(FocusWalk, AFocusOutsideTheOwnerStays)
{
    Form form;
    ASSERT_TRUE(showActive(form));
    form.first.setFocus();
    for (bool forward : {true, false}) {
        // The focus is in first, which is no child of cases, and a null owner holds no focus at
        // all: neither call moves anything.
        EXPECT_FALSE(form::moveFocus(&form.cases, forward));
        EXPECT_FALSE(form::moveFocus(nullptr, forward));
        EXPECT_EQ(QApplication::focusWidget(), &form.first);
    }
}
