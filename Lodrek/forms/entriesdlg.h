#pragma once

// The postings preview: a read-only panel listing the entry rows of one
// document, either as stored (opened from a list) or as saving would produce
// them (opened from an editor). Changes neither the list nor the database.
// The column widths are shared by all openers through Params slot 43.

#include "data/entries.h"
#include "forms/dialogforms.h"
#include "ui/panel.h"

class EntriesDlg : public WithEntryLayout<xParentCtrl> {
    Q_OBJECT
public:
    static constexpr int kWidthsSlot = 43;

    // saved: the lines are stored entries; otherwise the information line
    // warns that these are the entries a save would make.
    EntriesDlg(const Entries &entries, bool saved, QWidget *parent = nullptr);
    ~EntriesDlg() override;

    // Esc closes; every other key is the default handling's (no help key).
    bool Key(QKeyEvent *e) override;

protected:
    // Keeps the column widths in Params slot 43, then ends the panel.
    void endPanel() override;

private:
    void Fill();

    const Entries &m_entries;
    int m_statusCol = -1;
    MoneyConvert m_amount;
    AxConvertDate m_date;
};
