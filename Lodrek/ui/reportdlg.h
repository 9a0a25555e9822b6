#pragma once

#include "ui/report.h"
#include "ui/panel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSize>
#include <functional>

class QPrinter;
class ReportOutput;

// The form of the report window: a tool row of page, zoom and output
// controls above the page view. Its members are the controls in form order;
// applyForm() places them (the window does it when it is set up).
template <class Base>
class WithReportLayout : public Base {
public:
    static constexpr QSize kDesignSize{600, 400};
    static constexpr const char *kLayoutId = "ReportLayout";

    QPushButton firstPageBtn;
    QPushButton prevPageBtn;
    QLineEdit pageEdit;
    QLabel dv___3;
    QLabel pagesLabel;
    QPushButton nextPageBtn;
    QPushButton lastPageBtn;
    QPushButton zoomOutBtn;
    QPushButton zoomOffBtn;
    QPushButton zoomInBtn;
    QLabel zoomLabel;
    QPushButton pdfBtn;
    QPushButton printBtn;
    QPushButton helpBtn;
    QPushButton closeBtn;
    Report report;

    explicit WithReportLayout(QWidget *parent = nullptr) : Base(parent) {}

protected:
    // Layout id, captions, fonts and anchored places of every control;
    // the window gets the zoomed design size as its minimum and size.
    void applyForm();
};

// The report window: the panel in which every printout is paged, zoomed,
// printed and saved as PDF. A print routine uses it like this:
//
//   ReportDlg dlg;
//   dlg.SetPaper("A4R");                      // optional, before AddHeader
//   dlg.report.AddHeader(headerQtf);          // zero or more times
//   dlg.report.AddText(bodyQtf);              // as often as needed
//   dlg.Setup();
//   RunPanel(dlg);                            // on the calling panel
//
// Data text inside the QTF goes through qtfEscape().
class ReportDlg : public WithReportLayout<xParentCtrl> {
    Q_OBJECT
public:
    explicit ReportDlg(QWidget *parent = nullptr);
    ~ReportDlg() override;

    void SetPaper(const QString &paper) { report.SetPaper(paper); }
    // Applies the form, binds the controls, lays out the first pages of the
    // report and shows page 1; the rest is laid out in the background (and
    // made there first, when the body comes in parts: should a part fail, the
    // window shows the database error and closes, with nothing printed).
    void Setup();

    void GoFirstPage();
    void GoPrevPage();
    void GoNextPage();
    // The last page once it is known: before the whole report is laid out,
    // the request waits for the layout going on in the background (the page
    // field shows the pages found meanwhile), and any other page asked for
    // takes its place.
    void GoLastPage();
    void ZoomIn();
    void ZoomOff();
    void ZoomOut();
    // Print and PDF write the report out in steps behind a progress window
    // (pages done of the pages so far, "Loobu"): the program answers
    // meanwhile, and a cancel prints or writes nothing.
    void Print();
    void SavePdf();
    void ShowHelp();

    void Activate() override;
    bool Key(QKeyEvent *e) override;

    // The system print dialog; tests replace it (ui/reportdlg_fortests.h).
    // Returns true when the user confirmed and printer is set up.
    using PrintDialogRunner = std::function<bool(QPrinter &printer, QWidget *parent)>;

    static const QString &helpTopic();

protected:
    // Closing stops the layout still going on in the background, the
    // making of a body that comes in parts, and a print or PDF under way.
    void endPanel() override;

private:
    void showPageNumber();
    void showPageCount();
    void showZoom();
    // Every page is found: the count shown, and the last page if it was asked for.
    void laidOut();
    // A part of the body failed: the error shown, the window closed.
    void bodyFailed(const QString &error);
    // Runs output to its end behind the progress window. A failure, not a
    // cancel nor the report's own, is told: failed, where the output went
    // and why.
    void runOutput(ReportOutput &output, const QString &failed);
    bool m_setUp = false;
    bool m_toLastPage = false;
    ReportOutput *m_output = nullptr; // the print or PDF under way
};
