#pragma once

#include "data/entries.h"
#include "forms/docforms.h"
#include "forms/editorframe.h"
#include "payments/paymentdocument.h"
#include "payments/paymentstore.h"
#include "ui/combo.h"
#include "core/convert.h"
#include "ui/editfield.h"
#include "ui/panel.h"

#include <QHash>
#include <functional>
#include <vector>

class PaymentListDlg;

// The editor of one payment document: header fields, the rows grid (edited
// in place) and the total. The opener passes the document's id by reference
// (-1 for a new document) and finds in it afterwards the saved document's
// id, or -1 when the editor was cancelled. Picks of invoices and deleted
// rows stay in the editor until the save, which writes the document and the
// remainders of its invoices in one transaction; a cancel writes nothing.
// What it computes is payCalc's, checks and writes are PaymentStore's.
class PayDocDlg : public WithPayDocLayout<xParentCtrl> {
    Q_OBJECT
public:
    PayDocDlg(qint64 &id, const QString &docType, QWidget *parent = nullptr);
    ~PayDocDlg() override;

    void Activate() override;
    bool Key(QKeyEvent *e) override;

    void PickInvoices();
    void AddRow();
    void DeleteRow();
    void ShowEntries();
    void Print();
    void ShowHelp();
    void Save();
    void Cancel();
    // After a cell's edit: its amount in cents, the total anew.
    void RowChanged();
    // The row editors but "Summa" editable or not: an invoice row's other
    // cells are the invoice's and never editable; every row takes its sum.
    void SetRowEditable(bool editable);

    // The document as the editor shows it now (deleted stored rows last).
    PaymentDocument Document() const;
    qint64 DocId() const { return m_editor.id(); }
    const QString &DocType() const { return m_docType; }
    static int LayoutSlot(const QString &docType); // Params: 16, 18, 20, 22
    static const QString &helpTopic();

    // Runs the picker modally; tests replace it
    // (payments/dialogs/paydocdlg_fortests.h).
    using PickerRunner = std::function<int(PaymentListDlg &)>;

    // In-place editors of the rows grid (reachable for tests).
    xCombo rowAccount;
    xCombo rowDepartment;
    xCombo rowProject;
    EditField rowDescription;
    EditField rowInvoiceNo;
    EditField rowSum;

protected:
    void endPanel() override;

private:
    void setupGrid();
    void showDocument(const PaymentDocument &doc);
    PayRow rowAt(int row) const;
    // Whether a row loaded with the document differs from what it was loaded
    // with.
    bool differsFromLoaded(const PayRow &r) const;
    void appendRow(const PayRow &r);
    void showTotal();
    // Invoice rows read-only but their sum, whatever way the cursor reached
    // them.
    void followCursor();
    // The open row's sum, as it is being accepted: an invoice row's is
    // refused, with the store's message and the sum's cell open again, when
    // it pays the invoice other than the picker would.
    bool rowAmountTaken();
    bool validate(const PaymentDocument &doc);

    MoneyConvert m_sumConvert;
    MoneyConvert m_moneyConvert;

    EditorFrame m_editor;
    QString m_docType;
    PaymentStore m_store;
    bool m_entryNoPreset = false;
    Entries m_entries;
    // Stored rows the user deleted: the save deletes them.
    std::vector<PayRow> m_deletedRows;
    // Stored rows as loaded, by id: a row differing from its copy is changed.
    QHash<qint64, PayRow> m_loaded;
    // Why the stored document could not be read; the editor then shows
    // less than is stored and must not save over it.
    QString m_loadError;
};
