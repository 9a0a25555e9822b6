#pragma once

#include "ui/popuptable.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <functional>

// The six period presets relative to today, the ranges they stand for, and the
// test that recognises a preset from two dates.
namespace PeriodPresets {

enum Key { None = 0, Today = 1, Yesterday, ThisMonth, LastMonth, ThisYear, LastYear };
constexpr int Count = 7; // rows of the list, "" included

struct Range {
    QDate from; // null for no preset
    QDate to;
    bool operator==(const Range &) const = default;
};

// Today as the handlers see it: the local date, unless a test put a clock in.
QDate today();
// Replaces the clock; an empty function restores the system's local date.
void setClock(std::function<QDate()> clock);

// The range of key on the given day; key 0 and any other value give two null dates.
Range range(int key, const QDate &today);
Range range(int key);

// The key (0 to 6) of the preset whose range the two values form today. A
// value that holds no date (Null, an error, an unreadable text) matches nothing.
int find(const QVariant &from, const QVariant &to);
int find(const QVariant &from, const QVariant &to, const QDate &today);

// The row texts in list order, "" first.
QString text(int key);

} // namespace PeriodPresets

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
