/*
 * Tests the xOption check box and the xOptionDisplay delegate, which both treat a stored "1" as
 * ticked. A value goes in through SetData, is toggled by mouse, key or click(), and is read back
 * with GetData. The central rule is that a null survives unless the box ends in another state,
 * which is also checked through an SQLite update.
 */
#include "ui/option.h"

#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// One round trip: set goes in, the box is clicked toggles times, then ticked and read are
// expected. {"1", 1, false, "0"} is a ticked flag cleared by one click; an invalid read means that
// null must come back.
struct FlagCase {
    QVariant set;
    int toggles;
    bool ticked;   // after the toggles
    QVariant read; // GetData after the toggles
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FlagCase.
void PrintTo(const FlagCase &c, std::ostream *os)
{
    *os << "set " << (c.set.isValid() ? c.set.toString().toStdString() : "NULL") << ", " << c.toggles << " toggles";
}

class XOptionFlags : public ::testing::TestWithParam<FlagCase> {};

} // namespace

TEST_P(XOptionFlags, NullKeptWhenUntouchedOrToggledBack)
{
    const FlagCase c = GetParam();
    xOption o;
    int toggles = 0;
    // Connected before SetData, so the count below also proves that loading a value does not
    // report a toggle.
    o.WhenToggle = [&] { ++toggles; };
    o.resize(80, 24);
    o.show();
    o.SetData(c.set);
    for (int i = 0; i < c.toggles; ++i)
        QTest::mouseClick(&o, Qt::LeftButton, {}, QPoint(8, 12));
    EXPECT_EQ(toggles, c.toggles);
    EXPECT_EQ(o.isChecked(), c.ticked);
    const QVariant v = o.GetData();
    // Validity is compared first because an invalid variant has no text to check. A valid result
    // is a string even when the integer 1 was set.
    EXPECT_EQ(v.isValid(), c.read.isValid());
    if (c.read.isValid()) {
        EXPECT_EQ(v.typeId(), QMetaType::QString);
        EXPECT_EQ(v.toString(), c.read.toString());
    }
    // Modified means touched, not changed: a null toggled twice reads back as null and still
    // counts as modified.
    EXPECT_EQ(o.IsModified(), c.toggles > 0);
}

INSTANTIATE_TEST_SUITE_P(Table, XOptionFlags,
                         ::testing::Values(FlagCase{QVariant(), 0, false, QVariant()}, FlagCase{QVariant(), 2, false, QVariant()},
                                           FlagCase{QVariant(), 1, true, QStringLiteral("1")},
                                           FlagCase{QStringLiteral("0"), 2, false, QStringLiteral("0")},
                                           FlagCase{QStringLiteral("0"), 0, false, QStringLiteral("0")},
                                           FlagCase{QStringLiteral("1"), 0, true, QStringLiteral("1")},
                                           FlagCase{QStringLiteral("1"), 1, false, QStringLiteral("0")},
                                           FlagCase{QVariant(1), 0, true, QStringLiteral("1")},
                                           FlagCase{QStringLiteral("x"), 0, false, QStringLiteral("0")}));

TEST(XOptionTest, FlagReadAsSqlNullIsWrittenBackAsNull)
{
    // SQLite gives a NULL text column as a typed null value, not an invalid
    // one; untouched or toggled back it must go back as NULL, not "" or "0".
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("xoption"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE T (FLAG TEXT)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO T VALUES (NULL)")));
        // The second pass selects the row again and relies on the first having left it NULL.
        for (int toggles : {0, 2}) {
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT FLAG FROM T")) && q.next());
            xOption o;
            o.SetData(q.value(0));
            for (int i = 0; i < toggles; ++i)
                o.click();
            EXPECT_FALSE(o.isChecked());
            QSqlQuery w(db);
            w.prepare(QStringLiteral("UPDATE T SET FLAG = ?"));
            w.addBindValue(o.GetData());
            ASSERT_TRUE(w.exec());
            // The table has one row, so the count is 1 if NULL was written and 0 if "" or "0" was.
            ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM T WHERE FLAG IS NULL")) && q.next());
            EXPECT_EQ(q.value(0).toInt(), 1) << toggles << " toggles";
        }
    }
    // Comes after the inner block so that the connection and its queries are gone by now; Qt warns
    // about removing a connection still in use.
    QSqlDatabase::removeDatabase(QStringLiteral("xoption"));
}

TEST(XOptionTest, SpaceTogglesLikeAClick)
{
    xOption o;
    o.SetData(QVariant());
    o.show();
    o.setFocus();
    QTest::keyClick(&o, Qt::Key_Space);
    EXPECT_EQ(o.GetData(), QVariant(QStringLiteral("1")));
}

TEST(XOptionDisplayTest, TickedOnlyForExactlyOne)
{
    EXPECT_TRUE(xOptionDisplay::IsTicked(QStringLiteral("1")));
    EXPECT_TRUE(xOptionDisplay::IsTicked(1));
    // The match is exact: "1 " with a trailing space is not trimmed into a tick.
    for (const QVariant &v : {QVariant(QStringLiteral("0")), QVariant(), QVariant(QString()), QVariant(QStringLiteral("x")),
                              QVariant(QStringLiteral("1 "))})
        EXPECT_FALSE(xOptionDisplay::IsTicked(v)) << v.toString().toStdString();
}

TEST(XOptionDisplayTest, PaintsTickedAndEmptyBoxesDifferently)
{
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), QStringLiteral("1"), Qt::EditRole);
    model.setData(model.index(1, 0), QStringLiteral("0"), Qt::EditRole);
    xOptionDisplay d;
    // Both images share size, background, rectangle and state, so any difference comes from the
    // flag value.
    QImage imgs[2];
    for (int r = 0; r < 2; ++r) {
        imgs[r] = QImage(40, 20, QImage::Format_ARGB32);
        imgs[r].fill(Qt::white);
        QPainter p(&imgs[r]);
        QStyleOptionViewItem opt;
        opt.rect = QRect(0, 0, 40, 20);
        opt.state = QStyle::State_Enabled;
        d.paint(&p, opt, model.index(r, 0));
    }
    EXPECT_NE(imgs[0], imgs[1]);
}
