/*
 * Takes a report panel from its inputs to the finished report. The inputs registered with the
 * settings are written in order into one ParamsLocal slot, and Start reads them back before it
 * matches the preset to the dates and binds buttons and keys. Run checks and stores the inputs,
 * locks them, empties the scratch tables, lets WhenBuild fill the report window behind the
 * progress window, and then shows it; a local guard undoes the locking on the way out. Set-up
 * calls belong before Start, and Run does nothing until Start has finished.
 */
#include "reports/dialogs/reportpanel.h"

#include "data/dberror.h"
#include "data/frame.h"
#include "data/globals.h"
#include "data/values.h"
#include "forms/formbuilder.h"
#include "forms/perioddlg.h"
#include "masterdata/dialogs/panelkeys.h"
#include "ui/busyrun.h"
#include "ui/combo.h"
#include "ui/dateedit.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/period.h"
#include "ui/reportdlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <exception>

// ---- ReportSettings ---------------------------------------------------------

ReportSettings &ReportSettings::addDate(AxEditDate &field)
{
    // Only the address is kept, so the field must outlive these settings. The order of the add
    // calls is the order of the values in the slot.
    m_inputs.push_back({Date, &field, {}, {}});
    return *this;
}

ReportSettings &ReportSettings::addCode(xCombo &field)
{
    m_inputs.push_back({Code, &field, {}, {}});
    return *this;
}

ReportSettings &ReportSettings::addText(EditField &field)
{
    m_inputs.push_back({Text, &field, {}, {}});
    return *this;
}

ReportSettings &ReportSettings::addString(QString &value)
{
    m_inputs.push_back({String, nullptr, {}, {}, &value});
    return *this;
}

ReportSettings &ReportSettings::addInt(std::function<int()> get, std::function<void(int)> set)
{
    m_inputs.push_back({Int, nullptr, std::move(get), std::move(set)});
    return *this;
}

ReportSettings &ReportSettings::addFlag(QAbstractButton &box)
{
    m_inputs.push_back({Flag, &box, {}, {}});
    return *this;
}

