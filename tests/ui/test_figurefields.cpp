// A field of figures the user does not type into (a total, a balance) holds
// the largest figure its converter shows whole, however narrow its form
// places it; a field the user types into, or one of text, keeps its place.

#include "core/convert.h"
#include "data/values.h"
#include "ui/editfield.h"

#include "figuretest.h"
#include "uitest.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <functional>

TEST(FigureFieldTest, AReadOnlyFieldOfFiguresShowsTheLargestFigureWhole)
{
    const MoneyConvert money;
    const ConvertDouble quantity(QStringLiteral("%4@!nl"));
    const convertZeroBlank unpaid(QStringLiteral("%2@!nl"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    bold.setPixelSize(17);
    const struct {
        const char *name;
        const Converter &convert;
        std::function<void(EditField &)> readOnly;
        QFont font;
        bool keepsWhole;
    } cases[] = {
        {"a total", money, [](EditField &f) { f.SetReadOnlyField(); }, QApplication::font(), true},
        {"a bold total", money, [](EditField &f) { f.SetReadOnlyField(); }, bold, true},
        {"a balance", money, [](EditField &f) { f.SetNotEditable(); }, QApplication::font(), true},
        {"a quantity", quantity, [](EditField &f) { f.SetReadOnlyField(); }, QApplication::font(), true},
        {"an unpaid sum", unpaid, [](EditField &f) { f.SetReadOnlyField(); }, QApplication::font(), true},
        {"typed into", money, [](EditField &) {}, QApplication::font(), false},
        {"text", StdConvert(), [](EditField &f) { f.SetReadOnlyField(); }, QApplication::font(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(400, 100);
        EditField field(&window);
        // As a form sets a field up: its font, its converter, then read-only.
        field.setFont(c.font);
        field.SetConvert(c.convert);
        c.readOnly(field);
        field.setGeometry(10, 10, 40, 24); // the place a form gives it
        ASSERT_TRUE(showActive(window));
        field.SetData(-kAmountLimit);
        QApplication::processEvents();
        EXPECT_EQ(fieldShowsWhole(field, field.text()), c.keepsWhole) << field.text().toStdString() << " " << field.width();
        if (!c.keepsWhole) {
            EXPECT_EQ(field.width(), 40);
        }
    }
}
