/*
 * Shows the stored numbering settings and renumbers the entries of a chosen date range through
 * EntryNumbering. m_settings holds the last state known to be stored: it is filled at load and
 * replaced only after a successful Save or Renumber. The fields are compared with their loaded
 * state to decide whether there is anything to save. A failed load sets m_loadFailed, after which
 * Save refuses for as long as the panel is open.
 */
#include "journal/dialogs/entrynodlg.h"

#include "data/globals.h"
#include "data/values.h"
#include "documents/tradedocument.h"
#include "ui/busyrun.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/messages.h"

const QString &EntryNoDlg::helpTopic()
{
    static const QString topic = helpTopicId(QStringLiteral("Kandenumber"));
    return topic;
}

// The Period is created with this panel as its parent and held by reference. m_period is declared
// before m_trio, which needs it when constructed.
EntryNoDlg::EntryNoDlg(QWidget *parent)
    : WithEntryNoDlgLayout<xParentCtrl>(parent), m_period(*new Period(this)),
      m_trio(m_period, periodEdit, dateFromEdit, dateToEdit)
{
    SetHelpTopic(helpTopic());
    // Not open to typing; the date is filled by the load and by Renumber.
    lastDateEdit.setEnabled(false);
    m_trio.Bind();
    selectBtn.setIcon(LodrekImg::icon(LodrekImg::Calc));
    helpBtn.setIcon(LodrekImg::icon(LodrekImg::Help));
    acceptBtn.setIcon(LodrekImg::icon(LodrekImg::Accept));
    rejectBtn.setIcon(LodrekImg::icon(LodrekImg::Reject));
    connect(&acceptBtn, &QPushButton::clicked, this, [this] { Accept(); });
    connect(&rejectBtn, &QPushButton::clicked, this, [this] { ClosePanel(); });
    connect(&selectBtn, &QPushButton::clicked, this, [this] { Renumber(); });
    connect(&helpBtn, &QPushButton::clicked, this, [this] { ShowHelp(); });

    const BusyRun busy;
    QString error;
    const std::optional<NumberingSettings> loaded = EntryNumbering(companyDb()).load(&error);
    if (loaded) {
        m_settings = *loaded;
        entryNoEdit.SetData(m_settings.ENTRYNO);
        // Only the text "1" ticks the box; any other value, null included, leaves it clear.
        autoAddNoEdit.setChecked(m_settings.AUTOADDNO.toString() == QLatin1String("1"));
        lastDateEdit.SetData(m_settings.LASTDATE);
        autoNoEdit.SetData(m_settings.AUTONOSTART);
    } else {
        // Saving empty fields over a row that could not be read would lose it.
        m_loadFailed = true;
        ShowDbError(error);
    }
    m_trio.SyncPeriod();
    // Comes after the fields are filled, so the loaded values do not count as changes.
    clearModified();
}

EntryNoDlg::~EntryNoDlg() = default;

void EntryNoDlg::clearModified()
{
    entryNoEdit.ClearModify();
    lastDateEdit.ClearModify();
    autoNoEdit.ClearModify();
    // The check box's loaded state is kept in a property of its own, which IsModified compares
    // with the current tick. Ticking and unticking again therefore counts as unchanged.
    autoAddNoEdit.setProperty("lodrekLoaded", autoAddNoEdit.isChecked());
}

bool EntryNoDlg::IsModified() const
{
    return entryNoEdit.IsModified() || lastDateEdit.IsModified() || autoNoEdit.IsModified()
        || autoAddNoEdit.property("lodrekLoaded").toBool() != autoAddNoEdit.isChecked();
}

bool EntryNoDlg::Save()
{
    const BusyRun busy;
    if (m_loadFailed) {
        ShowDbError(QStringLiteral("Kande numbrite seadeid ei õnnestunud lugeda"));
        return false;
    }
    // Nothing to write only when the row exists and no field was touched. A missing row is written
    // even if the user changed nothing.
    if (m_settings.stored && !IsModified())
        return true;
    for (const QVariant &v : {entryNoEdit.GetData(), autoNoEdit.GetData()})
        if (IsError(v)) {
            Exclamation(QStringLiteral("Sisestatud vigane väärtus!"));
            return false;
        }
    // Works on a copy, so a failed write leaves m_settings at the last stored state.
    NumberingSettings s = m_settings;
    s.ENTRYNO = entryNoEdit.GetData();
    s.AUTOADDNO = autoAddNoEdit.isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    s.AUTONOSTART = autoNoEdit.GetData();
    s.LASTDATE = SqlDateText(lastDateEdit.GetData());
    QString error;
    if (!EntryNumbering(companyDb()).save(s, &error)) {
        ShowDbError(error);
        return false;
    }
    m_settings = s;
    // The program-wide flag changes only after the write has succeeded, so it cannot run ahead of
    // the stored setting.
    autoEntryNumbering() = s.AUTOADDNO.toString() == QLatin1String("1");
    clearModified();
    return true;
}

void EntryNoDlg::Accept()
{
    if (Save())
        ClosePanel();
}

void EntryNoDlg::Renumber()
{
    const BusyRun busy;
    const QVariant start = autoNoEdit.GetData();
    const QVariant from = dateFromEdit.GetData();
    const QVariant to = dateToEdit.GetData();
    // Missing values go in as a null number or an invalid date, for the check to judge. An empty
    // answer means that the renumbering may go ahead.
    const QString refusal =
        EntryNumbering::check(hasNoValue(start) ? QVariant() : start, hasNoValue(from) ? QDate() : from.toDate(),
                              hasNoValue(to) ? QDate() : to.toDate());
    if (!refusal.isEmpty()) {
        Exclamation(refusal);
        return;
    }
    EntryNumbering::Renumbered result;
    QString error;
    if (!EntryNumbering(companyDb())
             .renumber(from.toDate(), to.toDate(), start.toLongLong(),
                       hasNoValue(entryNoEdit.GetData()) ? QVariant() : entryNoEdit.GetData(), result, &error)) {
        // Rolled back: every number and the settings are as they were.
        ShowDbError(error);
        return;
    }
    autoNoEdit.SetData(result.next);
    lastDateEdit.SetData(to.toDate());
    const QVariant next = entryNoEdit.GetData();
    // The next entry number is only ever raised. With result.next at 151, a field showing 120 or
    // nothing becomes 151, while 200 stays.
    if (hasNoValue(next) || next.toLongLong() < result.next)
        entryNoEdit.SetData(result.next);
    // The fields now show what is stored.
    m_settings.ENTRYNO = entryNoEdit.GetData();
    // Keeps the baseline in step with the renumbering, so a later Save starts from these values
    // and not from those loaded at opening.
    m_settings.AUTONOSTART = result.next;
    m_settings.LASTDATE = SqlDateText(to.toDate());
}

bool EntryNoDlg::Key(QKeyEvent *e)
{
    return EditorKey(*this, e, [this] {
        // Asked only when something was changed; a failed save keeps the panel open.
        if (IsModified() && PromptYesNo(QStringLiteral("Kas salvestada muutused?")) && !Save())
            return;
        // Reached when nothing was changed, when the answer was no, or when the save succeeded.
        ClosePanel();
    });
}
