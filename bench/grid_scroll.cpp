// Opens a grid of 100,000 rows the way a list panel does (rows appended one
// by one, formatted through the column converters) and scrolls it from top
// to bottom page by page, painting every page. Prints the times; run by hand:
//   QT_QPA_PLATFORM=offscreen ./bench_grid_scroll [rows] [all] [whole]
// "whole": the sums keep their values whole, as the invoice picker's do.
#include "core/convert.h"
#include "ui/editfield.h"
#include "ui/grid.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QScrollBar>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const auto asked = [&](const char *word) {
        for (int i = 2; i < argc; ++i)
            if (QByteArray(argv[i]) == word)
                return true;
        return false;
    };
    const bool whole = asked("whole");

    AxConvertDate dateConv;
    ConvertDouble money(QStringLiteral("%2@!nl"));
    convertZeroBlank unpaid(QStringLiteral("%2@!nl"));
    EditField codeEdit;
    EditField nameEdit;

    QElapsedTimer total;
    total.start();
    QElapsedTimer t;
    t.start();

    GridCtrl grid;
    grid.SelectRow(false).AbsoluteWidths().MultiSorting(false).EditAppended(false).TabLeavesGrid().EnterLikeTab();
    grid.AddIndex(QStringLiteral("ID"));
    grid.AddColumn(QStringLiteral("DOCNO"), QStringLiteral("Number"), 60).Edit(codeEdit);
    grid.AddColumn(QStringLiteral("DOCDATE"), QStringLiteral("Kuupäev"), 80).SetConvert(dateConv);
    grid.AddColumn(QStringLiteral("NAME"), QStringLiteral("Klient"), 160).Edit(nameEdit);
    grid.AddColumn(QStringLiteral("TOTALSUM"), QStringLiteral("Summa"), 80).SetConvert(money).AlignRight().Whole(whole);
    grid.AddColumn(QStringLiteral("PAYSUM"), QStringLiteral("Tasumata"), 80).SetConvert(unpaid).AlignRight().Whole(whole);
    grid.AddColumn(QStringLiteral("PAID"), QStringLiteral("Tasuda"), 50).Option();
    const QDate start(2015, 1, 1);
    for (int i = 0; i < rows; ++i) {
        const QVariantList values{i + 1,
                                  QString::number(100000 + i),
                                  start.addDays(i % 3650).toString(Qt::ISODate),
                                  QStringLiteral("Klient %1 OÜ").arg(i % 997),
                                  (i % 1000) * 12.34,
                                  (i % 3) ? 0.0 : 5.5,
                                  (i % 2) ? QStringLiteral("1") : QStringLiteral("0")};
        if (whole) {
            // As the invoice picker fills its rows: a row added, then its cells set.
            const int row = grid.Add();
            for (int c = 0; c < values.size(); ++c)
                grid.Set(row, c, values.at(c));
        } else {
            grid.Add(values);
        }
    }
    const qint64 fillMs = t.restart();

    grid.resize(800, 600);
    grid.show();
    grid.SetCursor(0);
    QApplication::processEvents();
    grid.viewport()->repaint();
    const qint64 openMs = t.restart();

    // Every row's unpaid sum set while the grid shows, as a picker that
    // marks its rows does.
    for (int r = 0; r < grid.GetCount(); ++r)
        grid.Set(r, 5, 1.5 + r);
    const qint64 updateMs = t.restart();

    // Scrolling as a user does: the thumb dragged down the whole list in
    // twenty steps, then a hundred pages down, each painted.
    QScrollBar *sb = grid.verticalScrollBar();
    for (int i = 1; i <= 20; ++i) {
        sb->setValue(sb->maximum() * i / 20);
        grid.viewport()->repaint();
    }
    sb->setValue(0);
    for (int i = 0; i < 100; ++i) {
        sb->setValue(sb->value() + sb->pageStep());
        grid.viewport()->repaint();
    }
    const qint64 scrollMs = t.restart();

    // Keyboard: to the last row and back, then a hundred cursor jumps of 30 rows.
    grid.GoEnd();
    grid.viewport()->repaint();
    grid.GoBegin();
    for (int i = 0; i < 100; ++i) {
        grid.SetCursor(std::min(grid.GetCount() - 1, grid.GetCursor() + 30));
        grid.viewport()->repaint();
    }
    const qint64 cursorMs = t.restart();

    // Optional: every page of the list painted once ("all").
    int pages = 0;
    qint64 allPagesMs = 0;
    if (asked("all")) {
        sb->setValue(0);
        while (sb->value() < sb->maximum()) {
            sb->setValue(sb->value() + sb->pageStep());
            grid.viewport()->repaint();
            ++pages;
        }
        allPagesMs = t.restart();
    }
    const qint64 totalMs = total.elapsed();

    std::printf("rows %d\n", rows);
    std::printf("fill (Add per row)          %6lld ms\n", static_cast<long long>(fillMs));
    std::printf("open (show, first paint)    %6lld ms\n", static_cast<long long>(openMs));
    std::printf("open total                  %6lld ms\n", static_cast<long long>(fillMs + openMs));
    std::printf("update (every row, shown)   %6lld ms\n", static_cast<long long>(updateMs));
    std::printf("scroll (20 drags, 100 pages) %6lld ms\n", static_cast<long long>(scrollMs));
    std::printf("cursor (end, 100 jumps)     %6lld ms\n", static_cast<long long>(cursorMs));
    if (pages > 0)
        std::printf("every page (%d), painted  %6lld ms\n", pages, static_cast<long long>(allPagesMs));
    std::printf("total                       %6lld ms\n", static_cast<long long>(totalMs));
    return 0;
}
