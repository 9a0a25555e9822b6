#include "ui/reportdlg.h"
#include "ui/reportdlg_fortests.h"

#include "data/globals.h"
#include "data/savefile.h"
#include "ui/reportoutput.h"
#include "ui/anchorlayout.h"
#include "ui/busyrun.h"
#include "ui/help.h"
#include "ui/lodrekimg.h"
#include "ui/messages.h"
#include "ui/reportprogress.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>

namespace {

// Params slot holding the folder of the last saved PDF.
constexpr int kPdfFolderSlot = 50;

ReportDlg::PrintDialogRunner &printDialogRunner()
{
    static ReportDlg::PrintDialogRunner runner;
    return runner;
}

bool runSystemPrintDialog(QPrinter &printer, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace

template <class Base>
void WithReportLayout<Base>::applyForm()
{
    using namespace Anchor;
    auto *lay = new AnchorLayout(this, QString::fromLatin1(kLayoutId), kDesignSize);
    lay->place(&firstPageBtn, QStringLiteral("firstPageBtn"), left(4, 20), top(4, 20));
    lay->place(&prevPageBtn, QStringLiteral("prevPageBtn"), left(24, 20), top(4, 20));
    // The page field and the page count hold six digits.
    pageEdit.setFont(stdFontZ(14));
    lay->place(&pageEdit, QStringLiteral("pageEdit"), left(44, 52), top(4, 20));
    dv___3.setText(QStringLiteral("/"));
    dv___3.setFont(stdFontZ(14));
    lay->place(&dv___3, QStringLiteral("dv___3"), left(100, 8), top(4, 21));
    pagesLabel.setFont(serifFontZ(14));
    lay->place(&pagesLabel, QStringLiteral("pagesLabel"), left(108, 48), top(4, 20));
    lay->place(&nextPageBtn, QStringLiteral("nextPageBtn"), left(160, 20), top(4, 20));
    lay->place(&lastPageBtn, QStringLiteral("lastPageBtn"), left(180, 20), top(4, 20));
    lay->place(&zoomOutBtn, QStringLiteral("zoomOutBtn"), left(220, 20), top(4, 20));
    lay->place(&zoomOffBtn, QStringLiteral("zoomOffBtn"), left(240, 20), top(4, 20));
    lay->place(&zoomInBtn, QStringLiteral("zoomInBtn"), left(260, 20), top(4, 20));
    zoomLabel.setText(QStringLiteral("100%"));
    lay->place(&zoomLabel, QStringLiteral("zoomLabel"), left(284, 32), top(4, 20));
    pdfBtn.setText(QStringLiteral("PD&F"));
    lay->place(&pdfBtn, QStringLiteral("pdfBtn"), left(320, 64), top(4, 20));
    printBtn.setText(QStringLiteral("&Prindi"));
    lay->place(&printBtn, QStringLiteral("printBtn"), left(384, 64), top(4, 20));
    helpBtn.setText(QStringLiteral("&Abi"));
    lay->place(&helpBtn, QStringLiteral("helpBtn"), left(448, 64), top(4, 20));
    closeBtn.setText(QStringLiteral("&Välju"));
    lay->place(&closeBtn, QStringLiteral("closeBtn"), right(4, 64), top(4, 20));
    lay->place(&report, QStringLiteral("report"), leftRight(4, 4), topBottom(32, 4));
    lay->fitOwner();
}

template class WithReportLayout<xParentCtrl>;

ReportDlg::ReportDlg(QWidget *parent) : WithReportLayout<xParentCtrl>(parent) { SetHelpTopic(helpTopic()); }

ReportDlg::~ReportDlg() = default;

const QString &ReportDlg::helpTopic()
{
    static const QString topic = helpTopicId(QStringLiteral("Aruanne"));
    return topic;
}

void reportdlg::setPrintDialogRunner(ReportDlg::PrintDialogRunner runner) { printDialogRunner() = std::move(runner); }

void ReportDlg::Setup()
{
    if (!m_setUp) {
        m_setUp = true;
        applyForm();
        const std::pair<QPushButton *, const char *> images[] = {
            {&firstPageBtn, "FirstPage"}, {&prevPageBtn, "PrevPage"}, {&nextPageBtn, "NextPage"}, {&lastPageBtn, "LastPage"},
            {&zoomOutBtn, "ZoomOut"},     {&zoomOffBtn, "ZoomOff"},   {&zoomInBtn, "ZoomIn"},     {&pdfBtn, "Pdf"},
            {&printBtn, "Print"},         {&helpBtn, "Help"},         {&closeBtn, "Close"}};
        for (const auto &[button, id] : images) {
            button->setIcon(LodrekImg::icon(QString::fromLatin1(id)));
            // A click leaves the focus where it is, so that the arrows go on
            // scrolling the report after a button; Tab still comes to them.
            button->setFocusPolicy(Qt::TabFocus);
        }
        report.WhenLeftDown = [this] { ZoomIn(); };
        report.WhenRightDown = [this] { ZoomOut(); };
        connect(&firstPageBtn, &QPushButton::clicked, this, &ReportDlg::GoFirstPage);
        connect(&prevPageBtn, &QPushButton::clicked, this, &ReportDlg::GoPrevPage);
        connect(&nextPageBtn, &QPushButton::clicked, this, &ReportDlg::GoNextPage);
        connect(&lastPageBtn, &QPushButton::clicked, this, &ReportDlg::GoLastPage);
        connect(&zoomInBtn, &QPushButton::clicked, this, &ReportDlg::ZoomIn);
        connect(&zoomOffBtn, &QPushButton::clicked, this, &ReportDlg::ZoomOff);
        connect(&zoomOutBtn, &QPushButton::clicked, this, &ReportDlg::ZoomOut);
        connect(&pdfBtn, &QPushButton::clicked, this, &ReportDlg::SavePdf);
        connect(&printBtn, &QPushButton::clicked, this, &ReportDlg::Print);
        connect(&helpBtn, &QPushButton::clicked, this, &ReportDlg::ShowHelp);
        connect(&closeBtn, &QPushButton::clicked, this, [this] { ClosePanel(); });
        // The page field only shows the page: a number typed into it turns
        // no page, so when the typing ends (Enter, or the focus leaving) the
        // field shows the page shown again.
        connect(&pageEdit, &QLineEdit::editingFinished, this, &ReportDlg::showPageNumber);
        connect(&report, &Report::laidOut, this, &ReportDlg::laidOut);
        connect(&report, &Report::pagesFound, this, [this] {
            if (m_toLastPage)
                showPageNumber();
        });
        connect(&report, &Report::failed, this, &ReportDlg::bodyFailed);
    }
    report.setFocus();
    // Page 1 shows at once; the page count follows when the layout that goes
    // on in the background has found the last page.
    report.RenderInSteps();
    showPageCount();
    if (report.isRendered() && report.pagesMade() > 0)
        report.SetPage(1);
    showPageNumber();
}

void ReportDlg::showPageCount()
{
    pagesLabel.setText(report.isLaidOut() ? QString::number(report.pageCount()) : QStringLiteral("…"));
}

void ReportDlg::laidOut()
{
    showPageCount();
    if (m_toLastPage) {
        m_toLastPage = false;
        report.SetPage(report.pageCount());
        showPageNumber();
    }
}

void ReportDlg::bodyFailed(const QString &error)
{
    // As a failed read before the window: the message, and no report.
    showPageNumber();
    ShowDbError(error);
    ClosePanel();
}

void ReportDlg::endPanel()
{
    if (m_output)
        m_output->cancel();
    report.cancelLayout();
    WithReportLayout<xParentCtrl>::endPanel();
}

void ReportDlg::showPageNumber()
{
    // On the way to the last page: the pages found so far.
    pageEdit.setText(QString::number(m_toLastPage ? report.pagesMade() : report.currentPage()));
}

void ReportDlg::showZoom() { zoomLabel.setText(QString::number(100 + 10 * report.zoom()) + QLatin1Char('%')); }

void ReportDlg::GoFirstPage()
{
    m_toLastPage = false;
    report.SetPage(1);
    showPageNumber();
}

void ReportDlg::GoPrevPage()
{
    m_toLastPage = false;
    report.PrevPage();
    showPageNumber();
}

void ReportDlg::GoNextPage()
{
    m_toLastPage = false;
    report.NextPage();
    showPageNumber();
}

void ReportDlg::GoLastPage()
{
    // The last page is known only when the whole report is laid out: until
    // then the request waits for the layout in steps (laidOut).
    if (report.isLaidOut())
        report.SetPage(report.pageCount());
    else if (report.isRendered() && !report.isFailed() && !report.isCancelled())
        m_toLastPage = true;
    showPageNumber();
}

void ReportDlg::ZoomIn()
{
    report.ZoomIn();
    showZoom();
}

void ReportDlg::ZoomOut()
{
    report.ZoomOut();
    showZoom();
}

void ReportDlg::ZoomOff()
{
    report.ZoomOff();
    zoomLabel.setText(QStringLiteral("100%"));
}

void ReportDlg::runOutput(ReportOutput &output, const QString &failed)
{
    // The window takes no input while its pages are written; its progress
    // window does.
    const BusyRun busy;
    ReportProgress progress(this, QStringLiteral("Loobu"));
    progress.Reset(0);
    m_output = &output;
    while (output.step()) {
        progress.SetText(QStringLiteral("Leht %1/%2").arg(output.pagesDone()).arg(output.pages()));
        if (progress.SetCanceled(output.pagesDone(), output.pages()))
            output.cancel();
    }
    m_output = nullptr;
    if (output.isWritten() || output.isCancelled() || report.isFailed())
        return;
    // Where the output went (the file, the printer), and below it the failed
    // write's file and the system's reason.
    const QString where = output.destination();
    Exclamation(withWriteFailure(where.isEmpty() ? failed : failed + QStringLiteral(": ") + where, output.failure()));
}

void ReportDlg::Print()
{
    if (m_output)
        return; // one output at a time
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString());
    const PrintDialogRunner &runner = printDialogRunner();
    const bool confirmed = runner ? runner(printer, this) : runSystemPrintDialog(printer, this);
    if (!confirmed)
        return;
    runOutput(*printOutput(report, printer), QStringLiteral("Printimine ebaõnnestus"));
}

void ReportDlg::SavePdf()
{
    if (m_output)
        return; // one output at a time
    QString folder = Params().slot(kPdfFolderSlot);
    if (folder.isEmpty())
        folder = QDir::currentPath();
    QString path =
        SelectFileSave(QStringLiteral("Salvesta PDF file"), folder, QStringLiteral("Pdf fail (*.pdf);;Kõik failid (*)"));
    if (path.isEmpty())
        return;
    // A new name typed without a suffix is still a PDF: give it its suffix,
    // so the file opens as one (an existing file chosen is written as chosen).
    if (QFileInfo(path).suffix().isEmpty() && !QFileInfo::exists(path))
        path += QStringLiteral(".pdf");
    Params().setSlot(kPdfFolderSlot, QFileInfo(path).absolutePath());
    PdfOutput pdf(report, path);
    runOutput(pdf, QStringLiteral("PDF faili ei õnnestunud salvestada"));
}

void ReportDlg::ShowHelp() { ShowHelpTopic(helpTopic()); }

void ReportDlg::Activate() { report.setFocus(); }

bool ReportDlg::Key(QKeyEvent *e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    const int key = e->key();
    const QString text = e->text();
    // "+" and "-" are characters (Shift may be needed to type them); with
    // Ctrl or Alt they are other keys.
    const bool character = !(mods & (Qt::ControlModifier | Qt::AltModifier));
    if (character && text == QLatin1String("+")) {
        ZoomIn();
        return true;
    }
    if (character && text == QLatin1String("-")) {
        ZoomOut();
        return true;
    }
    if (key == Qt::Key_0 && !(e->modifiers() & Qt::KeypadModifier) && mods == Qt::NoModifier) {
        ZoomOff();
        return true;
    }
    if (mods == Qt::ControlModifier && key == Qt::Key_P)
        return true; // taken, so that nothing prints by accident
    if (mods == Qt::ControlModifier && key == Qt::Key_Tab) {
        if (report.hasFocus())
            firstPageBtn.setFocus(Qt::TabFocusReason);
        else
            report.setFocus(Qt::TabFocusReason);
        return true;
    }
    // The keys below are taken only as they are, without Shift, Ctrl or Alt
    // (the keypad's own are the same keys).
    if (mods != Qt::NoModifier)
        return false;
    const bool reportFocused = report.hasFocus() || report.isAncestorOf(QApplication::focusWidget());
    QScrollBar *h = report.horizontalScrollBar();
    QScrollBar *v = report.verticalScrollBar();
    switch (key) {
    case Qt::Key_PageUp:
        GoPrevPage();
        return true;
    case Qt::Key_PageDown:
        GoNextPage();
        return true;
    case Qt::Key_Home:
        GoFirstPage();
        return true;
    case Qt::Key_End:
        GoLastPage();
        return true;
    case Qt::Key_Left:
        if (reportFocused)
            h->setValue(h->value() - 20);
        return true;
    case Qt::Key_Right:
        if (reportFocused)
            h->setValue(h->value() + 10);
        return true;
    case Qt::Key_Up:
        if (reportFocused)
            v->setValue(v->value() - 20);
        return true;
    case Qt::Key_Down:
        if (reportFocused)
            v->setValue(v->value() + 20);
        return true;
    case Qt::Key_Escape:
        ClosePanel();
        return true;
    case Qt::Key_F1:
        ShowHelp();
        return true;
    default:
        return false;
    }
}
