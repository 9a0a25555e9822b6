#include "core/convert.h"
#include "ui/dateedit.h"
#include "ui/editfield.h"

#include "fieldentry.h"
#include "pastedfigures.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <algorithm>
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
const ConvertDouble kQuantity(QStringLiteral("%4@!nl"));
const convertZeroBlank kRate(QStringLiteral("%2@!nl"));
const ConvertDouble kDiscount(QStringLiteral("%1@!nl"));
const convertToUpperAscii kUpperAscii;
const convertToUpper kUpper;
const convertTrim kName;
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
        {"quantity", [] { return withConvert(kQuantity); }},
        {"rate", [] { return withConvert(kRate); }},
        {"discount", [] { return withConvert(kDiscount); }},
        {"number", [] { return std::unique_ptr<EditField>(std::make_unique<EditDouble>()); }},
        {"integer", [] { return std::unique_ptr<EditField>(std::make_unique<EditInt64>()); }},
        {"code", [] { return withConvert(kUpperAscii); }},
        {"upper", [] { return withConvert(kUpper); }},
        {"date", [] { return std::unique_ptr<EditField>(std::make_unique<AxEditDate>()); }},
        {"griddate", [] { return withConvert(kGridDate); }},
        {"name", [] { return withConvert(kName); }},
        {"text", [] { return std::make_unique<EditField>(); }},
    };
    return all;
}

