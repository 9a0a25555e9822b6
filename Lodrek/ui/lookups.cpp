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

void setColumns(xPopUpTable &t, std::initializer_list<LookupColumn> columns, int dropWidth, int secondColumn)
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
    t.secondColumn = secondColumn;
}
} // namespace

// Indexed by LookupKind.
xPopUpTable &clientLookup() { return table(int(LookupKind::Clients)); }
xPopUpTable &accountLookup() { return table(int(LookupKind::Accounts)); }
xPopUpTable &departmentLookup() { return table(int(LookupKind::Departments)); }
xPopUpTable &projectLookup() { return table(int(LookupKind::Projects)); }
xPopUpTable &itemLookup() { return table(int(LookupKind::Items)); }
xPopUpTable &taxLookup() { return table(int(LookupKind::Taxes)); }

void SetLookupColumns()
{
    // Clients show names and take codes too; the others show codes and take names too.
    setColumns(clientLookup(), {{"Klient", 300}}, 300, 0);
    setColumns(accountLookup(), {{"Konto", 70}, {"Nimetus", 200}, {"", 0}}, 270, 2);
    setColumns(departmentLookup(), {{"Osakond", 70}, {"Nimi", 150}}, 220, 2);
    setColumns(projectLookup(), {{"Projekt", 70}, {"Nimi", 150}}, 220, 2);
    setColumns(itemLookup(), {{"Artikkel", 70}, {"Nimi", 150}, {"", 0}, {"", 0}}, 220, 2);
    setColumns(taxLookup(), {{"Maks", 70}, {"Nimi", 150}, {"", 0}, {"", 0}, {"", 0}}, 220, 2);
}

xPopUpTable &lookupList(LookupKind kind) { return table(int(kind)); }

NameFinder lookupNames(LookupKind kind)
{
    // The client list holds the name right after the key; the others repeat the code first.
    const int nameIndex = kind == LookupKind::Clients ? 1 : 2;
    return [&list = lookupList(kind), nameIndex](const QString &code) -> std::optional<QString> {
        const int row = list.FindKey(code);
        if (row < 0)
            return std::nullopt;
        return list.Get(row, nameIndex).toString();
    };
}

bool refillLookup(LookupKind kind, const QSqlDatabase &db, QString *error)
{
    QList<QVariantList> rows;
    if (!readLookupRows(db, kind, rows, error))
        return false;
    if (kind == LookupKind::Clients)
        rows.prepend(QVariantList{QVariant(), QVariant()}); // the "no client" choice
    lookupList(kind).SetRows(std::move(rows));
    return true;
}

bool refillLookups(const QSqlDatabase &db, QString *error)
{
    for (LookupKind kind : {LookupKind::Clients, LookupKind::Accounts, LookupKind::Departments, LookupKind::Projects,
                            LookupKind::Items, LookupKind::Taxes}) {
        if (!refillLookup(kind, db, error))
            return false;
    }
    return true;
}
