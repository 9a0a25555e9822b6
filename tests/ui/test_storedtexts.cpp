#include "ui/combo.h"
#include "ui/grid.h"
#include "ui/lookups.h"
#include "ui/popuptable.h"

#include "fieldentry.h"
#include "uitest.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

// Texts from books written elsewhere: letters decomposed (a base letter and
// its combining mark) and noncharacters. A field left alone reads them back
// as they are; a code field, a code's name and a list search find them by
// the same letters typed or pasted composed.

namespace {

struct StoredText {
    const char *name;
    QString stored; // as the books hold it
    QString typed;  // the same letters as the user types them
};

const std::vector<StoredText> &storedTexts()
{
    static const std::vector<StoredText> texts{
        {"decomposed", QStringLiteral(u"O\u0303unapuu"), QStringLiteral(u"Õunapuu")},
        {"decomposed code", QStringLiteral(u"MU\u0308U\u0308K"), QStringLiteral(u"MÜÜK")},
        {"noncharacter", QStringLiteral(u"Alfa\uFDD0 AS"), QStringLiteral(u"Alfa AS")},
        {"noncharacter at the end", QStringLiteral(u"Beeta\U0001FFFF"), QStringLiteral(u"Beeta")},
        {"both", QStringLiteral(u"Ka\u0308\uFFFEru"), QStringLiteral(u"Käru")},
    };
    return texts;
}

// Each stored text alone in its list, then beside the same letters stored
// as they are typed (books written before the unique index compared letters).
std::vector<std::pair<StoredText, bool>> storedTextsAloneAndBeside()
{
    std::vector<std::pair<StoredText, bool>> out;
    for (const bool bothForms : {false, true})
        for (const StoredText &t : storedTexts())
            out.emplace_back(t, bothForms);
    return out;
}

struct NamedConvert {
    const char *name;
    const Converter *convert;
};

const std::vector<NamedConvert> &textConverts()
{
    static const convertTrim trim;
    static const convertToUpper upper;
    static const convertToUpperAscii upperAscii;
    static const std::vector<NamedConvert> converts{
        {"plain", &StdConvert()}, {"trim", &trim}, {"upper", &upper}, {"upper ASCII", &upperAscii}};
    return converts;
}

// A look-up list as the code fields have it: a row of plain letters first
// (what a search that dropped the marks would find), then the row stored
// from elsewhere, and with bothForms after it a row of the same letters
// stored as they are typed.
void fillList(xPopUpTable &t, const StoredText &text, bool bothForms = false)
{
    t.Reset();
    t.AddIndex();
    t.AddColumn(QStringLiteral("Nimi"));
    t.displayColumn = 1;
    t.dropWidth = 300;
    QList<QVariantList> rows{{QString(), QString()},
                             {QStringLiteral("PLAIN"), QStringLiteral("Ounapuu Mu Alfa Beeta Karu")},
                             {QStringLiteral("KEY ") + text.stored, text.stored}};
    if (bothForms)
        rows.append({QStringLiteral("KEY ") + text.typed, text.typed});
    t.SetRows(rows);
}

} // namespace

// A field given a stored text and left alone reads it back byte for byte,
// whatever its converter; edited, it reads back composed and without
// noncharacters.
TEST(StoredTexts, AFieldLeftAloneReadsTheStoredTextBackAsItIs)
{
    for (const NamedConvert &c : textConverts()) {
        for (const StoredText &t : storedTexts()) {
            SCOPED_TRACE(std::string(c.name) + ", " + t.name);
            EditField field;
            field.SetConvert(*c.convert);
            field.SetData(t.stored);
            EXPECT_EQ(field.GetData().toString(), t.stored);
            EXPECT_FALSE(field.IsModified());
            // Focused, selected and left: still no change.
            ASSERT_TRUE(showActive(field));
            field.selectAll();
            field.deselect();
            field.clearFocus();
            EXPECT_EQ(field.GetData().toString(), t.stored);
        }
    }
    for (const StoredText &t : storedTexts()) {
        SCOPED_TRACE(t.name);
        EditField field;
        field.SetData(t.stored);
        ASSERT_TRUE(showActive(field));
        field.end(false);
        QTest::keyClicks(&field, QStringLiteral("x"));
        EXPECT_EQ(field.GetData().toString(), t.typed + QStringLiteral("x"));
    }
}

