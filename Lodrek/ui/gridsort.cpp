/*
 * Works out the order of a grid's rows from its sort keys, and how a header click changes those
 * keys. GridSortOrder first turns each key column's cells into comparable values, so converting
 * and collating happen once per cell and not once per comparison, then sorts row indices and
 * leaves the rows alone. Entry i of the result is the old row that belongs at i, the form
 * GridModel::Permute takes.
 */
#include "ui/gridsort.h"

#include "core/textform.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QLocale>
#include <algorithm>
#include <numeric>

namespace {

// The order of the enumerators is the sort order between kinds, as compare() uses it.
enum class Kind : char { Null, Number, Date, Text };

// All three vectors are indexed by row. QCollatorSortKey has no default constructor, so text is
// not resized but gets one push per row, noText for cells that are not text; a missed push would
// shift the rows after it.
struct Column {
    std::vector<Kind> kind;
    std::vector<double> number; // numbers, and dates as Julian days
    std::vector<QCollatorSortKey> text;
};

int compare(const Column &c, std::size_t a, std::size_t b)
{
    if (c.kind[a] != c.kind[b])
        return c.kind[a] < c.kind[b] ? -1 : 1;
    switch (c.kind[a]) {
    case Kind::Number:
    case Kind::Date:
        return c.number[a] < c.number[b] ? -1 : c.number[a] > c.number[b] ? 1 : 0;
    case Kind::Text:
        return c.text[a].compare(c.text[b]);
    case Kind::Null:
        break;
    }
    return 0;
}

} // namespace

std::vector<std::size_t> GridSortOrder(std::size_t rowCount, const std::vector<GridSortKey> &keys,
                                       const std::function<QVariant(std::size_t row, int col)> &value,
                                       const std::function<const Converter &(int col)> &convert)
{
    // Text is ordered the Estonian way (š and ž after s and z, õ ä ö ü after
    // w), in the form the look-ups search it (searchForm), so case
    // alone orders nothing and a letter sorts the same however it is stored.
    QCollator coll{QLocale(QLocale::Estonian, QLocale::Estonia)};
    coll.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare by their value, so "A9" comes before "A10".
    coll.setNumericMode(true);
    const QCollatorSortKey noText = coll.sortKey(QString());
    std::vector<Column> columns(keys.size());
    for (std::size_t k = 0; k < keys.size(); ++k) {
        Column &c = columns[k];
        const Converter &conv = convert(keys[k].col);
        c.kind.resize(rowCount, Kind::Null);
        c.number.resize(rowCount, 0.0);
        c.text.reserve(rowCount);
        for (std::size_t r = 0; r < rowCount; ++r) {
            const QVariant v = conv.SortValue(value(r, keys[k].col));
            if (IsNull(v)) {
                c.text.push_back(noText);
                continue;
            }
            if (IsNumber(v)) {
                c.kind[r] = Kind::Number;
                c.number[r] = v.toDouble();
            } else if (v.typeId() == QMetaType::QDate) {
                c.kind[r] = Kind::Date;
                c.number[r] = double(v.toDate().toJulianDay());
            } else {
                c.kind[r] = Kind::Text;
                c.text.push_back(coll.sortKey(searchForm(v.toString())));
                continue;
            }
            c.text.push_back(noText);
        }
    }
    std::vector<std::size_t> order(rowCount);
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        for (std::size_t k = 0; k < keys.size(); ++k) {
            const int c = compare(columns[k], a, b);
            // Only a difference is turned round, so descending also puts empty cells last, while
            // ties go on to the next key.
            if (c != 0)
                return keys[k].descending ? c > 0 : c < 0;
        }
        return false;
    });
    return order;
}

std::vector<GridSortKey> GridSortKeysAfterClick(std::vector<GridSortKey> keys, int col, bool adding)
{
    auto it = std::find_if(keys.begin(), keys.end(), [&](const GridSortKey &k) { return k.col == col; });
    if (adding) {
        if (it != keys.end())
            it->descending = !it->descending;
        else
            keys.push_back({col, false});
    } else if (keys.size() == 1 && it != keys.end()) {
        it->descending = !it->descending;
    } else {
        // With keys on columns 2 and 5, a plain click on 5 leaves 5 alone, ascending even if it
        // was descending.
        keys = {{col, false}};
    }
    return keys;
}
