#pragma once

// The frame every report panel runs on: a form of inputs over four buttons
// ("&Puhasta", "&Abi", "&Vali", "&Katkesta"), the period presets, the keys,
// the settings kept in a ParamsLocal slot, and the run: check the inputs,
// store the settings, lock the inputs, fill the scratch data and build the
// document behind a cancellable progress window, show it in the report
// window, and clean up on every way out (the scratch tables emptied, the
// inputs editable again, the progress window closed).
//
// Every report panel derives from ReportPanel<its form>, which holds the
// frame and gives the panel its keys and first focus:
//
//   class BalanceReport : public ReportPanel<WithBalanceReportLayout<xParentCtrl>> {
//   public:
//       BalanceReport() : ReportPanel(14, "topic://Lodrek/app/Bilanss$et-ee") {
//           m_frame.settings().addDate(dateFromEdit).addDate(dateToEdit);
//           m_frame.setProgressTotal(7);
//           m_frame.WhenBuild = [this](ReportRun &run) { return Build(run); };
//           m_frame.Start();      // restores the settings, binds the buttons
//       }
//   };

#include "data/sql.h"
#include "ui/panel.h"
#include "ui/reportprogress.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class AxEditDate;
class EditField;
class Period;
class PanelKeys;
class PeriodTrio;
class QAbstractButton;
class QKeyEvent;
class QPushButton;
class QWidget;
class ReportDlg;
class SwitchCtrl;
class xCombo;
class xPopUpTable;

// The inputs a panel keeps in its ParamsLocal slot, in order. The slot holds
// the settings frame (data/frame.h) whose payload is each input in turn: a
// date as its stored date text ("" when empty), a code as its text, an int as
// four bytes, a flag as "1" or "0". A slot that does not load (damaged, or
// another layout) changes no input.
class ReportSettings {
public:
    ReportSettings &addDate(AxEditDate &field);
    // The code (the field's value); restored with SetData, so the field shows
    // the code's name when the list has it and the code itself otherwise.
    ReportSettings &addCode(xCombo &field);
    // The text as typed (a code prefix that need not be a listed code).
    ReportSettings &addText(EditField &field);
    ReportSettings &addInt(std::function<int()> get, std::function<void(int)> set);
    ReportSettings &addFlag(QAbstractButton &box);
    // A text the panel keeps itself (the last file name of an output).
    ReportSettings &addString(QString &value);

    QString store() const;
    // True when the text loaded; then every input holds its stored value.
    bool load(const QString &slotText);

private:
    enum Kind { Date, Code, Text, Int, Flag, String };
    struct Input {
        Kind kind;
        QWidget *widget = nullptr;
        std::function<int()> get;
        std::function<void(int)> set;
        QString *string = nullptr;
    };
    std::vector<Input> m_inputs;
};

// What a run's build step gets: the progress window, the report window it
// fills, and the panel's scratch database.
class ReportRun {
public:
    ReportRun(ReportProgress &progress, ReportDlg &dlg, sql::ScratchDatabase *scratch)
        : m_progress(progress), m_dlg(dlg), m_scratch(scratch)
    {}
    ReportProgress &progress() { return m_progress; }
    // One progress step; false when the user has cancelled.
    bool step() { return m_progress.Step(); }
    // True when the user has cancelled.
    bool canceled() { return m_progress.Canceled(); }
    ReportDlg &dlg() { return m_dlg; }
    // Null for a panel without scratch tables.
    sql::ScratchDatabase *scratch() { return m_scratch; }

private:
    ReportProgress &m_progress;
    ReportDlg &m_dlg;
    sql::ScratchDatabase *m_scratch;
};

class ReportFrame {
public:
    // The controls of the frame. A panel with a single date gives no period
    // field and no start date (periodEdit and dateFromEdit null).
    struct Controls {
        xParentCtrl *panel;
        xCombo *periodEdit;
        AxEditDate *dateFromEdit;
        AxEditDate *dateToEdit;
        QPushButton *clearBtn;
        QPushButton *helpBtn;
        QPushButton *selectBtn;
        QPushButton *cancelBtn;
    };

    ReportFrame(const Controls &controls, int paramsSlot, const QString &helpTopic);
    ~ReportFrame();
    ReportFrame(const ReportFrame &) = delete;
    ReportFrame &operator=(const ReportFrame &) = delete;

    // --- set-up, before Start --------------------------------------------

    ReportSettings &settings() { return m_settings; }
    // The inputs the run makes read-only; the period field and the dates are
    // in it from the start. A code field also stops dropping its list.
    void addLocked(QWidget &input);
    // Fields whose text must read (a date or a code typed that matches
    // nothing) before a run; the dates are in it from the start.
    void addChecked(EditField &field);
    // Further code fields emptied by "&Puhasta" (their lists' cursors follow).
    void addCleared(xCombo &field);
    // The scratch tables: opened on ":memory:" with these "create table"
    // statements; tableNames are emptied at the end of every run.
    void setScratch(const QStringList &createStatements, const QStringList &tableNames);
    void setProgressTotal(int total) { m_progressTotal = total; }
    // The dates compared as texts, an empty end being the empty text: a start
    // over an empty end is then refused like a start after the end (the
    // ledgers and registers). By default an empty end is open.
    void setEmptyEndRefused() { m_emptyEndRefused = true; }

