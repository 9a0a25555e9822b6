/*
 * Puts a working copy of a filter into the window's fields and takes the fields back into it once
 * they pass the check. The constructor fills the choice lists, then the values; Accept runs Check,
 * rewrites `filter` and closes with IDOK, while cancelling closes with IDCANCEL and takes nothing
 * over. m_trio ties the period field to the two dates and is synced again whenever the code here
 * sets those dates.
 */
#include "documents/dialogs/docfilterdlg.h"

#include "data/values.h"
#include "forms/perioddlg.h"
#include "ui/lodrekimg.h"
#include "ui/lookups.h"
#include "ui/messages.h"

#include <QRadioButton>

// `period` has to be bound before m_trio, which takes it; the order of the members in the class
// gives this.
DocFilterDlg::DocFilterDlg(const FilterSettings &settings, QWidget *parent)
    : WithDocFilterLayout<FormDialog>(parent), period(*new Period(this)), filter(settings),
      m_trio(period, periodEdit, dateFromEdit, dateToEdit)
{
    setWindowTitle(form::text("Filter"));
    client.SetList(clientLookup());
    account.SetList(accountLookup());
    department.SetList(departmentLookup());
    project.SetList(projectLookup());
    paidSwitch.Add(int(FilterSettings::Unpaid), form::text("Tasumata"));
    paidSwitch.Add(int(FilterSettings::PaidOnly), form::text("Tasutud"));
    m_trio.Bind();

    ShowFilterDates(filter, dateFromEdit, dateToEdit);
    client.SetData(filter.client);
    account.SetData(filter.account);
    department.SetData(filter.department);
    project.SetData(filter.project);
    paidSwitch.SetData(filter.paid);
    m_trio.SyncPeriod();

    clearBtn.setIcon(LodrekImg::icon(LodrekImg::Clear));
    selectBtn.setIcon(LodrekImg::icon(LodrekImg::Accept));
    cancelBtn.setIcon(LodrekImg::icon(LodrekImg::Reject));
    connect(&clearBtn, &QPushButton::clicked, this, [this] { Clear(); });
    connect(&selectBtn, &QPushButton::clicked, this, [this] { Accept(); });
    connect(&cancelBtn, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    RouteKeys([this] { Accept(); }, selectBtn);
}

DocFilterDlg::~DocFilterDlg() = default;

bool DocFilterDlg::Check()
{
    // A date or code that does not read, taken as none, would silently list all.
    return FieldsReadable({&dateFromEdit, &dateToEdit, &client, &account, &department, &project})
        && PeriodInOrder(dateFromEdit, dateToEdit);
}

// On a failed check `filter` keeps its values and the window stays open.
void DocFilterDlg::Accept()
{
    if (!Check())
        return;
    TakeFilterDates(filter, dateFromEdit, dateToEdit);
    // A null or error value becomes an empty code.
    auto code = [](const xCombo &c) {
        const QVariant v = c.GetData();
        return IsNullValue(v) || IsError(v) ? QString() : v.toString();
    };
    filter.client = code(client);
    filter.account = code(account);
    filter.department = code(department);
    filter.project = code(project);
    filter.paid = paidSwitch.GetData().toInt();
    // Comes last, since the active state is worked out from the fields just taken.
    UpdateActive();
    done(IDOK);
}

// The window stays open: the emptied filter still needs Accept to close it with IDOK.
void DocFilterDlg::Clear()
{
    dateFromEdit.SetData(QVariant());
    dateToEdit.SetData(QVariant());
    client.SetData(QVariant());
    account.SetData(QVariant());
    department.SetData(QVariant());
    project.SetData(QVariant());
    paidSwitch.SetData(int(FilterSettings::All));
    m_trio.SyncPeriod();
    filter = FilterSettings();
}

void DocFilterDlg::UpdateActive() { filter.UpdateActive(); }
