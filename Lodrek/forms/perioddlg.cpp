#include "forms/perioddlg.h"

#include "data/values.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/messages.h"

#include <QKeyEvent>

QString DateFieldText(const AxEditDate &field)
{
    const QVariant v = field.GetData();
    return v.metaType().id() == QMetaType::QDate && v.toDate().isValid() ? SqlDateText(v.toDate()) : QString();
}

bool PeriodInOrder(const AxEditDate &from, const AxEditDate &to)
{
    // An empty end date means no upper bound, so it never makes the period wrong.
    const QString start = DateFieldText(from), end = DateFieldText(to);
    if (!start.isEmpty() && !end.isEmpty() && start > end) {
        Exclamation(form::text("Alguskuupäev on suurem lõppkuupäevast!"));
        return false;
    }
    return true;
}

namespace {

void setButtonImages(WithPeriodDlgLayout<QDialog> &f)
{
    f.clearBtn.setIcon(LodrekImg::icon(u"Clear"));
    f.helpBtn.setIcon(LodrekImg::icon(u"Help"));
    f.selectBtn.setIcon(LodrekImg::icon(u"Accept"));
    f.cancelBtn.setIcon(LodrekImg::icon(u"Reject"));
}

} // namespace

// ---------------------------------------------------------------------------

PeriodDlg::PeriodDlg(QWidget *parent)
    : WithPeriodDlgLayout<QDialog>(parent), period(*new Period(this)), m_trio(period, periodEdit, dateFromEdit, dateToEdit)
{
    setWindowTitle(form::text("Vali periood"));
    m_trio.Bind();
    setButtonImages(*this);
    connect(&clearBtn, &QPushButton::clicked, this, [this] { Clear(); });
    connect(&helpBtn, &QPushButton::clicked, this, [this] { ShowHelp(); });
    connect(&selectBtn, &QPushButton::clicked, this, [this] { Finish(IDOK); });
    connect(&cancelBtn, &QPushButton::clicked, this, [this] { Finish(IDCANCEL); });
    new form::KeyRouter(this, [this](QKeyEvent *e) { return Key(e); });
}

PeriodDlg::~PeriodDlg() = default;

bool PeriodDlg::Check()
{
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
    if (code != IDOK || Check())
        done(code);
}

void PeriodDlg::Clear()
{
    dateFromEdit.SetData(QVariant());
    dateToEdit.SetData(QVariant());
}

void PeriodDlg::ShowHelp() { ShowHelpTopic(helpTopic); }

void PeriodDlg::reject() { done(IDCANCEL); }

bool PeriodDlg::focusNextPrevChild(bool next)
{
    form::moveFocus(this, next);
    return true;
}

bool PeriodDlg::Key(QKeyEvent *e)
{
    return form::windowKeys(this, e, [this] { Finish(IDOK); }, [this] { done(IDCANCEL); });
}

// ---------------------------------------------------------------------------

PeriodFilterDlg::PeriodFilterDlg(const FilterSettings &settings, QWidget *parent)
    : WithPeriodDlgLayout<QDialog>(parent), period(*new Period(this)), filter(settings), m_trio(period, periodEdit, dateFromEdit, dateToEdit)
{
    setWindowTitle(form::text("Vali periood"));
    m_trio.Bind();
    dateFromEdit.SetData(IsoToLocalDateText(filter.dateFrom));
    dateToEdit.SetData(IsoToLocalDateText(filter.dateTo));
    m_trio.SyncPeriod();
    setButtonImages(*this);
    connect(&clearBtn, &QPushButton::clicked, this, [this] { Clear(); });
    connect(&selectBtn, &QPushButton::clicked, this, [this] { Accept(); });
    connect(&cancelBtn, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    new form::KeyRouter(this, [this](QKeyEvent *e) { return Key(e); });
}

PeriodFilterDlg::~PeriodFilterDlg() = default;

bool PeriodFilterDlg::Check()
{
    return FieldsReadable({&dateFromEdit, &dateToEdit}) && PeriodInOrder(dateFromEdit, dateToEdit);
}

void PeriodFilterDlg::Accept()
{
    if (!Check())
        return;
    filter.dateFrom = DateFieldText(dateFromEdit);
    filter.dateTo = DateFieldText(dateToEdit);
    UpdateActive();
    done(IDOK);
}

void PeriodFilterDlg::Clear()
{
    dateFromEdit.SetData(QVariant());
    dateToEdit.SetData(QVariant());
    m_trio.SyncPeriod();
    filter.dateFrom.clear();
    filter.dateTo.clear();
    filter.active = false;
}

void PeriodFilterDlg::UpdateActive() { filter.active = !filter.dateFrom.isEmpty() || !filter.dateTo.isEmpty(); }

void PeriodFilterDlg::reject() { done(IDCANCEL); }

bool PeriodFilterDlg::focusNextPrevChild(bool next)
{
    form::moveFocus(this, next);
    return true;
}

bool PeriodFilterDlg::Key(QKeyEvent *e)
{
    return form::windowKeys(this, e, [this] { Accept(); }, [this] { done(IDCANCEL); });
}
