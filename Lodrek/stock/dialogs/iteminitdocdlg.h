#pragma once

#include "forms/editorforms.h"
#include "forms/editorframe.h"
#include "stock/iteminitdoc.h"
#include "ui/combo.h"
#include "core/convert.h"
#include "ui/editfield.h"
#include "ui/panel.h"
#include "ui/popuptable.h"

#include <QHash>
#include <vector>

// The editor of one stock opening-balance document: its date and its rows
// (goods item, quantity, value, department; the unit price shown only). The
// opener passes the document's id by reference (-1 for a new one) and finds
// in it afterwards the saved document's id, or -1 when the editor was left
// without saving. Removed stored rows stay in the document, unseen, until it
// is saved: they are checked and printed with the others.
class ItemInitDocDlg : public WithItemInitDocLayout<xParentCtrl> {
    Q_OBJECT
public:
    explicit ItemInitDocDlg(qint64 &docIdRef, QWidget *parent = nullptr);
    ~ItemInitDocDlg() override;

    void Activate() override;
    bool Key(QKeyEvent *e) override;

    void AddRow();
    void DeleteRow();
    // The cursor row's state and price, and the total.
    void Recalc();
    void Print();
    void Help();
    void Save();
    void Cancel();

    // The document as the editor holds it now, removed rows in their place.
    ItemInitDoc Document() const;
    qint64 DocId() const { return m_editor.id(); }
    static const QString &helpTopic();
    // The print of a document: the rows as given, names from the items list.
    static QString printText(const ItemInitDoc &doc);

    // The goods the item cell offers (it outlives the cell editors bound to
    // it) and the cell editors, reachable for tests.
    xPopUpTable goodsList;
    xCombo itemCombo;
    xCombo departmentCombo;
    EditField amountEdit;
    EditField valueEdit;

private:
    void setupGrid();
    void load();
    ItemInitRow rowAt(int row) const;
    void addRow(const ItemInitRow &r);
    // The document's rows in order, each with its grid row (-1 for a removed one).
    std::vector<std::pair<ItemInitRow, int>> orderedRows() const;
    void storeGridState();

    ConvertDouble amountConvert{QStringLiteral("%4@!nl")};
    ConvertDouble priceConvert{QStringLiteral("%4@!nl")};
    MoneyConvert valueConvert;

    EditorFrame m_editor;
    ItemInitStore m_store;
    QString m_loadError;
    // Stored rows as loaded, by id: a loaded row differing from its copy is changed.
    QHash<qint64, ItemInitRow> m_loaded;
    // Removed stored rows with their place among the rows.
    std::vector<std::pair<int, ItemInitRow>> m_removed;
    int m_nextPlace = 0;
    bool m_recalculating = false;
};
