#include "core/convert.h"
#include "ui/dateedit.h"
#include "ui/editfield.h"

#include "fieldentry.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

// Every way text enters a field passes the field's one filter: what a paste,
// a drop or an input method puts in reads back as typing the same text does.

using namespace fieldentry;

namespace {

// A field of each kind the forms and grids use, on a window of its own.
struct FieldKind {
    const char *name;
    std::function<std::unique_ptr<EditField>()> make;
};

const MoneyConvert kMoney;
const convertToUpperAscii kUpperAscii;
const convertToUpper kUpper;
const xGDateConvert kGridDate;

std::unique_ptr<EditField> withConvert(const Converter &c)
{
    auto f = std::make_unique<EditField>();
    f->SetConvert(c);
    return f;
}

const std::vector<FieldKind> &kinds()
{
    static const std::vector<FieldKind> all{
        {"amount", [] { return withConvert(kMoney); }},
        {"number", [] { return std::unique_ptr<EditField>(std::make_unique<EditDouble>()); }},
        {"integer", [] { return std::unique_ptr<EditField>(std::make_unique<EditInt64>()); }},
        {"code", [] { return withConvert(kUpperAscii); }},
        {"upper", [] { return withConvert(kUpper); }},
        {"date", [] { return std::unique_ptr<EditField>(std::make_unique<AxEditDate>()); }},
        {"griddate", [] { return withConvert(kGridDate); }},
        {"text", [] { return std::make_unique<EditField>(); }},
    };
    return all;
}

struct EntryCase {
    const char *kind;
    QString text;
    QVariant value; // what typing it reads as
};

class FieldEntryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scope.translated()); }

    // A field of the kind, shown with the focus, as a form holds it.
    struct Open {
        QWidget window;
        std::unique_ptr<EditField> field;
        int actions = 0;
    };
    static std::unique_ptr<Open> open(const char *kind)
    {
        auto o = std::make_unique<Open>();
        for (const FieldKind &k : kinds())
            if (QByteArray(k.name) == kind)
                o->field = k.make();
        EXPECT_NE(o->field, nullptr) << kind;
        auto *layout = new QVBoxLayout(&o->window);
        layout->addWidget(o->field.get());
        o->field->WhenAction = [p = o.get()] { ++p->actions; };
        showActive(o->window);
        o->field->setFocus();
        return o;
    }

    fieldentry::FieldEntryScope scope;
};

} // namespace

TEST_F(FieldEntryTest, EveryWayInReadsAsTyping)
{
    const QDate july31(2015, 7, 31);
    const std::vector<EntryCase> cases{
        {"amount", QStringLiteral("−12,50"), -12.5},
        {"amount", QStringLiteral("–3,25"), -3.25},
        {"amount", QStringLiteral("1 234,50 €"), 1234.5},
        {"amount", QStringLiteral("EUR"), MakeError(QStringLiteral("Vigane number"))},
        {"number", QStringLiteral("－7.5"), -7.5},
        {"integer", QStringLiteral("−42"), qlonglong(-42)},
        {"integer", QStringLiteral("4 2x"), qlonglong(42)},
        {"integer", QStringLiteral("ab"), QVariant()},
        {"code", QStringLiteral("õun€"), QStringLiteral("OUN")},
        {"code", QStringLiteral("€§"), QVariant()},
        {"code", QStringLiteral("Straße"), QStringLiteral("STRAsE")},
        {"upper", QStringLiteral("šokk"), QStringLiteral("ŠOKK")},
        {"date", QStringLiteral("31/07/2015"), july31},
        {"date", QStringLiteral("31-07-2015x"), july31},
        {"date", QStringLiteral("kuu"), QVariant()},
        {"griddate", QStringLiteral("31,7,2015"), QStringLiteral("31.07.2015")},
        {"text", QStringLiteral("õun € −1"), QStringLiteral("õun € −1")},
    };
    for (const EntryCase &c : cases) {
        const auto typed = open(c.kind);
        typeText(typed->field.get(), c.text);
        const QString typedText = typed->field->text();
        const QVariant typedValue = typed->field->GetData();
        EXPECT_TRUE(SameCellValue(typedValue, c.value))
            << c.kind << " typed " << c.text.toStdString() << ": " << typedText.toStdString();
        for (const Way &way : ways()) {
            const auto o = open(c.kind);
            way.enter(*o->field, c.text);
            const std::string where = std::string(c.kind) + " by " + way.name + ": " + c.text.toStdString();
            EXPECT_EQ(o->field->text(), typedText) << where;
            EXPECT_TRUE(SameCellValue(o->field->GetData(), typedValue)) << where;
            EXPECT_EQ(o->field->IsModified(), !typedText.isEmpty()) << where;
            EXPECT_EQ(o->actions > 0, !typedText.isEmpty()) << where;
        }
    }
}

TEST_F(FieldEntryTest, ReadOnlyFieldTakesNothingInAnyWay)
{
    for (const Way &way : ways()) {
        const auto o = open("code");
        o->field->SetData(QStringLiteral("A1"));
        o->field->SetNotEditable();
        way.enter(*o->field, QStringLiteral("õun"));
        EXPECT_EQ(o->field->text(), QStringLiteral("A1")) << way.name;
        EXPECT_FALSE(o->field->IsModified()) << way.name;
    }
}

TEST_F(FieldEntryTest, RefusedDropLeavesItsSourceAlone)
{
    const auto o = open("integer");
    QMimeData data;
    data.setText(QStringLiteral("abc"));
    const QPoint at = o->field->rect().center();
    QDropEvent dropped(at, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(o->field.get(), &dropped);
    EXPECT_FALSE(dropped.isAccepted()); // a moving source keeps its text
    EXPECT_EQ(o->field->text(), QString());
}

TEST_F(FieldEntryTest, PasteGoesInAtTheCursorOverTheSelection)
{
    const auto o = open("amount");
    o->field->setText(QStringLiteral("100,00"));
    o->field->setSelection(0, 3);
    pasteFromMenu(*o->field, QStringLiteral("−7"));
    EXPECT_EQ(o->field->text(), QStringLiteral("-7,00"));
    EXPECT_EQ(o->field->GetData(), QVariant(-7.0));
}
