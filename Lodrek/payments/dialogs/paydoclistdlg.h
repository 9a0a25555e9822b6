#pragma once

#include "documents/dialogs/doclistbase.h"
#include "documents/doclistcolumns.h"
#include "forms/listforms.h"
#include "core/convert.h"
#include "ui/option.h"
#include "ui/panel.h"

#include <QSqlDatabase>
#include <QString>

// The rows of a payment document list, in the order of its columns: one per
// stored document of the type that the filter lets through (its paid state
// is the payment order's mark), in the order they were entered.
namespace payList {

// The columns of the list of docType: those every document list begins
// with, then PAYMENTSTATE, the payment order's mark, shown for bank payment
// orders alone.
QList<docList::Column> columns(const QString &docType);
bool load(const QSqlDatabase &db, const QString &docType, const FilterSettings &filter, QList<QVariantList> &rows,
          QString *error = nullptr);
std::optional<QVariantList> row(const QSqlDatabase &db, const QString &docType, qint64 id, QString *error = nullptr);

} // namespace payList

// The list of the stored payment documents of one type: add, open, delete
// (giving the invoices their remainders back), entries, find, filter, help.
// A bank payment order list shows which orders are marked for payment.
class PayDocListDlg : public WithDocListLayout<xParentCtrl>, public DocListBase {
    Q_OBJECT
public:
    explicit PayDocListDlg(const QString &docType, QWidget *parent = nullptr);
    ~PayDocListDlg() override;

    void Activate() override;
    bool Key(QKeyEvent *e) override;

    void AddDoc() { Add(); }
    void EditDoc() { Open(); }
    void DeleteDoc() { Delete(); }
    void EditFilter() { Filter(); }

    static const QString &helpTopic();

protected:
    void endPanel() override;
    bool queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const override;
    std::optional<QVariantList> queryRow(qint64 id, QString *error) const override;
    void runEditor(qint64 &id) override;
    bool removeDocument(qint64 id) override;

private:
    QString m_docType;
};
