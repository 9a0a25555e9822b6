// The pager: the pages of one pass of the flow, and where the pass stops.

#include "qtf/layout/pager.h"

namespace qtf {

Pager Pager::paintingAll(const QRect &body, const std::function<QPainter *(int)> &startPage)
{
    Pager p(Mode::All, body);
    p.m_startPage = &startPage;
    return p;
}

Pager Pager::measuring(const QRect &body, std::vector<PageStart> &starts, int pages, const std::function<bool()> &more)
{
    Pager p(Mode::Measure, body);
    p.m_starts = &starts;
    p.m_pageLimit = pages;
    p.m_more = &more;
    return p;
}

Pager Pager::onePage(const QRect &body, int page, QPainter &target)
{
    Pager p(Mode::One, body);
    p.m_target = &target;
    p.m_targetPage = page;
    return p;
}

void Pager::takeUp(const PageStart &from)
{
    m_page = from.page;
    y = from.y;
    m_painter = nullptr;
}

FlowStep Pager::nextPage()
{
    ++m_page;
    switch (m_mode) {
    case Mode::All:
        m_painter = (*m_startPage)(m_page);
        break;
    case Mode::Measure:
        m_painter = nullptr;
        // A pass taken up at a page found before finds that page again.
        if (m_page > int(m_starts->size())) {
            m_starts->push_back(safe);
            if (m_page >= m_pageLimit || (m_more && *m_more && !(*m_more)()))
                return FlowStep::Paused;
        }
        break;
    case Mode::One:
        if (m_page > m_targetPage)
            return FlowStep::PageDone;
        m_painter = m_page == m_targetPage ? m_target : nullptr;
        break;
    }
    y = m_body.top();
    return FlowStep::On;
}

} // namespace qtf
