#pragma once

#include "core/periodpresets.h"
#include "ui/popuptable.h"

#include <QVariant>

class xCombo;
class AxEditDate;

// The drop-down list of the presets behind every period field: a hidden key
// (0 to 6) and the preset's text, "" first.
//
// An owner keeps its list where it outlives the period field bound to it: a
// combo still reaches its list while it is destroyed, so a list declared after
// the form (and so destroyed before it) must be a child object of the owner
// instead, as in PeriodDlg: `Period &period = *new Period(this);`.
class Period : public xPopUpTable {
    Q_OBJECT
public:
    explicit Period(QObject *parent = nullptr);
    ~Period() override;

    // The key (0 to 6) of the preset that the two date values form today.
    static int FindPreset(const QVariant &from, const QVariant &to) { return PeriodPresets::find(from, to); }
};

// The three controls of a period and their list, wired together with the two
// handlers every owner runs: PeriodChanged when the user picks or completes a
// preset, SyncPeriod when the user edits a date (and once after the owner has
// put its remembered dates in; PeriodDlg alone skips that).
//
//   PeriodTrio m_trio{period, periodEdit, dateFromEdit, dateToEdit};
//   m_trio.Bind(); ...fill the dates...; m_trio.SyncPeriod();
class PeriodTrio {
public:
    PeriodTrio(Period &period, xCombo &periodEdit, AxEditDate &dateFrom, AxEditDate &dateTo);

    // Binds the list to the period field, PeriodChanged to its WhenSelect and
    // SyncPeriod to the WhenAction of both date fields.
    void Bind();
    // The period field shows the preset that the two dates form (or nothing);
    // the list's cursor follows; the field's modified flag is cleared.
    void SyncPeriod();
    // Both dates from the chosen preset (emptied for no preset).
    void PeriodChanged();

private:
    Period &m_period;
    xCombo &m_periodEdit;
    AxEditDate &m_from;
    AxEditDate &m_to;
};
