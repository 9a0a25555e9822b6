#pragma once

#include "ui/convert.h"
#include "ui/filtersettings.h"
#include "forms/listforms.h"
#include "ui/panel.h"

#include <QString>
#include <functional>

// The list of the stored trade documents of one type, narrowed by its
// filter: add, open, delete, entries, find, filter, help. Keeps its column
// layout in Params and its filter in ParamsLocal, a slot each per type.
class DocListDlg : public WithDocListLayout<xParentCtrl> {
    Q_OBJECT
public:
    explicit DocListDlg(const QString &docType, QWidget *parent = nullptr);
    ~DocListDlg() override;

    void Activate() override;
    bool Key(QKeyEvent *e) override;
    void ClosePanel() override;

    void Load();
    // The cursor row takes the values of the stored document id.
    void RefreshRow(qint64 id);
    void Add();
    void Open();
    void ShowEntries();
    void Delete();
    void Filter();
    void Find();
    void Help();

    const FilterSettings &GetFilter() const { return m_filter; }
    void SetFilter(const FilterSettings &filter);
    QString FindText() const { return m_findText; }

    static int LayoutSlot(const QString &docType);
    static const QString &helpTopic();

private:
    void showFilterImage();

    QString m_docType;
    ConvertDouble m_sumConvert{QStringLiteral("%2@!nl")};
    convertZeroBlank m_unpaidConvert{QStringLiteral("%2@!nl")};
    AxConvertDate m_dateConvert;
    QString m_findText;
    FilterSettings m_filter;
};

// The search of a list: the rows after start in turn, wrapping round to
// start itself (examined last), each at most once; from no row (start < 0)
// the rows from the first. The first whose text contains the needle (case
// ignored), or -1.
int findRow(int count, int start, const std::function<QString(int)> &text, const QString &needle);