    // The panel's own part of "&Puhasta", after the frame's.
    std::function<void()> WhenClear;
    // A further check after the frame's; false stops the run (it has told the user).
    std::function<bool()> WhenCheck;
    // Fills the report from the data; false when cancelled or failed (a
    // failure has told the user). The frame shows the report when it
    // returns true.
    std::function<bool(ReportRun &)> WhenBuild;

    // Restores the settings from the slot, shows the preset the dates form,
    // sets the button images and binds the buttons, the period and the keys.
    void Start();

    // --- operations -------------------------------------------------------

    // Tab/Enter forward, Shift+Tab/Shift+Enter back, Ctrl+Enter runs, Esc
    // closes the panel; every other key is left to the panel. No F1.
    bool Key(QKeyEvent *e);
    // The focus to the first input.
    void Activate();
    void Run();
    // Empties the dates and the cleared fields; the period field keeps what it shows.
    void Clear();
    void ShowHelp();
    // The inputs readable and the start not after the end (an empty end is
    // open unless setEmptyEndRefused); false after the message.
    bool CheckInputs();
    void SetInputsEditable(bool editable);

    // --- state ---------------------------------------------------------------

    Period *period() const { return m_period; }
    PeriodTrio *trio() const { return m_trio.get(); }
    sql::ScratchDatabase *scratch() const { return m_scratch.get(); }
    bool isRunning() const { return m_running; }
    int paramsSlot() const { return m_slot; }
    const QString &helpTopic() const { return m_helpTopic; }
    ReportProgress &progress() { return m_progress; }
    // The period as the run reads it: the dates of the fields (null when empty).
    QDate dateFrom() const;
    QDate dateTo() const;

    // The period line of a page header: "Periood: ", the start, " kuni "
    // when there is an end, the end, "&"; empty when neither date is set.
    // The words pass through the translation lookup.
    QString periodLine() const;

private:
    void EmptyScratch();

    Controls m_c;
    int m_slot;
    QString m_helpTopic;
    Period *m_period = nullptr; // a child of the panel: outlives the period field
    std::unique_ptr<PeriodTrio> m_trio;
    ReportSettings m_settings;
    QList<QPointer<QWidget>> m_locked;
    QList<EditField *> m_checked;
    QList<xCombo *> m_cleared;
    std::unique_ptr<sql::ScratchDatabase> m_scratch;
    QStringList m_scratchTables;
    std::unique_ptr<PanelKeys> m_keys;
    ReportProgress m_progress;
    int m_progressTotal = 1;
    bool m_emptyEndRefused = false;
    bool m_running = false;
    bool m_started = false;
};

// The one base of the report panels: the form, the frame over its controls,
// and the keys. A form without a period field and start date
// (periodEdit, dateFromEdit) is a single-date panel.
//
// Keys are the frame's alone: Tab/Enter forward, Shift+Tab/Shift+Enter back,
// Ctrl+Enter runs, Esc closes. F1 is not bound on a report panel: its help
// opens only with "&Abi". The panel sets no help topic of its own, so the
// panel base's F1 has nothing to open either.
template <class Form>
class ReportPanel : public Form {
public:
    ReportFrame &frame() { return m_frame; }
    // Runs the report, as "&Vali" and Ctrl+Enter do.
    void Print() { m_frame.Run(); }
    // "&Puhasta".
    void Clear() { m_frame.Clear(); }

    bool Key(QKeyEvent *e) override { return m_frame.Key(e); }
    void Activate() override { m_frame.Activate(); }

protected:
    ReportPanel(int paramsSlot, const QString &helpTopic, QWidget *parent = nullptr)
        : Form(parent), m_frame(controls(), paramsSlot, helpTopic)
    {}

    ReportFrame m_frame;

private:
    ReportFrame::Controls controls()
    {
        Form &f = *this;
        if constexpr (requires {
                          f.periodEdit;
                          f.dateFromEdit;
                      })
            return {this, &f.periodEdit, &f.dateFromEdit, &f.dateToEdit, &f.clearBtn, &f.helpBtn, &f.selectBtn, &f.cancelBtn};
        else
            return {this, nullptr, nullptr, &f.dateToEdit, &f.clearBtn, &f.helpBtn, &f.selectBtn, &f.cancelBtn};
    }
};

// The date a date field holds; null when it is empty or does not read.
QDate FieldDate(const AxEditDate *field);
// The name (value nameIndex) of the list's row whose key is exactly code; ""
// when the list has no such row, so an unlisted code prints with no name.
QString LookupName(const xPopUpTable &list, const QString &code, int nameIndex);
// The end of a build whose data step stopped: a database error is shown, a
// cancel (no error) ends the run quietly. Always false, the build's result.
bool FailRun(const QString &error);