// Neither kinds nor names are written, so load depends on meeting the inputs in the order they
// were added. Swapping two inputs that are both kept as text would still load, each taking the
// other's value.
QString ReportSettings::store() const
{
    return frame::storeAsString([this](FrameWriter &w) {
        for (const Input &in : m_inputs) {
            switch (in.kind) {
            case Date:
                w.text(DateFieldText(*static_cast<AxEditDate *>(in.widget)));
                break;
            case Code: {
                const QVariant v = static_cast<xCombo *>(in.widget)->GetData();
                w.text(IsNullValue(v) || IsError(v) ? QString() : v.toString());
                break;
            }
            case Text:
                w.text(static_cast<EditField *>(in.widget)->GetText().trimmed());
                break;
            case Int:
                w.int32(in.get());
                break;
            case Flag:
                w.text(static_cast<QAbstractButton *>(in.widget)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
                break;
            case String:
                w.text(*in.string);
                break;
            }
        }
    });
}

bool ReportSettings::load(const QString &slotText)
{
    // Read everything first; the inputs change only when the whole frame loads.
    std::vector<QString> texts(m_inputs.size());
    // Both arrays run parallel to m_inputs: input i uses ints[i] when its kind is Int and texts[i]
    // otherwise, and its other entry stays unused.
    std::vector<qint32> ints(m_inputs.size(), 0);
    const bool ok = frame::loadFromString(slotText, [&](FrameReader &r) {
        for (size_t i = 0; i < m_inputs.size(); ++i) {
            if (m_inputs[i].kind == Int ? !r.int32(ints[i]) : !r.text(texts[i]))
                return false;
        }
        return true;
    });
    if (!ok)
        return false;
    for (size_t i = 0; i < m_inputs.size(); ++i) {
        const Input &in = m_inputs[i];
        switch (in.kind) {
        case Date: {
            // A stored date text that is no date leaves the field empty.
            const QDate d = QDate::fromString(texts[i], QStringLiteral("yyyy-MM-dd"));
            static_cast<AxEditDate *>(in.widget)->SetData(d.isValid() ? QVariant(d) : QVariant());
            break;
        }
        case Code:
        case Text:
            static_cast<EditField *>(in.widget)->SetData(texts[i].isEmpty() ? QVariant() : QVariant(texts[i]));
            static_cast<EditField *>(in.widget)->ClearModify();
            break;
        case Int:
            in.set(ints[i]);
            break;
        case Flag:
            static_cast<QAbstractButton *>(in.widget)->setChecked(texts[i] == QStringLiteral("1"));
            break;
        case String:
            *in.string = texts[i];
            break;
        }
    }
    return true;
}

// ---- ReportFrame ------------------------------------------------------------

ReportFrame::ReportFrame(const Controls &controls, int paramsSlot, const QString &helpTopic)
    : m_c(controls), m_slot(paramsSlot), m_helpTopic(helpTopic), m_progress(controls.panel)
{
    if (m_c.periodEdit && m_c.dateFromEdit && m_c.dateToEdit) {
        m_period = new Period(m_c.panel);
        m_trio = std::make_unique<PeriodTrio>(*m_period, *m_c.periodEdit, *m_c.dateFromEdit, *m_c.dateToEdit);
        m_trio->Bind();
        addLocked(*m_c.periodEdit);
    }
    if (m_c.dateFromEdit) {
        addLocked(*m_c.dateFromEdit);
        addChecked(*m_c.dateFromEdit);
    }
    if (m_c.dateToEdit) {
        addLocked(*m_c.dateToEdit);
        addChecked(*m_c.dateToEdit);
    }
}

ReportFrame::~ReportFrame() = default;

// QPointer turns null when the widget is destroyed, and SetInputsEditable skips such entries. The
// checked and cleared lists hold plain pointers, so their fields must live as long as the frame
// uses them.
void ReportFrame::addLocked(QWidget &input) { m_locked << QPointer<QWidget>(&input); }
void ReportFrame::addChecked(EditField &field) { m_checked << &field; }
void ReportFrame::addCleared(xCombo &field) { m_cleared << &field; }

void ReportFrame::setScratch(const QStringList &createStatements, const QStringList &tableNames)
{
    m_scratch = std::make_unique<sql::ScratchDatabase>();
    m_scratchTables = tableNames;
    // A failed open is told here but leaves m_scratch set and not open: that is how Run tells it
    // from a panel without scratch tables, and refuses to build.
    if (!m_scratch->isOpen()) {
        PromptOK(form::text("Andmebaasi faili ei õnnestunud avada!"));
        return;
    }
    for (const QString &statement : createStatements) {
        sql::Query q(m_scratch->db());
        if (!q.exec(statement))
            ShowDbError(q.error());
    }
}

void ReportFrame::Start()
{
    // The settings load first so that SyncPeriod works from the restored dates. Inputs must be
    // registered by now, as load fills only those in the list; an empty slot leaves the fields as
    // the panel set them.
    if (m_slot >= 0) {
        const QString text = ParamsLocal().slot(m_slot);
        if (!text.isEmpty())
            m_settings.load(text);
    }
    if (m_trio)
        m_trio->SyncPeriod();
    m_c.clearBtn->setIcon(LodrekImg::icon(u"Clear"));
    m_c.helpBtn->setIcon(LodrekImg::icon(u"Help"));
    m_c.selectBtn->setIcon(LodrekImg::icon(u"Accept"));
    m_c.cancelBtn->setIcon(LodrekImg::icon(u"Reject"));
    QObject::connect(m_c.clearBtn, &QPushButton::clicked, m_c.panel, [this] { Clear(); });
    QObject::connect(m_c.helpBtn, &QPushButton::clicked, m_c.panel, [this] { ShowHelp(); });
    QObject::connect(m_c.selectBtn, &QPushButton::clicked, m_c.panel, [this] { Run(); });
    QObject::connect(m_c.cancelBtn, &QPushButton::clicked, m_c.panel, [this] { m_c.panel->ClosePanel(); });
    // The keys pressed in any control reach the frame first.
    m_keys = std::make_unique<PanelKeys>(m_c.panel, [this](QKeyEvent *e) { return Key(e); });
    m_started = true;
}

bool ReportFrame::Key(QKeyEvent *e)
{
    if (e->type() != QEvent::KeyPress)
        return false;
    // Enter on the numeric keypad carries KeypadModifier; with that bit removed it compares equal
    // to a plain Enter below.
    const auto mods = e->modifiers() & ~Qt::KeypadModifier;
    const bool enter = form::isEnter(e, mods);
    if (enter && mods == Qt::NoModifier) {
        // A focused button takes Enter itself: it is pressed.
        if (auto *button = qobject_cast<QAbstractButton *>(QApplication::focusWidget());
            button && m_c.panel->isAncestorOf(button)) {
            button->click();
            return true;
        }
    }
    // A plain Enter gets this far only when no button of this panel has the focus, so here it
    // moves on like Tab.
    if ((e->key() == Qt::Key_Tab && mods == Qt::NoModifier) || (enter && mods == Qt::NoModifier)) {
        form::moveFocus(m_c.panel, true);
        return true;
    }
    if (e->key() == Qt::Key_Backtab || (e->key() == Qt::Key_Tab && mods == Qt::ShiftModifier)
        || (enter && mods == Qt::ShiftModifier)) {
        form::moveFocus(m_c.panel, false);
        return true;
    }
    if (enter && mods == Qt::ControlModifier) {
        Run();
        return true;
    }
    if (e->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        m_c.panel->ClosePanel();
        return true;
    }
    return false;
}

void ReportFrame::Activate()
{
    QWidget *first = m_c.periodEdit ? static_cast<QWidget *>(m_c.periodEdit) : static_cast<QWidget *>(m_c.dateToEdit);
    if (first)
        first->setFocus(Qt::OtherFocusReason);
}

void ReportFrame::Clear()
{
    if (m_c.dateFromEdit)
        m_c.dateFromEdit->SetData(QVariant());
    if (m_c.dateToEdit)
        m_c.dateToEdit->SetData(QVariant());
    for (xCombo *field : std::as_const(m_cleared)) {
        field->SetData(QVariant());
        field->ClearModify();
    }
    if (WhenClear)
        WhenClear();
}

void ReportFrame::ShowHelp() { ShowHelpTopic(form::text(m_helpTopic.toUtf8().constData())); }

bool ReportFrame::CheckInputs()
{
    for (EditField *field : std::as_const(m_checked))
        if (!FieldsReadable({field}))
            return false;
    if (m_c.dateFromEdit && m_c.dateToEdit) {
        // With a start filled in and the end empty, a frame set by setEmptyEndRefused stops here;
        // otherwise the pair goes on to PeriodInOrder.
        if (m_emptyEndRefused && !DateFieldText(*m_c.dateFromEdit).isEmpty() && DateFieldText(*m_c.dateToEdit).isEmpty()) {
            Exclamation(form::text("Alguskuupäev on suurem lõppkuupäevast!"));
            return false;
        }
        if (!PeriodInOrder(*m_c.dateFromEdit, *m_c.dateToEdit))
            return false;
    }
    // The panel's own check comes last, after the frame's checks have passed; when none is set,
    // the inputs are accepted.
    return !WhenCheck || WhenCheck();
}

void ReportFrame::SetInputsEditable(bool editable)
{
    for (const QPointer<QWidget> &w : std::as_const(m_locked)) {
        if (!w)
            continue;
        // The combo is tried before the plain field, so that a code field goes through SetEditable
        // and not setReadOnly. A widget of neither kind is disabled as a whole.
        if (auto *combo = qobject_cast<xCombo *>(w.data()))
            combo->SetEditable(editable);
        else if (auto *field = qobject_cast<EditField *>(w.data()))
            field->setReadOnly(!editable);
        else
            w->setEnabled(editable);
    }
}

QDate FieldDate(const AxEditDate *field)
{
    if (!field)
        return QDate();
    const QVariant v = field->GetData();
    // The type is tested before toDate because QVariant would also convert a text such as an ISO
    // date; only a value that is itself a valid date counts, and anything else gives a null date.
    return v.metaType().id() == QMetaType::QDate && v.toDate().isValid() ? v.toDate() : QDate();
}

QDate ReportFrame::dateFrom() const { return FieldDate(m_c.dateFromEdit); }
QDate ReportFrame::dateTo() const { return FieldDate(m_c.dateToEdit); }

QString ReportFrame::periodLine() const
{
    const QDate from = dateFrom(), to = dateTo();
    if (from.isNull() && to.isNull())
        return QString();
    QString line = form::text("Periood: ") + DateDisplayText(from);
    if (!to.isNull())
        line += form::text(" kuni ") + DateDisplayText(to);
    return line + u'&';
}

void ReportFrame::EmptyScratch()
{
    if (!m_scratch || !m_scratch->isOpen())
        return;
    // The rows go but the tables stay, so the create statements of setScratch need not be run
    // again for the next report.
    for (const QString &table : std::as_const(m_scratchTables)) {
        sql::Query q(m_scratch->db());
        q.exec(QStringLiteral("delete from ") + table);
    }
}

void ReportFrame::Run()
{
    // The build lets events run, so a second Run could arrive inside the first; m_running turns it
    // away.
    if (m_running || !m_started)
        return;
    if (!CheckInputs())
        return;
    if (m_scratch && !m_scratch->isOpen()) {
        // Without its scratch database the panel has nowhere to gather the data.
        PromptOK(form::text("Andmebaasi faili ei õnnestunud avada!"));
        return;
    }
    // Stored after the checks and before the build: refused inputs do not reach the slot, while a
    // cancelled or failed build still keeps what was entered.
    if (m_slot >= 0)
        ParamsLocal().setSlot(m_slot, m_settings.store());

    m_running = true;
    // Every way out of the run passes here: scratch emptied, window closed, inputs editable.
    struct CleanUp {
        ReportFrame &f;
        // cleanUp is declared before dlg and so destroyed after it: the scratch rows stay until
        // the report window object is gone. m_running falls last, so no new run can start during
        // the clean-up.
        ~CleanUp()
        {
            f.m_progress.Close();
            f.EmptyScratch();
            f.SetInputsEditable(true);
            f.m_running = false;
        }
    } cleanUp{*this};

    m_progress.Reset(m_progressTotal);
    SetInputsEditable(false);
    EmptyScratch(); // a run starts from empty tables, whatever happened before
    ReportDlg dlg;
    bool built = false;
    {
        // The build lets events run for its progress window, which shows only
        // after half a second: until the report is built, what the user does
        // to the panel (its help, Esc, another run) is dropped, never played
        // under the build. The progress window still takes the cancel.
        const BusyRun busy;
        try {
            ReportRun run(m_progress, dlg, m_scratch.get());
            // An unset WhenBuild counts as not built. The cancel is asked for again after a build
            // that returned true, so one the build did not notice still keeps the report from
            // showing.
            built = WhenBuild && WhenBuild(run) && !m_progress.isCanceled();
        } catch (const std::exception &e) {
            Exclamation(QString::fromUtf8(e.what()));
            built = false;
        }
    }
    if (!built)
        return;
    // The busy block has ended before the report window is shown. The progress window is closed
    // here because cleanUp acts only after RunPanel has returned.
    m_progress.Close();
    dlg.Setup();
    m_c.panel->RunPanel(dlg);
}

// ---- helpers ----------------------------------------------------------------

QString LookupName(const xPopUpTable &list, const QString &code, int nameIndex)
{
    // An empty code is not looked up, so a list row with an empty key cannot lend its name.
    if (code.isEmpty())
        return QString();
    const int row = list.FindKey(code);
    return row >= 0 ? list.Get(row, nameIndex).toString() : QString();
}

bool FailRun(const QString &error)
{
    // A data step can end with return FailRun(error): a text is shown, an empty one stays silent,
    // and the false passed on through WhenBuild makes Run leave without a report.
    if (!error.isEmpty())
        ShowDbError(error);
    return false;
}
