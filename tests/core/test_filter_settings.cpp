/*
 * Pins down how a filter record is turned into text and read back, and how it is kept in numbered
 * slots. The first tests work on the record alone: a round trip, the exact order of its payload,
 * and refusal of damaged text. The slot tests go through storeFilter and loadFilter, whose state
 * lives in the shared ParamsLocal(), and the last one fixes the number given to a document type.
 */
#include "core/filtersettings.h"

#include "data/frame.h"
#include "data/globals.h"

#include <gtest/gtest.h>

namespace {

// A filter with dateTo left empty among filled fields, so that a round trip also covers an empty
// text between others.
FilterSettings sample()
{
    FilterSettings f;
    f.active = true;
    f.dateFrom = QStringLiteral("2016-01-01");
    f.dateTo = QString();
    f.client = QStringLiteral("KÜLA OÜ");
    f.account = QStringLiteral("1210");
    f.department = QStringLiteral("D1");
    f.project = QStringLiteral("P-9");
    f.paid = FilterSettings::Unpaid;
    return f;
}

// The slots outlive a test, so they are cleared on both sides of it: nothing stored earlier is
// seen, and nothing is left behind.
class FilterSlotsTest : public ::testing::Test {
protected:
    void SetUp() override { ParamsLocal().clear(); }
    void TearDown() override { ParamsLocal().clear(); }
};

} // namespace

TEST(FilterSettingsTest, RoundTripKeepsAllEightValues)
{
    const FilterSettings f = sample();
    FilterSettings back;
    ASSERT_TRUE(back.loadFromString(f.storeAsString()));
    EXPECT_EQ(back, f);
    EXPECT_TRUE(back.dateTo.isEmpty());

    const FilterSettings empty;
    // Starts from a filled record, so loading the empty one has to overwrite old values, not just
    // skip empty fields.
    FilterSettings back2 = sample();
    ASSERT_TRUE(back2.loadFromString(empty.storeAsString()));
    EXPECT_EQ(back2, empty);
}

TEST(FilterSettingsTest, PayloadIsFieldsInOrder)
{
    FilterSettings f;
    f.active = true;
    f.dateTo = QStringLiteral("2016-02-29");
    f.paid = FilterSettings::PaidOnly;
    FrameWriter expected;
    expected.boolean(true);
    expected.text(QString());
    expected.text(QStringLiteral("2016-02-29"));
    // The four texts that follow the two dates.
    for (int i = 0; i < 4; ++i)
        expected.text(QString());
    // PaidOnly is stored as the number 2; renumbering the choices would change what stored filters
    // mean.
    expected.int32(2);
    EXPECT_EQ(frame::storeAsString([&](FrameWriter &w) { f.write(w); }),
              frame::storeAsString([&](FrameWriter &w) { w = expected; }));
}

TEST(FilterSettingsTest, DamagedTextLeavesTheRecordAsItWas)
{
    const QString good = sample().storeAsString();
    const FilterSettings before = sample();
    const QStringList damaged{
        QStringLiteral("x"),
        good.left(good.size() - 3),
        QStringLiteral("X") + good.mid(1), // the frame's marker
        // A record of another layout: one text short.
        frame::storeAsString([](FrameWriter &w) {
            // Five texts where the record has six, so the number comes where a text is due.
            w.boolean(true);
            for (int i = 0; i < 5; ++i)
                w.text(QStringLiteral("a"));
            w.int32(1);
        }),
        // One field too many.
        frame::storeAsString([](FrameWriter &w) {
            sample().write(w);
            w.int32(7);
        }),
    };
    for (const QString &text : damaged) {
        FilterSettings f = before;
        EXPECT_FALSE(f.loadFromString(text)) << text.toStdString();
        EXPECT_EQ(f, before);
    }
}

TEST_F(FilterSlotsTest, EmptyOrDamagedSlotGivesTheEmptyFilter)
{
    EXPECT_EQ(loadFilter(FilterSlot::SalesInvoices), FilterSettings{});
    EXPECT_EQ(loadFilter(FilterSlot::SalesInvoices).buttonImage(), QStringLiteral("Filter"));
    ParamsLocal().setSlot(FilterSlot::SalesInvoices, QStringLiteral("damaged"));
    EXPECT_EQ(loadFilter(FilterSlot::SalesInvoices), FilterSettings{});
}

TEST_F(FilterSlotsTest, SalesAndPurchaseInvoicesKeepSeparateSlots)
{
    FilterSettings sales = sample();
    FilterSettings purchases;
    purchases.active = true;
    purchases.dateTo = QStringLiteral("2015-12-31");
    // Stored by document type but read back by number: "A" is slot 1 and "B" is slot 0.
    storeFilter(FilterSlot::forDocType(QStringLiteral("A")), sales);
    storeFilter(FilterSlot::forDocType(QStringLiteral("B")), purchases);
    EXPECT_EQ(loadFilter(1), sales);
    EXPECT_EQ(loadFilter(0), purchases);
    EXPECT_EQ(loadFilter(0).buttonImage(), QStringLiteral("FilterOn"));
}

TEST(FilterSlotTest, SlotOfEachDocumentType)
{
    const std::pair<const char *, int> table[] = {{"B", 0}, {"A", 1}, {"C", 2}, {"D", 3},  {"E", 4},  {"F", 5}, {"G", 6},
                                                  {"H", 7}, {"I", 8}, {"J", 9}, {"L", 11}, {"K", -1}, {"", -1}, {"AB", -1}};
    for (const auto &[type, slot] : table)
        EXPECT_EQ(FilterSlot::forDocType(QString::fromLatin1(type)), slot) << type;
}
