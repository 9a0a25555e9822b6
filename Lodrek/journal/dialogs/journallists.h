#pragma once

#include "documents/dialogs/doclistbase.h"
#include "forms/listforms.h"
#include "core/convert.h"
#include "ui/panel.h"

#include <QDate>
#include <QString>
#include <QVariant>

// The period filter window on a copy of filter; true (filter taken) when accepted.
bool editPeriodFilter(QWidget *parent, FilterSettings &filter);

// The lists of the general journal on the shared document-list base: the
// journal vouchers ("I"), the period closings ("J", with the generator of a
// period's closing) and the account opening balances (with the generation
// of the next ones). Each filters on its document date only.

// What the three lists share beyond the base: the panel's keys, focus and
// closing, and a filter of the period alone.
template <class Form>
class JournalListPanel : public Form, public DocListBase {
public:
    void Activate() override { this->gridCtrl.setFocus(); }
    bool Key(QKeyEvent *e) override { return listKey(e); }

protected:
    void endPanel() override
    {
        storeSettings();
        xParentCtrl::endPanel();
    }
    JournalListPanel(Slots listSlots, const QString &helpTopic, QWidget *parent)
        : Form(parent), DocListBase(*this, this->gridCtrl, this->filterBtn, this->addBtn, listSlots, helpTopic)
    {
        bindListButtons(*this, *this);
    }
    bool editFilter(FilterSettings &filter) override { return editPeriodFilter(this, filter); }
};

class EntryListDlg : public JournalListPanel<WithDocListLayout<xParentCtrl>> {
    Q_OBJECT
public:
    explicit EntryListDlg(const QString &docType, QWidget *parent = nullptr);
    ~EntryListDlg() override;

protected:
    bool queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const override;
    std::optional<QVariantList> queryRow(qint64 id, QString *error) const override;
    void runEditor(qint64 &id) override;
    bool removeDocument(qint64 id) override;

private:
    QString m_docType;
    MoneyConvert m_amountConvert;
    AxConvertDate m_dateConvert;
};

class CEntryListDlg : public JournalListPanel<WithInitListLayout<xParentCtrl>> {
    Q_OBJECT
public:
    explicit CEntryListDlg(const QString &docType, QWidget *parent = nullptr);
    ~CEntryListDlg() override;

    // generateBtn: the summary account, the period window, then ClosePeriodFor.
    void ClosePeriod();
    // The closing of the period after its window: checks, the overlap or the
    // rebuild question, the writer, the new document's row after the cursor row.
    void ClosePeriodFor(const QDate &start, const QDate &end, const QString &summaryAccount);
    QVariant periodStart;
    QVariant periodEnd;

protected:
    bool queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const override;
    std::optional<QVariantList> queryRow(qint64 id, QString *error) const override;
    void runEditor(qint64 &id) override;
    bool removeDocument(qint64 id) override;

private:
    QString m_docType;
    AxConvertDate m_dateConvert;
};

class AccountInitListDlg : public JournalListPanel<WithInitListLayout<xParentCtrl>> {
    Q_OBJECT
public:
    explicit AccountInitListDlg(QWidget *parent = nullptr);
    ~AccountInitListDlg() override;

    // generateBtn: the date window (preset from the last generation), then GenerateFor.
    void GenerateInitBalances();
    void GenerateFor(const QDate &date);
    static constexpr int kLastGenerationSlot = 31;

protected:
    bool queryRows(const FilterSettings &filter, QList<QVariantList> &rows, QString *error) const override;
    std::optional<QVariantList> queryRow(qint64 id, QString *error) const override;
    void runEditor(qint64 &id) override;
    bool removeDocument(qint64 id) override;

private:
    AxConvertDate m_dateConvert;
};
