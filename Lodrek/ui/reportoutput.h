#pragma once

#include "qtf/layout/qtflayout.h"

#include <QPainter>
#include <QPointF>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

class FileReplacement;
class QPrinter;
class Report;
class ReportPdfWriter;

// A report written out page by page in bounded steps, so that the window
// answers while a long one is written: the rest of its layout first, a step
// of the report's own at a time (Report::stepLayout: the parts of a body
// still coming fetched among them), then its pages painted,
// Report::kPagesPerStep at most in a step and none begun after
// Report::kStepMillis, then the document ended and then kept (the file
// synced and put in place), a step each. Nothing is written before every
// page is laid out, so every page carries the page count. While it runs,
// the report's own layout in steps stands still: the output lays out.
//
//   PdfOutput pdf(report, path);
//   while (pdf.step())
//       ... let the event loop run; pdf.cancel() on the user's word ...
//   if (!pdf.isWritten()) ...
class ReportOutput {
public:
    virtual ~ReportOutput();
    ReportOutput(const ReportOutput &) = delete;
    ReportOutput &operator=(const ReportOutput &) = delete;

    // One step; false once the output is written, has failed or was
    // cancelled. It fails when the report's layout was cancelled before its
    // end or a part of its body failed.
    bool step();
    // Stops where it stands, keeping nothing of what was begun.
    void cancel();

    bool isWritten() const { return m_state == State::Written; }
    bool isCancelled() const { return m_state == State::Cancelled; }
    // Where the output goes, as the user chose it: a file's path, a
    // printer's name.
    virtual QString destination() const = 0;
    // The failed write's file and the system's reason ("" for any other
    // failure, and before one).
    virtual QString failure() const { return {}; }
    // The pages painted, and the pages so far (those laid out; all of them
    // once the report is laid out).
    int pagesDone() const { return m_painted; }
    int pages() const;

protected:
    explicit ReportOutput(Report &report);

    // Opens the output, once every page is laid out; false on a failure.
    virtual bool begin() = 0;
    // Paints page n (from 1); false on a failure.
    virtual bool paintPage(int n) = 0;
    // Ends the document; false on a failure.
    virtual bool finish() = 0;
    // Keeps the document ended (the file in its place); false on a failure.
    virtual bool keep() = 0;
    // Drops what was begun (cancelled: the user's word, not a failure).
    virtual void abandon(bool cancelled) = 0;

    Report &m_report;

private:
    enum class State { LayingOut, Painting, Ending, Keeping, Written, Failed, Cancelled };
    bool end(State state);

    State m_state = State::LayingOut;
    int m_painted = 0;
};

// The paper of a PDF's pages and the place of the report's page on it, in
// dots.
struct PdfSheet {
    QSize paper;
    QPointF pageAt;
};

// The report as a PDF, text kept as text: each page on a paper of its page
// size, or on the sheet given. The file is written whole or not at all: it
// takes the place of an earlier file of that name only when every page is
// written (a target that is no regular file, a device, is refused); a
// cancel or a failure leaves the earlier file as it was and no part of the
// new one.
class PdfOutput final : public ReportOutput {
public:
    PdfOutput(Report &report, const QString &path, std::optional<PdfSheet> sheet = std::nullopt);
    ~PdfOutput() override;
    QString destination() const override;
    QString failure() const override;

private:
    bool begin() override;
    bool paintPage(int n) override;
    bool finish() override;
    bool keep() override;
    void abandon(bool cancelled) override;

    QString m_path;
    std::optional<PdfSheet> m_sheet; // none: the report's page
    std::unique_ptr<FileReplacement> m_file;
    std::unique_ptr<ReportPdfWriter> m_pdf;
    QPainter m_painter;
    qtf::TextDrawer m_drawText;
};

// The report sent to printer (already set up by the print dialog), each page
// drawn at -165, -94 dots from the printable area's corner. A cancel aborts
// the print job.
class PrintOutput final : public ReportOutput {
public:
    PrintOutput(Report &report, QPrinter &printer);
    ~PrintOutput() override;
    QString destination() const override;

private:
    bool begin() override;
    bool paintPage(int n) override;
    bool finish() override;
    bool keep() override;
    void abandon(bool cancelled) override;

    QPrinter &m_printer;
    QPainter m_painter;
};

// The output of a print the print dialog set printer up for. Printed to a
// file, the file is a PdfOutput on the printer's paper, in the orientation
// the dialog gave it, with each page where the printer puts it: written by
// the program's own writer, which sees every write fail, so that it is whole
// or not at all and a failure names the file and the reason. Else a
// PrintOutput to the printer.
std::unique_ptr<ReportOutput> printOutput(Report &report, QPrinter &printer);

// A PdfOutput run to its end at once. False when the report's layout was
// cancelled before its end or the file cannot be written; *failure then
// names the file and the system's reason of a failed write ("" for any other
// failure).
bool writeReportPdf(Report &report, const QString &path, QString *failure = nullptr);

// A printOutput() run to its end at once. False when the layout was
// cancelled before its end (nothing is printed), the printer cannot be opened
// or the file printed to cannot be written.
bool printReport(Report &report, QPrinter &printer);
