#pragma once

#include "data/entries.h"
#include "documents/docstore.h"
#include "documents/tradedocument.h"
#include "documents/validation.h"
#include "ui/combo.h"
#include "core/convert.h"
#include "ui/editfield.h"
#include "forms/docforms.h"
#include "ui/panel.h"
#include "forms/editorframe.h"

#include <QHash>
#include <vector>

// The editor of one trade document: header fields, the rows grid (edited in
// place) and the tax rows, with the total and the unpaid amount. The opener
// passes the document's id by reference (-1 for a new document) and finds in
// it afterwards the saved document's id, or -1 when the editor was left
// without saving. Everything it computes is docCalc's, checks validation's,
// writes DocumentStore's; the editor only moves values between them and its
// controls.
class DocDlg : public WithDocLayout<xParentCtrl> {
    Q_OBJECT
public:
    DocDlg(qint64 &id, const QString &docType, QWidget *parent = nullptr);
    ~DocDlg() override;

    void Activate() override;
    bool Key(QKeyEvent *e) override;

    void AddRow();
    void DeleteRow();
    void ShowEntries();
    void Print();
    void Help();
    void Save();
    void Discard();
    // The cursor row's item, cost and sum, then the tax rows and totals.
    void Recalculate();
    // The entry date follows the document date; the due date follows the
    // payment term (of the company on sales invoices, of the supplier on
    // purchase invoices); the client's reference number fills an empty field.
    void HeaderChanged();

    // The document as the editor shows it now.
    TradeDocument Document() const;
    qint64 DocId() const { return m_editor.id(); }
    const QString &DocType() const { return m_docType; }
    // The Params slots of the two grid layouts of a document type.
    static int RowGridSlot(const QString &docType);
    static int SumGridSlot(const QString &docType);
    static const QString &helpTopic();

    // In-place editors of the rows grid (reachable for tests).
    xCombo gridItemEdit;
    xCombo gridTaxEdit;
    xCombo gridAccountEdit;
    xCombo gridDepartmentEdit;
    xCombo gridProjectEdit;
    EditField gridDescriptionEdit;
    EditField gridAmountEdit;
    EditField gridPriceEdit;
    EditField gridDiscountEdit;

protected:
    void endPanel() override;

private:
    void setupGrids();
    void showDocument(const TradeDocument &doc);
    void fillSumGrid();
    DocRow rowAt(int row) const;
    // Whether the user changed the row: a new row, or a loaded one whose
    // cells differ from those it was loaded with.
    bool changedByUser(const DocRow &r) const;
    void writeRow(int row, const DocRow &r);
    void showTotals(const TradeDocument &doc);
    // doc with the tax rows and the totals as they were loaded or last saved.
    TradeDocument storedTotals(TradeDocument doc) const;
    // False, with the message shown, when the row's sum is past the amount limit.
    bool rowSumInRange(int row);
    bool validate(const TradeDocument &doc);
    // Shows a failed rule: its message, then the cursor on its row or the
    // focus in its field.
    void showFailure(const store::Refusal &f);

    ConvertDouble amountConvert{QStringLiteral("%4@!nl")};
    MoneyConvert priceConvert;
    ConvertDouble discountConvert{QStringLiteral("%1@!nl")};
    MoneyConvert sumConvert;
    ConvertDate dateConvert;

    EditorFrame m_editor;
    QString m_docType;
    DocumentStore m_store;
    bool m_entryNoPreset = false;
    double m_paidSum = 0;
    std::vector<TaxRow> m_taxRows;
    std::vector<TaxRow> m_storedTaxRows; // as loaded or last saved
    QVariant m_storedTotal;
    // The total and what is left to pay as shown, whole: the fields give
    // nothing past their limit, and a print shows what the books hold.
    QVariant m_shownTotal;
    QVariant m_shownUnpaid;
    // Stored rows the user deleted: the save deletes them and takes back
    // their stock.
    std::vector<DocRow> m_deletedRows;
    // Stored rows as loaded, by id: a row differing from its copy is changed.
    QHash<qint64, DocRow> m_loaded;
    Entries m_entries;
    bool m_recalculating = false;
    // Why the stored document could not be read; the editor then shows
    // less than is stored and must not save over it.
    QString m_loadError;
};
