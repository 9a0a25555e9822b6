#pragma once

#include "core/textform.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>

class QTableView;
class QWidget;

// A look-up table: rows of values (value index 0 is the key) that code
// combos show, complete and match, and that drops down under a combo. It is a
// model, not a widget, so the six shared tables can live for the whole
// process; the drop-down view is made on demand and shares the model, so a
// table refilled in place is seen by every bound combo at once.
//
//   t.AddIndex();                 // value 0: the key, never shown
//   t.AddColumn("Nimi", 200);     // value 1, shown
//   t.displayColumn = 1; t.dropWidth = 300;
//   t.Add({"10", "Alfa AS"});
class xPopUpTable : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit xPopUpTable(QObject *parent = nullptr);
    ~xPopUpTable() override;

    int dropWidth = 200;   // pixels, width of the dropped table
    int displayColumn = 0; // value index whose text combos show and match
    // The value index whose text a combo takes typed beside the display
    // text: the code of a list that shows names, the name of one that shows
    // codes, so that either finds the row; -1 for none.
    int secondColumn = -1;

    // Value columns in value-index order.
    void AddIndex();                                       // a hidden value
    void AddColumn(const QString &caption, int width = 0); // a shown value
    int GetIndexCount() const { return int(m_columns.size()); }
    void Reset(); // no columns, no rows

    // Rows.
    void Clear();
    void Add(const QVariantList &values); // missing values are Null
    // Replaces all rows in one go (a refill in place).
    void SetRows(QList<QVariantList> rows);
    int GetCount() const { return int(m_rows.size()); }
    QVariant Get(int row, int index) const;
    const QVariantList &GetRow(int row) const;

    // Texts compare as they are stored first, then in their searchForm
    // (core/textform.h): a name stored with its letters decomposed is found
    // by them typed or pasted, and of two names of the same letters in two
    // forms the one stored as the text is written is found.
    // The first row whose text at value index `column` begins with key as
    // it is, else the first that begins with it in its form, case ignored;
    // -1 when key is Null/empty or nothing matches.
    int FindPrefix(const QVariant &key, int column) const;
    // The first row whose key (value 0, a code, stored in one spelling)
    // equals key; -1 when none.
    int FindKey(const QVariant &key) const;
    // The first row whose display text equals text exactly, else the first
    // whose display text is text in another form, case ignored; -1 when none.
    int FindDisplay(const QString &text) const;
    // The row a text typed into a combo stands for, and the value index of
    // the text it matched: a row whose display text is the text, else one
    // whose second text is it (each exactly, else in its form, case
    // ignored), else the first row whose display text begins with it, else
    // the first whose second text does (FindPrefix). Row -1 when none.
    struct Typed {
        int row = -1;
        int column = -1;
    };
    Typed FindTyped(const QString &text) const;

    // Cursor (the row the dropped table highlights); -1 for none.
    int GetCursor() const { return m_cursor; }
    void SetCursor(int row);
    void KillCursor() { SetCursor(-1); }

    // Run when the user picks a row in the dropped table; the cursor is on it.
    // Shared tables: whichever combo dropped the table last owns it.
    std::function<void()> WhenSelect;

    // Drops the table down under owner with the given width (dropWidth when
    // <= 0), whole on the screen (dropPlacement). The view closes on a pick,
    // Esc or a click outside.
    void PopUp(QWidget *owner, int width = 0);
    void CloseDrop();
    bool IsOpen() const;
    QTableView *DropView() const; // the open view, for tests; nullptr when closed
    // Picks the row as a click in the dropped table would.
    void Pick(int row);

    // QAbstractTableModel: the shown columns.
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    struct Column {
        QString caption;
        int width = 0;
        bool shown = false;
    };
    void invalidate();
    void buildHashes() const;

    int valueIndexOfShown(int section) const;
    // The first row whose text at value index column is text exactly, else
    // in its form, case ignored; -1 when none.
    int findWhole(const QString &text, int column) const;

    QList<Column> m_columns;
    QList<QVariantList> m_rows;
    int m_cursor = -1;
    mutable bool m_hashed = false;
    mutable QHash<QString, int> m_keyHash;         // key text -> first row
    mutable QHash<QString, int> m_displayHash;     // display text's form -> first row
    mutable QHash<QString, int> m_displayTextHash; // display text -> first row
    mutable QList<QString> m_displayForms;         // each row's display text's form
    mutable int m_hashedDisplayColumn = -1;
    QPointer<QTableView> m_view;
};
