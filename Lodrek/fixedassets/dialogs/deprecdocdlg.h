#pragma once

#include "fixedassets/deprecdoc.h"
#include "forms/editorforms.h"
#include "forms/editorframe.h"
#include "ui/combo.h"
#include "core/convert.h"
#include "ui/editfield.h"
#include "ui/panel.h"
#include "ui/popuptable.h"

#include <vector>

// The depreciation document editor: header (entry number, document number,
// month-end date, total) and one row per asset. The caller's id is the saved
// document's id after a save, -1 when the user left without saving.
class DepreciationDocDlg : public WithDeprecDocLayout<xParentCtrl> {
    Q_OBJECT
public:
    static constexpr int kGridSlot = 30;

    explicit DepreciationDocDlg(qint64 &docId, QWidget *parent = nullptr);
    // The help topic of the depreciation documents and their list.
    static const QString &helpTopic();
    ~DepreciationDocDlg() override;

    void AddRow();
    void DeleteRow();
    void ShowEntries();
    void Print();
    void Save();
    void Cancel();
    // The document as the editor holds it: header fields and every row, the
    // deleted loaded ones last.
    DeprecDocument Collect() const;
    // The print's QTF text.
    QString PrintText() const;

    bool Key(QKeyEvent *e) override;

    xPopUpTable assetList;
    xCombo assetCombo;
    EditField amountEdit;

protected:
    void endPanel() override;

private:
    void SetupGrid();
    void Load();
    void SyncRow();
    // The grid row as the document holds it: a loaded row whose cells differ
    // from those read changed, the amount of a row added or changed in cents.
    DeprecRow rowAt(int row) const;
    void FillFromAsset();
    bool Validate(DeprecDocument &doc);

    EditorFrame m_editor;
    DeprecDocStore m_store;
    DeprecDocument m_loaded;          // as read, to tell changed rows
    std::vector<DeprecRow> m_deleted; // loaded rows deleted in the editor
    bool m_loadFailed = false;
    xCombo m_cAccountCombo;
    xCombo m_sAccountCombo;
    xCombo m_departmentCombo;
    xCombo m_projectCombo;
    MoneyConvert m_amountConvert;
};
