#include "ui/lookups.h"

namespace {
xPopUpTable &table(int which)
{
    static xPopUpTable tables[6];
    return tables[which];
}

void setColumns(xPopUpTable &t, const QStringList &captions, int dropWidth)
{
    t.Reset();
    t.AddIndex();
    for (const QString &c : captions)
        t.AddColumn(c);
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
    setColumns(clientLookup(), {QStringLiteral("Nimi")}, 300);
    setColumns(accountLookup(), {QStringLiteral("Konto"), QStringLiteral("Nimi"), QStringLiteral("D/K")}, 270);
    setColumns(departmentLookup(), {QStringLiteral("Kood"), QStringLiteral("Nimi")}, 220);
    setColumns(projectLookup(), {QStringLiteral("Kood"), QStringLiteral("Nimi")}, 220);
    setColumns(itemLookup(), {QStringLiteral("Kood"), QStringLiteral("Nimi"), QStringLiteral("Kulukonto"), QStringLiteral("Müügikonto")}, 220);
    setColumns(taxLookup(), {QStringLiteral("Kood"), QStringLiteral("Nimi"), QStringLiteral("Määr"), QStringLiteral("Sisend"), QStringLiteral("Väljund")}, 220);
}
