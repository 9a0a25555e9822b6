/*
 * Keeps a period's preset field and its two date fields in step: choosing a preset writes both
 * dates, and editing a date looks up the preset the pair forms. Bind connects the two handlers,
 * which work from the fields' current values.
 */
#include "ui/period.h"

#include "ui/combo.h"
#include "ui/dateedit.h"

Period::Period(QObject *parent) : xPopUpTable(parent)
{
    AddIndex();
    // The column ("Periood") is shown without a header: a table without
    // captions drops down headless.
    AddColumn(QString(), 100);
    dropWidth = 100;
    displayColumn = 1;
    for (int key = PeriodPresets::None; key <= PeriodPresets::LastYear; ++key)
        Add({key, PeriodPresets::text(key)});
}

Period::~Period() = default;

PeriodTrio::PeriodTrio(Period &period, xCombo &periodEdit, AxEditDate &dateFrom, AxEditDate &dateTo)
    : m_period(period), m_periodEdit(periodEdit), m_from(dateFrom), m_to(dateTo)
{}

void PeriodTrio::Bind()
{
    m_periodEdit.SetList(m_period);
    m_periodEdit.WhenSelect = [this] { PeriodChanged(); };
    m_from.WhenAction = [this] { SyncPeriod(); };
    m_to.WhenAction = [this] { SyncPeriod(); };
}

void PeriodTrio::SyncPeriod()
{
    const int key = Period::FindPreset(m_from.GetData(), m_to.GetData());
    m_periodEdit.SetData(key);
    if (key == PeriodPresets::None)
        m_period.KillCursor();
    else
        m_period.SetCursor(m_period.FindKey(key));
    // Last, so that the key written above does not count as the user's edit.
    m_periodEdit.ClearModify();
}

void PeriodTrio::PeriodChanged()
{
    const QVariant v = m_periodEdit.GetData();
    bool ok = false;
    // A null value skips toInt and leaves ok false, so null and non-numeric values both end as key
    // 0, while 3 reaches range as 3.
    const int key = IsNull(v) ? 0 : v.toInt(&ok);
    const PeriodPresets::Range r = PeriodPresets::range(ok ? key : 0);
    m_from.SetData(r.from.isValid() ? QVariant(r.from) : QVariant());
    m_to.SetData(r.to.isValid() ? QVariant(r.to) : QVariant());
}