// A grid row opened with its editors and left, by the cursor and by
// acceptance, is no change.
TEST(StoredTexts, AGridRowOpenedAndLeftIsNoChange)
{
    GridCtrl grid;
    EditField code;
    convertToUpper upper;
    code.SetConvert(upper);
    EditField name;
    grid.AddIndex(QStringLiteral("ID"));
    grid.AddColumn(QStringLiteral("CODE"), QStringLiteral("Kood")).Edit(code);
    grid.AddColumn(QStringLiteral("NAME"), QStringLiteral("Nimi")).Edit(name);
    for (const StoredText &t : storedTexts())
        grid.Add({grid.GetCount() + 1, t.stored, t.stored});
    grid.resize(400, 300);
    ASSERT_TRUE(showActive(grid));
    int asked = 0;
    grid.WhenAcceptRow = [&] { asked += grid.GetRowOp(grid.GetEditRow()) == RowOp::None ? 0 : 1; };
    for (int r = 0; r < grid.GetCount(); ++r) {
        SCOPED_TRACE(storedTexts()[size_t(r)].name);
        ASSERT_TRUE(grid.SetCursor(r));
        ASSERT_TRUE(grid.StartEdit());
        name.setFocus();
        code.setFocus();
        if (r % 2 == 0) {
            ASSERT_TRUE(grid.EndEdit(true));
        }
    }
    ASSERT_TRUE(grid.SetCursor(0));
    EXPECT_EQ(asked, 0);
    for (int r = 0; r < grid.GetCount(); ++r) {
        EXPECT_EQ(grid.GetRowOp(r), RowOp::None);
        EXPECT_EQ(grid.Get(r, QStringLiteral("CODE")).toString(), storedTexts()[size_t(r)].stored);
        EXPECT_EQ(grid.Get(r, QStringLiteral("NAME")).toString(), storedTexts()[size_t(r)].stored);
    }
}

// Every way text enters a code field, with the row's letters typed composed
// and with the field's own text copied and pasted back: the field reads the
// stored row's key, byte for byte, and never "Sisestatud vigane väärtus!".
TEST(StoredTexts, ACodeFieldFindsAStoredRowByItsLettersHoweverTheyEnter)
{
    fieldentry::FieldEntryScope scope;
    std::vector<fieldentry::Way> ways{{"typed", [](EditField &f, const QString &t) { typeText(&f, t); }}};
    for (const fieldentry::Way &w : fieldentry::ways())
        ways.push_back(w);
    for (const auto &[t, bothForms] : storedTextsAloneAndBeside()) {
        xPopUpTable list;
        fillList(list, t, bothForms);
        const QString key = QStringLiteral("KEY ") + t.stored;
        // With both forms stored, the letters typed are the row stored as typed.
        const QString typedKey = bothForms ? QStringLiteral("KEY ") + t.typed : key;
        xCombo combo;
        combo.SetList(list);
        combo.resize(300, 24);
        ASSERT_TRUE(showActive(combo));
        combo.SetData(key);
        const QString ownText = combo.text();
        ASSERT_EQ(ownText, t.stored);
        for (const fieldentry::Way &w : ways) {
            for (const auto &[source, text] : {std::pair{"typed letters", t.typed}, std::pair{"its own text", ownText}}) {
                // Typing the own text key by key types its marks on their own.
                if (std::string_view(w.name) == "typed" && text == ownText)
                    continue;
                // Beside its twin, the own text is the row of the form its way
                // of entry leaves it in (most compose it).
                if (bothForms && text == ownText)
                    continue;
                SCOPED_TRACE(std::string(t.name) + (bothForms ? " beside its typed form, " : ", ") + w.name + ", " + source);
                combo.SetData(QVariant());
                combo.setFocus();
                w.enter(combo, text);
                const QVariant v = combo.GetData();
                EXPECT_FALSE(IsError(v)) << ErrorText(v).toStdString() << " for " << combo.text().toStdString();
                EXPECT_EQ(v.toString(), text == ownText ? key : typedKey);
            }
        }
    }
}

// The code's name and the row of a key: a key is found as stored, by its
// own bytes (the books hold every code in one spelling, the one the user's
// typing is read in); a code differing in case is another code.
TEST(StoredTexts, AKeyIsFoundAsStored)
{
    for (const StoredText &t : storedTexts()) {
        SCOPED_TRACE(t.name);
        SetLookupColumns();
        xPopUpTable &list = lookupList(LookupKind::Departments);
        list.SetRows({{QStringLiteral("OUNA"), QStringLiteral("OUNA"), QStringLiteral("Plain")},
                      {t.stored, t.stored, QStringLiteral("Stored")},
                      {t.typed, t.typed, QStringLiteral("Typed")}});
        EXPECT_EQ(list.FindKey(t.stored), 1);
        EXPECT_EQ(list.FindKey(t.typed), 2);
        const NameFinder names = lookupNames(LookupKind::Departments);
        EXPECT_EQ(names(t.stored), std::optional<QString>(QStringLiteral("Stored")));
        EXPECT_EQ(names(t.typed), std::optional<QString>(QStringLiteral("Typed")));
        EXPECT_EQ(list.FindKey(t.typed.toLower()), -1);
        list.Clear();
    }
}
