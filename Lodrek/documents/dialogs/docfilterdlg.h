#pragma once

#include "core/filtersettings.h"
#include "forms/editorforms.h"
#include "forms/formdialog.h"
#include "ui/period.h"

// The filter window of the document lists: period, client, account,
// department, project and paid state. Works on a copy of the caller's
// record; the caller takes `filter` back after IDOK.
class DocFilterDlg : public WithDocFilterLayout<FormDialog> {
    Q_OBJECT
public:
    explicit DocFilterDlg(const FilterSettings &settings, QWidget *parent = nullptr);
    ~DocFilterDlg() override;

    Period &period; // a child object: it outlives the period field bound to it
    FilterSettings filter;

    // The start date not after the end date (an empty end is open); warns otherwise.
    bool Check();
    // Check, then the fields into `filter`, `active` from them, and IDOK.
    void Accept();
    // Empties every field and the working filter, which becomes inactive.
    void Clear();
    void UpdateActive();

private:
    PeriodTrio m_trio;
};
