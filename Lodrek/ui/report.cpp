#include "ui/report.h"

#include "qtf/layout/qtflayout.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

#ifdef __GLIBC__
#include <malloc.h>
#endif

Report::Report(QWidget *parent) : QAbstractScrollArea(parent), m_date(QDate::currentDate())
{
    m_steps.setInterval(0);
    connect(&m_steps, &QTimer::timeout, this, &Report::stepLayout);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The page stands out white on the window's face colour around it.
    viewport()->setBackgroundRole(QPalette::Window);
    Layout();
}

Report::~Report()
{
    // A long report leaves the heap strewn with the pieces of its text and
    // layout, freed but kept by the C library (after a thirty-year ledger,
    // hundreds of MiB): once they are freed, the free pages go back to the
    // system.
    m_steps.stop();
    m_cache.clear();
    m_layout.reset();
    m_stream.reset();
    m_source.reset();
    m_body = QString();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void Report::SetPaper(const QString &paper)
{
    if (m_rendered)
        return; // the pages are drawn for the size they were laid out at
    if (paper == QLatin1String("A4")) {
        m_pageWidth = 4960;
        m_pageHeight = 7015;
    } else if (paper == QLatin1String("A4R")) {
        m_pageWidth = 7015;
        m_pageHeight = 4960;
    }
}

QString Report::expandPageFieldsText(QStringView templ, int page, int pageCount, const QDate &date)
{
    QString out;
    out.reserve(templ.size() + 16);
    const qsizetype n = templ.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (templ[i] == u'?' && i + 2 < n && templ[i + 1] == u'?') {
            const QChar f = templ[i + 2];
            if (f == u'P') {
                out += QString::number(page);
                i += 2;
                continue;
            }
            if (f == u'C') {
                out += pageCount < 0 ? QStringLiteral("…") : QString::number(pageCount);
                i += 2;
                continue;
            }
            if (f == u'D') {
                out += date.toString(QStringLiteral("dd.MM.yyyy"));
                i += 2;
                continue;
            }
        }
        out += templ[i];
    }
    return out;
}

qtf::Document Report::ExpandPageFields(QStringView templ, int page) const
{
    return qtf::parse(expandPageFieldsText(templ, page, m_pageCount, m_date));
}

void Report::AddHeader(const QString &qtf)
{
    m_header += qtf;
    const qtf::Document doc = ExpandPageFields(m_header, 1);
    qtf::Layout layout(doc);
    m_headerHeight = doc.blocks.empty() ? 0 : layout.height(m_pageWidth - 2 * m_margin);
}

void Report::AddText(const QString &qtf)
{
    if (!m_rendered)
        m_body += qtf;
}

void Report::setBodySource(std::unique_ptr<BodySource> source)
{
    if (m_rendered || !source)
        return;
    m_bodyWhole = source->atEnd();
    m_source = m_bodyWhole ? nullptr : std::move(source);
}

const QString &Report::body() const { return m_stream ? m_stream->text() : m_body; }

QRect Report::bodyRect() const
{
    return QRect(QPoint(m_margin, m_margin + m_headerHeight), QPoint(m_pageWidth - m_margin - 1, m_pageHeight - m_margin - 1));
}

bool Report::pullPart()
{
    if (!m_source)
        return false;
    QString part;
    if (!m_source->more(part)) {
        failBody(m_source->error());
        return false;
    }
    if (m_source->atEnd()) {
        m_source.reset();
        m_bodyWhole = true;
    }
    if (isShownOpen(m_currentPage) && (!part.isEmpty() || m_bodyWhole)) {
        // The page on the screen goes on in this part, or ends with the body.
        const auto shown =
            std::find_if(m_cache.begin(), m_cache.end(), [this](const Page &p) { return p.number == m_currentPage; });
        if (shown != m_cache.end())
            m_cache.erase(shown);
        viewport()->update();
    }
    if (!m_stream) {
        m_body += part;
        return true;
    }
    bool changed = m_stream->append(part);
    if (m_bodyWhole) {
        changed = m_stream->close() || changed;
        m_bodyError = m_stream->document().error;
    }
    if (changed)
        layoutAnew();
    return true;
}

bool Report::finishBody()
{
    while (!m_bodyWhole)
        if (!pullPart())
            return false;
    return !m_failed;
}

void Report::failBody(const QString &error)
{
    // Whole or nothing: the pages shown of the first part go too.
    m_steps.stop();
    m_source.reset();
    m_layout.reset();
    m_cache.clear();
    m_failed = true;
    m_failure = error;
    m_currentPage = -1;
    setPagesMade(0);
    viewport()->update();
    emit failed(error);
}

void Report::beginLayout()
{
    if (m_stream || m_failed)
        return;
    m_stream = m_bodyWhole ? std::make_unique<qtf::Stream>(m_body) : std::make_unique<qtf::Stream>(m_body, qtf::Stream::Open{});
    m_body.clear(); // the stream keeps the text
    if (!m_stream->isOpen())
        m_bodyError = m_stream->document().error;
    layoutAnew();
}

