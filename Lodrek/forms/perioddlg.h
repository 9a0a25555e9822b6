#pragma once

// The period windows: PeriodDlg asks for the period of a computation (the end
// date required), PeriodFilterDlg edits the dates of a list's filter record.
// Both carry the period presets. Keys: Tab and Enter move forward, Shift+Tab
// and Shift+Enter back, stopping at the ends; Ctrl+Enter confirms; Esc cancels.

#include "core/filtersettings.h"
#include "forms/dialogforms.h"
#include "forms/formdialog.h"
#include "ui/period.h"

class PeriodDlg : public WithPeriodDlgLayout<FormDialog> {
    Q_OBJECT
public:
    explicit PeriodDlg(QWidget *parent = nullptr);
    ~PeriodDlg() override;

    // A child object, not a plain member, so that it outlives the period
    // field that is bound to it.
    Period &period;
    QString helpTopic;

    void SetHelpTopic(const QString &topicId) { helpTopic = topicId; }
    // End date set, and not before the start date; warns and fails otherwise.
    bool Check();
    // IDOK after Check; any other code closes at once.
    void Finish(int code);
    // Empties both dates; the period field keeps what it shows.
    void Clear();
    void ShowHelp();

private:
    PeriodTrio m_trio;
};

class PeriodFilterDlg : public WithPeriodDlgLayout<FormDialog> {
    Q_OBJECT
public:
    // Works on a copy of the caller's record; the caller takes `filter` back
    // after IDOK.
    explicit PeriodFilterDlg(const FilterSettings &settings, QWidget *parent = nullptr);
    ~PeriodFilterDlg() override;

    Period &period; // a child object, as in PeriodDlg
    FilterSettings filter;

    // The start date not after the end date; warns and fails otherwise.
    bool Check();
    // Check, then the dates into `filter`, `active` from them, and IDOK.
    void Accept();
    // Empties both dates and the dates of `filter`, which becomes inactive.
    void Clear();
    void UpdateActive();

private:
    PeriodTrio m_trio;
};

// The stored date text of a date field's value: "" when it holds no date.
QString DateFieldText(const AxEditDate &field);
// The start not after the end, an empty end being open; false with the
// warning otherwise. Check FieldsReadable first: a typed 31.02.2016 reads as
// no date and would mean "from the beginning".
bool PeriodInOrder(const AxEditDate &from, const AxEditDate &to);

// The dates of a list's filter shown in the two date fields, and taken back
// from them (stored date texts, "" for an empty field): the part every
// filter window shares.
void ShowFilterDates(const FilterSettings &filter, AxEditDate &from, AxEditDate &to);
void TakeFilterDates(FilterSettings &filter, const AxEditDate &from, const AxEditDate &to);
