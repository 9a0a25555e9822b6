#include "core/convert.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

// The cells the editors compare with what was loaded: an entry that does not
// read (an error value) is a change from an empty cell and from any text,
// even its own message.
TEST(SameCellValue, ErrorsAreNeitherNullNorText)
{
    const QVariant invalid = MakeError(kComboError);
    const QVariant otherError = MakeError(QStringLiteral("Vigane kuupäev"));
    const struct {
        QVariant a;
        QVariant b;
        bool same;
    } cases[] = {
        {QVariant(), QVariant(), true},
        {QVariant(), QString(), true},
        {QVariant(), invalid, false},
        {QString(), invalid, false},
        {invalid, MakeError(kComboError), true},
        {invalid, otherError, false},
        {invalid, kComboError, false},
        {invalid, 0.0, false},
        {1, 1.0, true},
        {0.13, 0.125, false},
        {QStringLiteral("1200"), 1200, true},
        {QStringLiteral("MYYK"), QStringLiteral("MYYK"), true},
        {QStringLiteral("MYYK"), QStringLiteral("YLD"), false},
        {QDate(2025, 1, 31), QDate(2025, 2, 1), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(DisplayText(c.a).toStdString() + " / " + DisplayText(c.b).toStdString());
        EXPECT_EQ(SameCellValue(c.a, c.b), c.same);
        EXPECT_EQ(SameCellValue(c.b, c.a), c.same);
    }
}

} // namespace
