#include "forms/formbuilder.h"
#include "support/programsources.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <gtest/gtest.h>

// Every limited field goes by the fields' one length rule (form::setMaxLength:
// a text that would not fit is refused whole), never by the line edit's own
// limit, which cuts a pasted text without a word.

TEST(FieldLength, EveryLimitedFieldGoesByTheFieldsRule)
{
    static const QRegularExpression call(QStringLiteral(R"((\w+\s*::\s*)?\bsetMaxLength\s*\()"));
    QStringList outside;
    int byTheRule = 0;
    for (const auto &[file, code] : programSources()) {
        for (auto m = call.globalMatch(code); m.hasNext();) {
            const QRegularExpressionMatch hit = m.next();
            if (hit.captured(1) == QStringLiteral("form::")) {
                ++byTheRule;
                continue;
            }
            // The rule's own declaration and definition.
            const bool own = file.startsWith(QStringLiteral("forms/formbuilder."))
                && code.left(hit.capturedStart()).trimmed().endsWith(QStringLiteral("void"));
            if (!own)
                outside.append(file + u':' + QString::number(code.left(hit.capturedStart()).count(u'\n') + 1));
        }
    }
    EXPECT_GT(byTheRule, 0) << "no form::setMaxLength found";
    EXPECT_TRUE(outside.isEmpty()) << "limits outside form::setMaxLength: " << outside.join(QStringLiteral(", ")).toStdString();
}

// The rule refuses an insert that would not fit whole, where the line edit's
// own limit would cut it.
TEST(FieldLength, TheRuleRefusesATextThatDoesNotFitWhole)
{
    QLineEdit field;
    form::setMaxLength(field, 5);
    field.setText(QStringLiteral("ab"));
    field.insert(QStringLiteral("cdef"));
    EXPECT_EQ(field.text(), QStringLiteral("ab"));
    field.insert(QStringLiteral("cde"));
    EXPECT_EQ(field.text(), QStringLiteral("abcde"));
}
