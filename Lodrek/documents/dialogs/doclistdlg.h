#pragma once

#include "documents/dialogs/doclistbase.h"
#include "forms/listforms.h"
#include "core/convert.h"
#include "ui/panel.h"

#include <QString>

// The list of the stored trade documents of one type, narrowed by its
// filter: add, open, delete, entries, find, filter, help. Keeps its column
// layout in Params and its filter in ParamsLocal, a slot each per type.
class DocListDlg : public WithDocListLayout<xParentCtrl>, public DocListBase {
    Q_OBJECT
public:
    explicit DocListDlg(const QString &docType, QWidget *parent = nullptr);
    ~DocListDlg() override;

    void Activate() override;
    bool Key(QKeyEvent *e) override;

    static const QString &helpTopic();

protected:
    void endPanel() override;
    bool queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const override;
    std::optional<QVariantList> queryRow(qint64 id, QString *error) const override;
    bool querySlice(const FilterSettings &filter, docList::Slice &slice, QList<QVariantList> &rows,
                    QString *error) const override;
    void runEditor(qint64 &id) override;
    bool removeDocument(qint64 id) override;

private:
    QString m_docType;
};
