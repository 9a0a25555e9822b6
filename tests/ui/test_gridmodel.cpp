// The rows of a grid as a model of their own: what the view is told, and the
// order of rows under sort keys as a plain function.

#include "ui/gridmodel.h"
#include "ui/gridsort.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives a grid's row model through a stub column source, and the sort function through lambdas
// over plain vectors, with no model at all. The stub gives column 1 a money converter and other
// columns the standard one, so shown text and stored value can be told apart. Appended rows are
// counted at once but reach the view only after an event loop pass or a Flush, so the model tests
// do one of these before checking indexes or signals.
class Columns : public GridColumnSource {
public:
    QString columnCaption(int col) const override { return QStringLiteral("C%1").arg(col); }
    const Converter &columnConvert(int col) const override { return col == 1 ? money : StdConvert(); }
    Qt::Alignment columnAlign(int) const override { return Qt::AlignRight; }
    ConvertDouble money{QStringLiteral("%2@!nl")};
};

} // namespace

TEST(GridModelTest, AppendedRowsReachTheViewInOneBatch)
{
    Columns cols;
    GridModel m(cols);
    m.AddColumn();
    m.AddColumn();
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(m.Append({QStringLiteral("r%1").arg(i), double(i)}), i);
    EXPECT_EQ(m.Count(), 100);
    EXPECT_EQ(m.rowCount(), 0); // not yet announced
    // Running the event loop lets the pending rows be announced: rowCount goes from 0 to 100 with
    // a single rowsInserted.
    QTest::qWait(1);
    EXPECT_EQ(m.rowCount(), 100);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(m.data(m.index(5, 1), Qt::DisplayRole), QVariant(QStringLiteral("5,00")));
    EXPECT_EQ(m.data(m.index(5, 1), Qt::EditRole), QVariant(5.0));
    EXPECT_EQ(m.headerData(1, Qt::Horizontal, Qt::DisplayRole), QVariant(QStringLiteral("C1")));
}

TEST(GridModelTest, ChangesGoThroughTheModelAndAreAnnounced)
{
    Columns cols;
    GridModel m(cols);
    m.AddColumn();
    m.AddColumn();
    m.Append({QStringLiteral("a"), 1.0});
    m.Append({QStringLiteral("b")}); // missing values are Null
    // Announces both rows now, so the spy made next counts only later changes.
    m.Flush();
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    m.SetValue(1, 1, 2.5);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m.Value(1, 1), QVariant(2.5));
    // With two columns the third value is dropped, and the whole row costs one dataChanged, not
    // one per cell.
    m.SetValues(0, {QStringLiteral("x"), 9.0, QStringLiteral("surplus")});
    EXPECT_EQ(m.Values(0), (QVariantList{QStringLiteral("x"), 9.0}));
    EXPECT_EQ(changed.count(), 2);
    m.SetValue(7, 0, 1); // outside: nothing
    EXPECT_FALSE(m.Value(7, 0).isValid());
    m.SetOp(0, RowOp::Update);
    m.SetOp(1, RowOp::Insert);
    EXPECT_EQ(m.Op(1), RowOp::Insert);
    m.ClearOps();
    EXPECT_EQ(m.Op(0), RowOp::None);
    EXPECT_EQ(m.Op(1), RowOp::None);

    m.SetInk(0, Qt::red);
    EXPECT_EQ(m.Ink(0), QColor(Qt::red));
    EXPECT_EQ(m.data(m.index(0, 0), Qt::ForegroundRole), QVariant(QColor(Qt::red)));
    EXPECT_FALSE(m.data(m.index(1, 0), Qt::ForegroundRole).isValid());

    // Unlike Append, this shows in rowCount without a Flush; the rows are now x, m, b.
    m.Insert(1, {QStringLiteral("m")});
    EXPECT_EQ(m.rowCount(), 3);
    EXPECT_EQ(m.Value(1, 0), QVariant(QStringLiteral("m")));
    // Entry i names the old row that moves to place i, so x, m, b becomes b, x, m.
    m.Permute({2, 0, 1});
    EXPECT_EQ(m.Value(0, 0), QVariant(QStringLiteral("b")));
    EXPECT_EQ(m.Value(1, 0), QVariant(QStringLiteral("x")));
    EXPECT_EQ(m.Value(2, 0), QVariant(QStringLiteral("m")));
    EXPECT_EQ(m.Ink(1), QColor(Qt::red)); // the colour goes with its row
    m.Remove(0);
    EXPECT_EQ(m.rowCount(), 2);
    // Widens the rows already there, from two values to three.
    m.AddColumn();
    EXPECT_EQ(m.Values(0).size(), 3);
    m.Clear();
    EXPECT_EQ(m.Count(), 0);
    EXPECT_EQ(m.Columns(), 3);
    m.RemoveColumns();
    EXPECT_EQ(m.Columns(), 0);
}

TEST(GridSortOrderTest, NullsFirstThenNumbersDatesTextsAndStableEitherWay)
{
    const std::vector<QVariant> cells = {QStringLiteral("b"), 2.0,       QVariant(), QDate(2020, 1, 2), 1.0, QStringLiteral("B"),
                                         QDate(2019, 5, 1),   QVariant()};
    auto value = [&](std::size_t r, int) { return cells[r]; };
    auto conv = [](int) -> const Converter & { return StdConvert(); };
    const std::vector<std::size_t> up = GridSortOrder(cells.size(), {{0, false}}, value, conv);
    // Nulls 2 and 7, numbers 4 and 1, dates 6 and 3, then "b" and "B", which tie and keep their
    // order.
    EXPECT_EQ(up, (std::vector<std::size_t>{2, 7, 4, 1, 6, 3, 0, 5}));
    const std::vector<std::size_t> down = GridSortOrder(cells.size(), {{0, true}}, value, conv);
    // Not the reverse of up: ties still run 0, 5 and 2, 7.
    EXPECT_EQ(down, (std::vector<std::size_t>{0, 5, 3, 6, 1, 4, 2, 7}));
    // A second key orders what the first leaves equal.
    const std::vector<QVariant> seconds = {1, 2, 3, 4, 5, 0, 7, 8};
    auto two = [&](std::size_t r, int col) { return col == 0 ? cells[r] : seconds[r]; };
    // The descending second key puts null row 7 (8) before row 2 (3); row 0 (1) stays before row 5
    // (0).
    const std::vector<std::size_t> both = GridSortOrder(cells.size(), {{0, false}, {1, true}}, two, conv);
    EXPECT_EQ(both, (std::vector<std::size_t>{7, 2, 4, 1, 6, 3, 0, 5}));
}