qint64 Report::rowsLaidOut() const { return m_rowsLaidOutBefore + (m_layout ? m_layout->rowsLaidOut() : 0); }

qint64 Report::charactersRead() const { return m_stream ? m_stream->charactersRead() : 0; }

void Report::layoutAnew()
{
    if (m_layout)
        m_rowsLaidOutBefore += m_layout->rowsLaidOut();
    m_layout = std::make_unique<qtf::Layout>(*m_stream);
    m_layout->beginMeasure(bodyRect());
    setPagesMade(0);
    // Pages drawn before may differ from the new layout's.
    m_cache.clear();
    viewport()->update();
}

void Report::measure(int pages, const std::function<bool()> &more)
{
    if (!m_layout || m_laidOut || m_cancelled)
        return;
    const bool done = m_layout->measureMore(pages, more);
    const int before = m_pagesMade;
    // Of a text still coming, the last page found may go on in what comes.
    m_pagesMade = std::max(0, m_layout->pageCount() - (m_stream->isOpen() ? 1 : 0));
    if (done) {
        m_steps.stop();
        m_laidOut = true;
        // A body with nothing to lay out still has its page: the header.
        m_pageCount = m_pagesMade = std::max(1, m_pagesMade);
        if (m_currentPage > m_pageCount) {
            // A layout begun anew has fewer pages than were shown.
            m_currentPage = m_pageCount;
            viewport()->update();
        }
    }
    if (m_currentPage == -1 && m_pagesMade > 0) {
        m_currentPage = 1;
        viewport()->update();
    }
    if (m_pagesMade != before)
        emit pagesFound(m_pagesMade);
    if (done) {
        // Pages shown before the count was known showed it as "…".
        if (m_header.contains(QLatin1String("??C"))) {
            m_cache.clear();
            viewport()->update();
        }
        emit laidOut();
    }
}

void Report::setPagesMade(int pages)
{
    if (pages == m_pagesMade)
        return;
    m_pagesMade = pages;
    emit pagesFound(pages);
}

void Report::Render()
{
    m_rendered = true;
    finishLayout();
}

void Report::RenderInSteps()
{
    if (m_rendered)
        return;
    m_rendered = true;
    beginLayout();
    // The first pages of what is there (of a text still coming, the last
    // page found is not yet whole), and more of the body only while page 1
    // is not whole and each part brings text: after a part that brings
    // none, page 1 shows as far as the body has come.
    if (m_stream)
        measure(kPagesAtOnce + (m_stream->isOpen() ? 1 : 0));
    if (!layoutUntil(1, Fetch::WhileTextComes) && m_currentPage == -1 && !m_failed && !m_laidOut) {
        m_currentPage = 1;
        viewport()->update();
    }
    if (!m_laidOut && !m_failed && !m_held)
        m_steps.start();
}

void Report::stepLayout()
{
    if (!m_rendered || m_laidOut || m_failed || m_cancelled)
        return;
    beginLayout();
    QElapsedTimer clock;
    clock.start();
    const std::function<bool()> inTime = [&clock] { return clock.elapsed() < kStepMillis; };
    int pages = kPagesPerStep;
    constexpr qint64 kPartsNanos = kStepMillis * qint64(1000000) / 2; // the parts' half of the step
    qint64 lastPart = 0;                                              // nanoseconds the last part fetched took
    while (m_layout) {
        const int before = m_layout->pageCount();
        measure(before + pages, inTime);
        if (m_laidOut || m_failed || m_cancelled || !inTime())
            break;
        pages -= m_layout->pageCount() - before;
        if (pages <= 0)
            break;
        // Laid out to the end of the text so far: the next part of the body,
        // only while half the step is left for it, and another only while
        // that half still holds one as long as the last. A part is read from
        // the books, a whole step's time on its own: a step that took a
        // second one would keep a key waiting twice as long.
        const qint64 partBegins = clock.nsecsElapsed();
        if (m_bodyWhole || partBegins + lastPart >= kPartsNanos || !pullPart())
            break;
        lastPart = clock.nsecsElapsed() - partBegins;
    }
    if (m_laidOut || m_failed || m_cancelled)
        m_steps.stop();
}

void Report::holdLayout(bool held)
{
    m_held = held;
    if (held)
        m_steps.stop();
    else if (m_rendered && m_stream && !m_laidOut && !m_failed && !m_cancelled)
        m_steps.start();
}

bool Report::layoutUntil(int n, Fetch fetch)
{
    if (!m_rendered || m_failed || n < 1)
        return false;
    beginLayout();
    while (m_pagesMade < n && !m_laidOut && !m_cancelled && !m_failed) {
        // Page n is whole once page n + 1 begins, or the text ends.
        measure(n + 1);
        if (m_pagesMade >= n || m_laidOut || m_bodyWhole)
            break;
        const qsizetype had = body().size();
        if (!pullPart() || (fetch == Fetch::WhileTextComes && !m_bodyWhole && body().size() == had))
            break;
    }
    return n <= m_pagesMade;
}

bool Report::finishLayout()
{
    if (!m_rendered || m_cancelled || !finishBody())
        return false;
    beginLayout();
    measure(INT_MAX);
    return m_laidOut;
}

