#pragma once

#include "documents/dialogs/doclistbase.h"
#include "forms/listforms.h"
#include "core/convert.h"
#include "ui/panel.h"

// The list of the stock opening-balance documents, one line per date: add,
// open, delete, filter by period, find, and "&Arvuta", which makes the next
// one from the stock as the documents leave it. Keeps its column layout in
// Params and its filter in ParamsLocal.
class ItemInitListDlg : public WithInitListLayout<xParentCtrl>, public DocListBase {
    Q_OBJECT
public:
    explicit ItemInitListDlg(QWidget *parent = nullptr);
    ~ItemInitListDlg() override;

    void Activate() override;
    bool Key(QKeyEvent *e) override;

    // Asks the date and writes the opening balance of its end computed from
    // stock; the new document becomes the list's last line.
    void CreateFromStock();

protected:
    void endPanel() override;
    bool queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const override;
    std::optional<QVariantList> queryRow(qint64 id, QString *error) const override;
    void runEditor(qint64 &id) override;
    bool removeDocument(qint64 id) override;
    bool editFilter(FilterSettings &filter) override;

private:
    AxConvertDate m_dateConvert;
};
