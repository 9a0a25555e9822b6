#include "shell/mainwindow.h"

#include "data/frame.h"
#include "data/globals.h"
#include "shell/companydata.h"
#include "shell/companyopen.h"
#include "shell/mainpage.h"
#include "ui/anchorlayout.h"
#include "ui/lodrekimg.h"
#include "ui/lookups.h"
#include "ui/messages.h"
#include "ui/panel.h"
#include "ui/placement.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QScreen>

namespace {
const QColor kBackground(195, 227, 255);

// 720 x 520 holds the main page and the panels at the standard font; a
// larger font zooms the forms, so the window grows with them instead of
// cutting off the page's right-hand buttons. Placed first (placeFirst), it
// is fitted to a smaller screen.
QSize defaultWindowSize() { return AnchorLayout::zoom(QSize(720, 520)); }
} // namespace

Lodrek::Lodrek(const QString &settingsFile) : m_settingsFile(settingsFile)
{
    setWindowTitle(programTitle());
    setMinimumSize(20, 20);
    QIcon icon;
    icon.addPixmap(LodrekImg::get(u"Lodrek16"));
    icon.addPixmap(LodrekImg::get(u"Lodrek48"));
    setWindowIcon(icon);
    resize(defaultWindowSize());

    m_host = new PanelHost(this);
    setCentralWidget(m_host);
    m_host->viewport()->installEventFilter(this);

    if (QFileInfo(m_settingsFile).isFile())
        frame::loadSettingsFile(m_settingsFile, Params(), frame::ParamsSkippedSlot); // a damaged file loads as empty settings
    if (Params().slot(0).isEmpty() || !applyPlacement(Params().slot(0)))
        placeFirst(*this);

    SetLookupColumns();
    openLastCompany();
}

Lodrek::~Lodrek()
{
    storeSettings();
    LeaveCompany();
    SetMessageParent(nullptr);
}

void Lodrek::openLastCompany()
{
    // A missing or damaged last company is warned about (before the window is
    // on screen) and the program goes on with none open.
    const QString last = Params().slot(1);
    if (!last.isEmpty() && OpenCompany(last, Params().slot(2))) {
        setWindowTitle(companyTitle());
        return;
    }
    companyDbPath().clear();
    companyName().clear();
}

void Lodrek::storeSettings()
{
    QString error;
    if (!StoreParamsLocal(&error))
        ShowDbError(error); // the settings file is written all the same
    Params().setSlot(0, placementText());
    Params().setSlot(1, companyDbPath());
    Params().setSlot(2, companyName());
    QString failure;
    if (!frame::saveSettingsFile(m_settingsFile, Params(), frame::ParamsSkippedSlot, &failure))
        Exclamation(failure);
}

void Lodrek::OpenMain()
{
    if (m_maximized)
        showMaximized();
    else
        show();
    SetMessageParent(this);
}

void Lodrek::RunMainPage()
{
    MainPage page;
    m_page = &page;
    m_host->SetMainPage(&page);
    m_host->LayoutPanel();
    if (companyDbPath().isEmpty())
        page.SelectCompany();
    if (isVisible()) {
        QEventLoop loop;
        connect(this, &Lodrek::closed, &loop, &QEventLoop::quit);
        loop.exec();
    }
    m_page = nullptr;
}

void Lodrek::closeEvent(QCloseEvent *e)
{
    // The program is left only from the main page, never from inside a panel.
    if (!PanelHost::CanClose()) {
        e->ignore();
        return;
    }
    m_maximized = isMaximized();
    e->accept();
    emit closed();
}

bool Lodrek::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_host->viewport() && e->type() == QEvent::Paint) {
        // The light blue face with the background picture at the top left,
        // under whatever panel is shown.
        QWidget *vp = m_host->viewport();
        QPainter p(vp);
        p.fillRect(vp->rect(), kBackground);
        const QPixmap bg = LodrekImg::get(u"bckgrnd");
        if (!bg.isNull())
            p.drawPixmap(0, 0, bg);
    }
    return QMainWindow::eventFilter(watched, e);
}

QString Lodrek::placementText() const
{
    // After the window has closed its geometry still holds where it stood.
    const bool maximized = isVisible() ? isMaximized() : m_maximized;
    const QRect r = maximized || isMinimized() ? normalGeometry() : geometry();
    return frame::storeAsString([&](FrameWriter &w) {
        w.int32(r.x());
        w.int32(r.y());
        w.int32(r.width());
        w.int32(r.height());
        w.boolean(maximized);
    });
}

bool Lodrek::applyPlacement(const QString &text)
{
    qint32 x = 0, y = 0, width = 0, height = 0;
    bool maximized = false;
    const bool ok = frame::loadFromString(text, [&](FrameReader &r) {
        qint32 rx, ry, rw, rh;
        bool rm;
        if (!(r.int32(rx) && r.int32(ry) && r.int32(rw) && r.int32(rh) && r.boolean(rm)))
            return false;
        x = rx, y = ry, width = rw, height = rh, maximized = rm;
        return true;
    });
    if (!ok || width < minimumWidth() || height < minimumHeight() || width > 20000 || height > 20000
        || !placementInReach(x, y, qint64(x) + width - 1, qint64(y) + height - 1))
        return false;
    restorePlacement(*this, QRect(x, y, width, height));
    m_maximized = maximized;
    return true;
}