void Report::cancelLayout()
{
    m_steps.stop();
    if (m_rendered && !m_laidOut)
        m_cancelled = true;
    m_source.reset(); // nothing more of the body is made
}

const Report::Page &Report::page(int n)
{
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        if (it->number == n) {
            if (it != m_cache.begin())
                std::rotate(m_cache.begin(), it, std::next(it));
            return m_cache.front();
        }
    if (m_cache.size() >= kCachedPages)
        m_cache.pop_back();
    m_cache.emplace_front();
    Page &p = m_cache.front();
    p.number = n;
    QPainter painter(&p.picture);
    paintPage(painter, n);
    return p;
}

void Report::paintPage(QPainter &painter, int n, const qtf::TextDrawer &drawText)
{
    // The page on the screen before its end has come is drawn from what is
    // there: fetching the rest of it would hold the window.
    if (isShownOpen(n))
        measure(n + 1);
    else if (!layoutUntil(n))
        return;
    painter.save();
    if (!m_header.isEmpty()) {
        const qtf::Document doc = qtf::parse(expandPageFieldsText(m_header, n, m_laidOut ? m_pageCount : -1, m_date));
        qtf::Layout layout(doc);
        layout.paint(painter, m_margin, m_margin, m_pageWidth - 2 * m_margin, drawText);
    }
    m_layout->paintPage(painter, n, drawText);
    painter.restore();
}

void Report::SetPage(int n)
{
    if (isShownOpen(n))
        return; // shown already, drawn again as the body comes
    if (layoutUntil(n)) {
        m_currentPage = n;
        viewport()->update();
    }
}

void Report::NextPage()
{
    if (m_currentPage >= 1 && layoutUntil(m_currentPage + 1)) {
        ++m_currentPage;
        viewport()->update();
    }
}

void Report::PrevPage()
{
    if (m_rendered && m_currentPage > 1) {
        --m_currentPage;
        viewport()->update();
    }
}

void Report::ZoomIn()
{
    ++m_zoom;
    Layout();
    viewport()->update();
}

void Report::ZoomOut()
{
    if (m_zoom > kLowestZoom)
        --m_zoom;
    Layout();
    viewport()->update();
}

void Report::ZoomOff()
{
    m_zoom = 0;
    Layout();
    viewport()->repaint();
}

void Report::Layout()
{
    m_screenWidth = m_pageWidth / m_screenDivisor;
    m_screenHeight = m_pageHeight / m_screenDivisor;
    m_zoomWidth = m_zoom * (m_screenWidth / 10);
    m_zoomHeight = m_zoom * (m_screenHeight / 10);
    const int w = m_screenWidth + m_zoomWidth;
    const int vw = viewport()->width();
    const int left = vw > w ? vw / 2 - w / 2 : 0;
    m_baseRect = QRect(QPoint(left, 10), QPoint(left + w - 1, 10 + m_screenHeight + m_zoomHeight + 10 - 1));
    m_pageRect = m_baseRect;
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    h->setPageStep(vw);
    h->setRange(0, std::max(0, w - vw));
    const int vh = viewport()->height();
    v->setPageStep(vh);
    v->setRange(0, std::max(0, m_baseRect.height() + 30 - vh));
    Scroll();
}

void Report::Scroll()
{
    m_pageRect = m_baseRect.translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    viewport()->update();
}

void Report::scrollContentsBy(int, int) { Scroll(); }

void Report::resizeEvent(QResizeEvent *e)
{
    QAbstractScrollArea::resizeEvent(e);
    Layout();
}

void Report::paintEvent(QPaintEvent *)
{
    QPainter p(viewport());
    p.fillRect(m_pageRect, Qt::white);
    if (m_currentPage != -1) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setClipRect(m_pageRect);
        p.translate(m_pageRect.topLeft());
        p.scale(double(m_pageRect.width()) / m_pageWidth, double(m_pageRect.height()) / m_pageHeight);
        const QPicture &picture = page(m_currentPage).picture;
        // A picture replays scaled by the ratio of the target's resolution to
        // its own; undo that, so that one dot stays one unit of the painter.
        p.scale(qreal(picture.logicalDpiX()) / viewport()->logicalDpiX(),
                qreal(picture.logicalDpiY()) / viewport()->logicalDpiY());
        p.drawPicture(0, 0, picture);
    } else if (!m_failed) {
        p.setPen(Qt::black);
        p.setFont(font());
        const QFontMetrics fm(font());
        p.drawText(m_pageRect.topLeft() + QPoint(0, fm.ascent()), QStringLiteral("Tühi raport"));
    }
}

void Report::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) {
        if (WhenLeftDown)
            WhenLeftDown();
    } else if (e->button() == Qt::RightButton) {
        if (WhenRightDown)
            WhenRightDown();
    }
    e->accept();
}

void Report::keyPressEvent(QKeyEvent *e) { e->ignore(); }

void Report::wheelEvent(QWheelEvent *e)
{
    QScrollBar *v = verticalScrollBar();
    v->setValue(v->value() - e->angleDelta().y());
    e->accept();
}
