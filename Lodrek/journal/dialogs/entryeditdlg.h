#pragma once

#include "data/entries.h"
#include "forms/docforms.h"
#include "forms/editorframe.h"
#include "journal/journalstore.h"
#include "journal/dialogs/ledgergrid.h"
#include "ui/combo.h"
#include "core/convert.h"
#include "ui/editfield.h"
#include "ui/panel.h"

// The editor of a journal voucher ("I") or a period-closing document ("J"):
// the header and one grid row per entry row, the debit total while the
// document balances and the balance while it does not, the postings preview
// and the printout. The opener passes the document's id by reference (-1
// for a new one) and finds in it afterwards the saved id, or -1 when the
// editor was left without saving. Checks and writes are JournalStore's.
class EntryEditDlg : public WithEntryEditLayout<xParentCtrl> {
    Q_OBJECT
public:
    EntryEditDlg(qint64 &docIdRef, const QString &docType, QWidget *parent = nullptr);
    ~EntryEditDlg() override;

    void Activate() override;
    bool Key(QKeyEvent *e) override;

    void AddRow();
    void DeleteRow();
    void ShowEntries();
    void Print();
    void Save();
    void Cancel();
    // The cursor row turns changed when edited; the total and the balance follow the rows.
    void RowChanged();

    // The document as the editor shows it now (deleted stored rows last).
    JournalDocument Document() const;
    static int LayoutSlot(const QString &docType); // 25 or 27
    static QString helpTopic(const QString &docType);

    // In-place editors of the grid (reachable for tests).
    xCombo rowAccount;
    EditField rowDebit;
    EditField rowCredit;
    xCombo rowDepartment;
    xCombo rowProject;
    xCombo rowClient;
    EditField rowInvoiceNo;

protected:
    void endPanel() override;

private:
    void setupGrid();
    void showDocument(const JournalDocument &doc);
    // A field or cell whose typed text does not read: reported, true.
    bool unreadable();
    bool check(const JournalDocument &doc);

    MoneyConvert m_money;
    xComboConvert m_departmentConvert;
    xComboConvert m_projectConvert;
    xComboConvert m_clientConvert;
    EditorFrame m_editor;
    QString m_docType;
    JournalStore m_store;
    bool m_entryNoPreset = false;
    QVariant m_docDate; // a closing's stored start
    LedgerGrid<JournalRow> m_rows;
    Entries m_entries;
    QString m_loadError;
    bool m_changing = false;
};
