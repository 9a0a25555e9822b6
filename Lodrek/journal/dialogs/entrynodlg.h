#pragma once

#include "forms/editorforms.h"
#include "journal/entrynumbering.h"
#include "ui/panel.h"
#include "ui/period.h"

// The numbering settings (next entry number, numbering on save, the last
// renumbering) and the renumbering of a date range. The writes are
// EntryNumbering's; the panel moves values between it and the fields.
class EntryNoDlg : public WithEntryNoDlgLayout<xParentCtrl> {
    Q_OBJECT
public:
    explicit EntryNoDlg(QWidget *parent = nullptr);
    ~EntryNoDlg() override;

    bool Key(QKeyEvent *e) override;

    // Writes the four fields to row 1 (only what changed, or the whole row
    // when it is missing); the numbering flag follows a stored save only.
    bool Save();
    void Accept();
    void Renumber();
    bool IsModified() const;

    static const QString &helpTopic();

private:
    void clearModified();

    Period &m_period;
    PeriodTrio m_trio;
    NumberingSettings m_settings;
    bool m_loadFailed = false;
};
