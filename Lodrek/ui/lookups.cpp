#include "ui/lookups.h"

#include <initializer_list>

namespace {
xPopUpTable &table(int which)
{
    static xPopUpTable tables[6];
    return tables[which];
}

// Value columns after the key: a caption with its width is shown, an empty
// caption is a further hidden value.
struct LookupColumn {
    const char *caption;
    int width;
};

void setColumns(xPopUpTable &t, std::initializer_list<LookupColumn> columns, int dropWidth)
{
    t.Reset();
    t.AddIndex();
    for (const LookupColumn &c : columns) {
        if (*c.caption)
            t.AddColumn(QString::fromUtf8(c.caption), c.width);
        else
            t.AddIndex();
    }
    t.displayColumn = 1;
    t.dropWidth = dropWidth;
}
} // namespace

xPopUpTable &clientLookup() { return table(0); }
xPopUpTable &accountLookup() { return table(1); }
xPopUpTable &departmentLookup() { return table(2); }
xPopUpTable &projectLookup() { return table(3); }
xPopUpTable &itemLookup() { return table(4); }
xPopUpTable &taxLookup() { return table(5); }

void SetLookupColumns()
{
    setColumns(clientLookup(), {{"Klient", 300}}, 300);
    setColumns(accountLookup(), {{"Konto", 70}, {"Nimetus", 200}, {"", 0}}, 270);
    setColumns(departmentLookup(), {{"Osakond", 70}, {"Nimi", 150}}, 220);
    setColumns(projectLookup(), {{"Projekt", 70}, {"Nimi", 150}}, 220);
    setColumns(itemLookup(), {{"Artikkel", 70}, {"Nimi", 150}, {"", 0}, {"", 0}}, 220);
    setColumns(taxLookup(), {{"Maks", 70}, {"Nimi", 150}, {"", 0}, {"", 0}, {"", 0}}, 220);
}
