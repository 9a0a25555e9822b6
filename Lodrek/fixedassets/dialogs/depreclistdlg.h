#pragma once

#include "documents/dialogs/doclistbase.h"
#include "forms/editorforms.h"
#include "core/convert.h"

// The depreciation documents, filtered by date; the monthly run, the editor,
// the entries, and the delete of the latest document.
class DepreciationListDlg : public WithDeprecListLayout<xParentCtrl>, public DocListBase {
    Q_OBJECT
public:
    static constexpr int kLayoutSlot = 29;
    static constexpr int kFilterSlot = 11;

    explicit DepreciationListDlg(QWidget *parent = nullptr);
    ~DepreciationListDlg() override;

    // The monthly run: asks the month's end, writes the document and adds
    // its row to the list.
    void GenerateDepreciation();

    bool Key(QKeyEvent *e) override;
    void Activate() override { m_grid.setFocus(); }

protected:
    void endPanel() override;
    bool queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const override;
    std::optional<QVariantList> queryRow(qint64 id, QString *error) const override;
    void runEditor(qint64 &id) override;
    QString deleteRefusal(qint64 id) const override;
    bool removeDocument(qint64 id) override;
    bool editFilter(FilterSettings &filter) override;

private:
    AxConvertDate m_dateConvert;
};
