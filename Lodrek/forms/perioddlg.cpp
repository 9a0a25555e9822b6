/*
 * Runs the two period windows and the date helpers they share. Dates travel as QVariants in the
 * fields and as stored texts in a FilterSettings, with the empty text standing for no date.
 * Confirming goes through Check, and a window closes with IDOK only when it passes; cancelling
 * skips the check.
 */
#include "forms/perioddlg.h"

#include "data/values.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/messages.h"

#include <QKeyEvent>

QString DateFieldText(const AxEditDate &field)
{
    // Only a variant that really holds a valid QDate counts; any other type, or a null date, gives
    // the empty text.
    const QVariant v = field.GetData();
    return v.metaType().id() == QMetaType::QDate && v.toDate().isValid() ? SqlDateText(v.toDate()) : QString();
}

bool PeriodInOrder(const AxEditDate &from, const AxEditDate &to)
{
    // An empty end date means no upper bound, so it never makes the period wrong.
    const QString start = DateFieldText(from), end = DateFieldText(to);
    // The texts compare as strings, which matches date order because the year comes first:
    // "2016-03-01" > "2016-02-29". Equal dates pass, giving a period of one day.
    if (!start.isEmpty() && !end.isEmpty() && start > end) {
        Exclamation(form::text("Alguskuupäev on suurem lõppkuupäevast!"));
        return false;
    }
    return true;
}

void ShowFilterDates(const FilterSettings &filter, AxEditDate &from, AxEditDate &to)
{
    // The fields are given local date text, while DateFieldText reads QDate values back from them.
    from.SetData(IsoToLocalDateText(filter.dateFrom));
    to.SetData(IsoToLocalDateText(filter.dateTo));
}

void TakeFilterDates(FilterSettings &filter, const AxEditDate &from, const AxEditDate &to)
{
    filter.dateFrom = DateFieldText(from);
    filter.dateTo = DateFieldText(to);
}

namespace {

void setButtonImages(WithPeriodDlgLayout<FormDialog> &f)
{
    f.clearBtn.setIcon(LodrekImg::icon(u"Clear"));
    f.helpBtn.setIcon(LodrekImg::icon(u"Help"));
    f.selectBtn.setIcon(LodrekImg::icon(u"Accept"));
    f.cancelBtn.setIcon(LodrekImg::icon(u"Reject"));
}

} // namespace

// ---------------------------------------------------------------------------

PeriodDlg::PeriodDlg(QWidget *parent)
    : WithPeriodDlgLayout<FormDialog>(parent), period(*new Period(this)), m_trio(period, periodEdit, dateFromEdit, dateToEdit)
{
    // The fields belong to the base and period is declared before m_trio, so everything m_trio
    // refers to exists when it is built.
    setWindowTitle(form::text("Vali periood"));
    m_trio.Bind();
    setButtonImages(*this);
    connect(&clearBtn, &QPushButton::clicked, this, [this] { Clear(); });
    connect(&helpBtn, &QPushButton::clicked, this, [this] { ShowHelp(); });
    connect(&selectBtn, &QPushButton::clicked, this, [this] { Finish(IDOK); });
    connect(&cancelBtn, &QPushButton::clicked, this, [this] { Finish(IDCANCEL); });
    RouteKeys([this] { Finish(IDOK); }, selectBtn);
}

PeriodDlg::~PeriodDlg() = default;

bool PeriodDlg::Check()
{
    // Must come first: unreadable text would otherwise count as an empty field and slip past the
    // tests below.
    if (!FieldsReadable({&dateFromEdit, &dateToEdit}))
        return false;
    if (DateFieldText(dateToEdit).isEmpty()) {
        Exclamation(form::text("Lõppkuupäev peab olema määratud!"));
        return false;
    }
    return PeriodInOrder(dateFromEdit, dateToEdit);
}

void PeriodDlg::Finish(int code)
{
    // A failed check leaves the window open after its warning, so the dates can be corrected.
    if (code != IDOK || Check())
        done(code);
}

void PeriodDlg::Clear()
{
    dateFromEdit.SetData(QVariant());
    dateToEdit.SetData(QVariant());
}

void PeriodDlg::ShowHelp() { ShowHelpTopic(helpTopic); }

// ---------------------------------------------------------------------------

PeriodFilterDlg::PeriodFilterDlg(const FilterSettings &settings, QWidget *parent)
    : WithPeriodDlgLayout<FormDialog>(parent), period(*new Period(this)), filter(settings),
      m_trio(period, periodEdit, dateFromEdit, dateToEdit)
{
    setWindowTitle(form::text("Vali periood"));
    m_trio.Bind();
    // The dates go in before SyncPeriod, which brings the period field in line with them.
    ShowFilterDates(filter, dateFromEdit, dateToEdit);
    m_trio.SyncPeriod();
    setButtonImages(*this);
    connect(&clearBtn, &QPushButton::clicked, this, [this] { Clear(); });
    connect(&selectBtn, &QPushButton::clicked, this, [this] { Accept(); });
    connect(&cancelBtn, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    RouteKeys([this] { Accept(); }, selectBtn);
}

PeriodFilterDlg::~PeriodFilterDlg() = default;

// The && stops at the first failure, so the order is not tested on unreadable fields.
bool PeriodFilterDlg::Check() { return FieldsReadable({&dateFromEdit, &dateToEdit}) && PeriodInOrder(dateFromEdit, dateToEdit); }

void PeriodFilterDlg::Accept()
{
    if (!Check())
        return;
    // The record is written only after the check, and UpdateActive must follow because it works
    // from the new dates.
    TakeFilterDates(filter, dateFromEdit, dateToEdit);
    UpdateActive();
    done(IDOK);
}

void PeriodFilterDlg::Clear()
{
    dateFromEdit.SetData(QVariant());
    dateToEdit.SetData(QVariant());
    m_trio.SyncPeriod();
    // The record changes at once, without waiting for Accept; its fields other than the dates and
    // active are left alone.
    filter.dateFrom.clear();
    filter.dateTo.clear();
    filter.active = false;
}

// Only the dates are this window's: codes a record may carry from elsewhere
// do not make it active.
void PeriodFilterDlg::UpdateActive() { filter.active = filter.HasPeriod(); }
