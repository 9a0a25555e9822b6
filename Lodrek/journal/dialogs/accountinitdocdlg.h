#pragma once

#include "forms/editorforms.h"
#include "forms/editorframe.h"
#include "journal/accountinit.h"
#include "journal/dialogs/ledgergrid.h"
#include "ui/combo.h"
#include "core/convert.h"
#include "ui/editfield.h"
#include "ui/panel.h"

// The editor of one account opening-balance document: its date and its rows
// (account, debit, credit, department, project, client), credit minus debit
// as the total, the printout. The opener passes the id by reference (-1 for
// a new document) and finds in it afterwards the saved id, or -1 after a
// cancel. Checks and writes are AccountInitStore's.
class AccountInitDocDlg : public WithItemInitDocLayout<xParentCtrl> {
    Q_OBJECT
public:
    explicit AccountInitDocDlg(qint64 &docIdRef, QWidget *parent = nullptr);
    ~AccountInitDocDlg() override;

    void Activate() override;
    bool Key(QKeyEvent *e) override;

    void AddInitDocRow();
    void DeleteInitDocRow();
    void InitDocRowChanged();
    void PrintInitDoc();
    void SaveInitDoc();
    void CancelInitDoc();

    AccountInitDocument Document() const;
    static constexpr int kLayoutSlot = 48;
    static const QString &helpTopic();

    // In-place editors of the grid (reachable for tests).
    xCombo accountEdit;
    EditField debitEdit;
    EditField creditEdit;
    xCombo departmentEdit;
    xCombo projectEdit;
    xCombo clientEdit;

private:
    // The layout stored, then the loop ended.
    void closeEditor();

    MoneyConvert m_money;
    xComboConvert m_clientConvert;
    EditorFrame m_editor;
    AccountInitStore m_store;
    LedgerGrid<AccountInitRow> m_rows;
    QString m_loadError;
    bool m_changing = false;
};