struct EntryCase {
    const char *kind;
    QString text;
    QVariant value; // what typing it reads as
    // A figure with a character its filter refuses: typed, the key is
    // refused; pasted, the whole text (the field stays empty).
    bool pasteRefused = false;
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
        {"amount", QStringLiteral("EUR"), MakeError(QStringLiteral("Vigane number")), true},
        {"number", QStringLiteral("－7.5"), -7.5},
        {"integer", QStringLiteral("−42"), qlonglong(-42)},
        {"integer", QStringLiteral("4 2x"), qlonglong(42), true},
        {"integer", QStringLiteral("ab"), QVariant()},
        {"code", QStringLiteral("õun€"), QStringLiteral("OUN")},
        {"code", QStringLiteral("€§"), QVariant()},
        {"code", QStringLiteral("Straße"), QStringLiteral("STRAsE")},
        {"upper", QStringLiteral("šokk"), QStringLiteral("ŠOKK")},
        {"date", QStringLiteral("31/07/2015"), july31},
        {"date", QStringLiteral("31-07-2015x"), july31, true},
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
            // AltGr's keys are typing, one character each.
            const bool refused = c.pasteRefused && QByteArray(way.name) != "AltGr key";
            const QString expected = refused ? QString() : typedText;
            EXPECT_EQ(o->field->text(), expected) << where;
            EXPECT_TRUE(SameCellValue(o->field->GetData(), refused ? QVariant() : typedValue)) << where;
            EXPECT_EQ(o->field->IsModified(), !expected.isEmpty()) << where;
            EXPECT_EQ(o->actions > 0, !expected.isEmpty()) << where;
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

// Every minus the world writes, and an accountant's parentheses, put before
// a figure by every way in, read negative in every field of amounts,
// quantities, rates and integers.
TEST_F(FieldEntryTest, EveryMinusByEveryWayInReadsNegative)
{
    QStringList minuses;
    for (const char32_t c : pastedfigures::minuses())
        minuses.append(QString::fromUcs4(&c, 1));
    const struct {
        const char *kind;
        QString digits;
        QVariant negative;
    } figures[] = {
        {"amount", QStringLiteral("12,50"), -12.5},
        {"quantity", QStringLiteral("1,2345"), -1.2345},
        {"rate", QStringLiteral("20"), -20.0},
        {"number", QStringLiteral("7.5"), -7.5},
        {"integer", QStringLiteral("42"), qlonglong(-42)},
    };
    for (const auto &figure : figures) {
        const auto o = open(figure.kind);
        QStringList texts{u'(' + figure.digits + u')'};
        for (const QString &minus : minuses)
            texts.append(minus + figure.digits);
        for (const Way &way : ways()) {
            for (const QString &text : texts) {
                o->field->SetData(QVariant());
                way.enter(*o->field, text);
                EXPECT_TRUE(SameCellValue(o->field->GetData(), figure.negative))
                    << figure.kind << " by " << way.name << ": U+" << std::hex << unsigned(text.at(0).unicode()) << " "
                    << o->field->text().toStdString();
            }
        }
    }
}

// No control or format character enters a field by any way in: each is
// dropped, as typing drops it, and a tab or line break within a pasted text
// is a space (a key's Enter or Tab moves on, so typing makes none); a
// figure pasted with one within it is refused.
TEST_F(FieldEntryTest, NoControlCharacterEntersAFieldByAnyWayIn)
{
    const struct {
        const char *kind;
        QString text;
        QString pasted; // the field's text by a paste, drop or input method
        QString typed;  // by the keys, one character each
    } cases[] = {
        {"code", QStringLiteral("1234\tKassa"), QStringLiteral("1234 KASSA"), QStringLiteral("1234KASSA")},
        {"code", QStringLiteral("EE38 2200\t2210\r\n2014 5685\n"), QStringLiteral("EE38 2200 2210 2014 5685"),
         QStringLiteral("EE38 220022102014 5685")},
        {"upper", QStringLiteral("Müük\t2"), QStringLiteral("MÜÜK 2"), QStringLiteral("MÜÜK2")},
        {"name", QStringLiteral("Alfa AS\tTallinn"), QStringLiteral("Alfa AS Tallinn"), QStringLiteral("Alfa ASTallinn")},
        {"text", QStringLiteral("Kaup A\t2\t10,00"), QStringLiteral("Kaup A 2 10,00"), QStringLiteral("Kaup A210,00")},
        {"upper", QStringLiteral("Müük\nTallinn"), QStringLiteral("MÜÜK TALLINN"), QStringLiteral("MÜÜKTALLINN")},
        {"name", QStringLiteral("Alfa AS\r\nTallinn"), QStringLiteral("Alfa AS Tallinn"), QStringLiteral("Alfa ASTallinn")},
        {"text", QStringLiteral("\uFEFFAlfa\u200B AS\u00AD\t\u001B"), QStringLiteral("Alfa AS"), QStringLiteral("Alfa AS")},
        {"text", QStringLiteral("Rida\u2028teine\u0085kolmas"), QStringLiteral("Rida teine kolmas"),
         QStringLiteral("Ridateinekolmas")},
        {"date", QStringLiteral("31.07.2015\n"), QStringLiteral("31.07.2015"), QStringLiteral("31.07.2015")},
        {"griddate", QStringLiteral("\t31.07.2015\r\n"), QStringLiteral("31.07.2015"), QStringLiteral("31.07.2015")},
        {"amount", QStringLiteral("-12,50\r\n"), QStringLiteral("-12,50"), QStringLiteral("-12,50")},
        {"integer", QStringLiteral("4\t2\n"), QString(), QStringLiteral("42")},
        {"amount", QStringLiteral("2\t15,00"), QString(), QStringLiteral("215,00")},
        {"number", QStringLiteral("\u20287.5\u2029"), QStringLiteral("7.5"), QStringLiteral("7.5")},
    };
    for (const auto &c : cases) {
        const auto typed = open(c.kind);
        typeText(typed->field.get(), c.text);
        EXPECT_EQ(typed->field->text(), c.typed) << c.kind << " typed " << c.text.toStdString();
        for (const Way &way : ways()) {
            const auto o = open(c.kind);
            way.enter(*o->field, c.text);
            // AltGr's keys are typing, one character each.
            const QString &expected = QByteArray(way.name) == "AltGr key" ? c.typed : c.pasted;
            EXPECT_EQ(o->field->text(), expected) << c.kind << " by " << way.name << ": " << c.text.toStdString();
        }
    }
}

// Each paste and drop is one step of undo, as in a plain line edit: typing
// "12", pasting "3 456" and Ctrl+Z leave "12", whatever the paste replaced.
TEST_F(FieldEntryTest, EachPasteIsOneStepOfUndo)
{
    const std::vector<QByteArray> pastes{"Ctrl+V", "Shift+Insert", "menu", "middle button", "drop"};
    for (const char *kind : {"text", "amount", "integer"}) {
        for (const Way &way : ways()) {
            if (std::find(pastes.begin(), pastes.end(), QByteArray(way.name)) == pastes.end())
                continue;
            for (const bool selected : {false, true}) {
                const std::string what = std::string(kind) + " by " + way.name + (selected ? " over a selection" : "");
                const auto o = open(kind);
                typeText(o->field.get(), QStringLiteral("12"));
                if (selected)
                    o->field->setSelection(1, 1);
                way.enter(*o->field, QStringLiteral("3 456")); // the filtered paste too
                EXPECT_NE(o->field->text(), QStringLiteral("12")) << what;
                QTest::keyClick(o->field.get(), Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(o->field->text(), QStringLiteral("12")) << what;
                QTest::keyClick(o->field.get(), Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(o->field->text(), QString()) << what;
            }
        }
    }
}

// A figure pasted into a field of amounts, quantities, rates or whole
// numbers, by every way in, reads as the value it shows or is refused whole
// (the field stays as it was): two cells of a spreadsheet are never one
// figure, and no character is dropped from inside one.
TEST_F(FieldEntryTest, APastedFigureReadsWholeOrIsRefusedByEveryWayIn)
{
    using namespace pastedfigures;
    for (const char *kind : {"integer", "amount", "quantity", "rate", "discount", "number"}) {
        const auto o = open(kind);
        for (const Way &way : ways()) {
            if (QByteArray(way.name) == "AltGr key")
                continue; // typing: each key is a text of its own
            for (const Case &c : cases()) {
                const QVariant value = QByteArray(kind) == "integer" ? c.whole : c.decimal;
                const std::string what = std::string(kind) + " by " + way.name + ": " + c.text.toStdString();
                o->field->SetData(QVariant());
                way.enter(*o->field, c.text);
                const bool isRefused = IsError(value); // the field stays empty
                EXPECT_TRUE(SameCellValue(o->field->GetData(), isRefused ? QVariant() : value))
                    << what << " reads " << o->field->text().toStdString();
                if (isRefused) {
                    EXPECT_EQ(o->field->text(), QString()) << what;
                    EXPECT_FALSE(o->field->IsModified()) << what;
                }
            }
        }
    }
}

// A paste is one step of undo on both sides, as in a plain line edit:
// "12" typed, "34" pasted, "5" typed, and Ctrl+Z leaves "1234", then "12";
// into an empty field, a paste and typing after it are two steps.
TEST_F(FieldEntryTest, APasteIsOneStepOfUndoOnBothSides)
{
    for (const char *kind : {"text", "amount", "integer"}) {
        for (const Way &way : ways()) {
            if (QByteArray(way.name) == "AltGr key")
                continue; // typing
            const std::string what = std::string(kind) + " by " + way.name;
            {
                const auto o = open(kind);
                typeText(o->field.get(), QStringLiteral("12"));
                way.enter(*o->field, QStringLiteral("34"));
                typeText(o->field.get(), QStringLiteral("5"));
                ASSERT_EQ(o->field->text(), QStringLiteral("12345")) << what;
                QTest::keyClick(o->field.get(), Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(o->field->text(), QStringLiteral("1234")) << what;
                QTest::keyClick(o->field.get(), Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(o->field->text(), QStringLiteral("12")) << what;
                QTest::keyClick(o->field.get(), Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(o->field->text(), QString()) << what;
            }
            {
                const auto o = open(kind);
                way.enter(*o->field, QStringLiteral("34"));
                typeText(o->field.get(), QStringLiteral("5"));
                QTest::keyClick(o->field.get(), Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(o->field->text(), QStringLiteral("34")) << what << " into an empty field";
                QTest::keyClick(o->field.get(), Qt::Key_Z, Qt::ControlModifier);
                EXPECT_EQ(o->field->text(), QString()) << what << " into an empty field";
            }
        }
    }
}
