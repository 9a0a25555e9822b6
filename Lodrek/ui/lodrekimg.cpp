/*
 * Serves a fixed table of small pictures, each reached by its index or its text id. An image is
 * rendered from its SVG resource on first request and kept; a pixmap is made from that image and
 * kept beside it. Calls by id go through find(), whose -1 for an unknown id the index calls turn
 * into an empty result or no action. A replaced image drops its pixmap, so the two stay in step.
 */
#include "ui/lodrekimg.h"

#include <QCoreApplication>
#include <QPainter>
#include <QSvgRenderer>
#include <array>
#include <optional>

// The resources sit in a static library: make sure they are registered
// before the first picture is read (the linker may drop the automatic one).
static void initImageResources()
{
    static const bool done = [] {
        // Stays outside the namespaces: the macro declares a global function, which would not link
        // if declared inside one.
        Q_INIT_RESOURCE(lodrekimg);
        return true;
    }();
    (void)done;
}

namespace LodrekImg {
namespace {

struct Entry {
    const char *id;
    int width;
    int height;
};

// A row's position is its picture's index, so the order of the rows must agree with the index
// constants, such as Butt0 and btn1. The id is also the resource's file name, and the size is the
// one the SVG is rendered at.
constexpr std::array<Entry, Count> kEntries{{
    {"Actions", 16, 16},     {"OrgSelect", 16, 16},   {"Copy", 16, 16},          {"Clear", 16, 16},
    {"CashReceipt", 16, 16}, {"CashPayment", 16, 16}, {"BankReceipt", 16, 16},   {"BankPayment", 16, 16},
    {"Outgoing", 16, 16},    {"Incoming", 16, 16},    {"InvPayable", 16, 16},    {"InvReceivable", 16, 16},
    {"Import", 12, 16},      {"Calc", 12, 16},        {"Doc", 12, 16},           {"MainDocs", 16, 16},
    {"Cancel", 12, 16},      {"Retry", 12, 16},       {"Exits", 12, 16},         {"Close", 12, 16},
    {"Exit", 16, 16},        {"MainLists", 16, 16},   {"Add", 16, 16},           {"Delete", 12, 16},
    {"Accept", 12, 16},      {"Reject", 12, 16},      {"Find", 16, 16},          {"Report", 16, 16},
    {"Help", 16, 16},        {"FirstPage", 16, 16},   {"PrevPage", 16, 16},      {"NextPage", 16, 16},
    {"LastPage", 16, 16},    {"ZoomIn", 16, 16},      {"ZoomOff", 16, 16},       {"ZoomOut", 16, 16},
    {"Pdf", 16, 16},         {"Print", 16, 16},       {"OptionChecked", 13, 13}, {"OptionUnChecked", 13, 13},
    {"Edit", 16, 16},        {"Entry", 16, 16},       {"FilterOn", 16, 16},      {"Filter", 16, 16},
    {"Lodrek48", 48, 48},    {"Lodrek16", 16, 16},    {"Butt0", 16, 16},         {"btn1", 16, 16},
    {"btn", 16, 16},         {"Butt", 16, 16},        {"Butt1", 16, 16},         {"bckgrnd", 1600, 1200},
}};

bool isButtonFace(int index) { return index == Butt0 || index == btn1 || index == btn || index == Butt || index == Butt1; }

bool valid(int index) { return index >= 0 && index < Count; }

// Decoded pictures, and the pixmaps made from them. Pixmaps belong to the GUI
// application, so they are dropped when it goes away; the images stay.
struct Cache {
    std::array<std::optional<QImage>, Count> images;
    // An empty slot means not made yet; a null picture put there counts as made.
    std::array<std::optional<QPixmap>, Count> pixmaps;
    bool cleanupHooked = false;
};

Cache &cache()
{
    static Cache c;
    return c;
}

void dropPixmaps()
{
    for (auto &p : cache().pixmaps)
        p.reset();
    // Qt runs a post routine once, so an application made later has to hook its own.
    cache().cleanupHooked = false;
}

QImage render(int index)
{
    initImageResources();
    const Entry &e = kEntries[size_t(index)];
    QImage img(e.width, e.height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage's pixels are uninitialised. The fill also makes an SVG that does not load come
    // out as a transparent picture of the table's size, which image() then keeps.
    img.fill(Qt::transparent);
    QSvgRenderer renderer(QStringLiteral(":/LodrekImg/%1.svg").arg(QLatin1String(e.id)));
    if (renderer.isValid()) {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p, QRectF(0, 0, e.width, e.height));
    }
    return img;
}

} // namespace

int find(QStringView id)
{
    // The match is exact and case-sensitive: "Copy" gives 2, "copy" gives -1.
    for (int i = 0; i < Count; ++i)
        if (id == QLatin1String(kEntries[size_t(i)].id))
            return i;
    return -1;
}

QString id(int index) { return valid(index) ? QString::fromLatin1(kEntries[size_t(index)].id) : QString(); }

QSize size(int index) { return valid(index) ? QSize(kEntries[size_t(index)].width, kEntries[size_t(index)].height) : QSize(); }

QPoint hotSpot(int index) { return isButtonFace(index) ? QPoint(2, 2) : QPoint(0, 0); }
QPoint hotSpot2(int index) { return isButtonFace(index) ? QPoint(13, 13) : QPoint(0, 0); }

QMargins stretchMargins(int index)
{
    if (!isButtonFace(index))
        return {};
    const QSize s = size(index);
    const QPoint a = hotSpot(index), b = hotSpot2(index);
    // The hot spots are the first and last pixels of the stretched middle, hence the -1: a 16
    // pixel face with 2 and 13 keeps 16 - 1 - 13 = 2 pixels on the right, as on the left.
    return QMargins(a.x(), a.y(), s.width() - 1 - b.x(), s.height() - 1 - b.y());
}

QImage image(int index)
{
    if (!valid(index))
        return {};
    auto &slot = cache().images[size_t(index)];
    if (!slot)
        slot = render(index);
    return *slot;
}

QPixmap get(int index)
{
    if (!valid(index))
        return {};
    auto &c = cache();
    auto &slot = c.pixmaps[size_t(index)];
    if (!slot) {
        if (!c.cleanupHooked && QCoreApplication::instance()) {
            qAddPostRoutine(dropPixmaps);
            c.cleanupHooked = true;
        }
        slot = QPixmap::fromImage(image(index));
    }
    return *slot;
}

QPixmap get(QStringView id) { return get(find(id)); }
QIcon icon(int index) { return valid(index) ? QIcon(get(index)) : QIcon(); }
QIcon icon(QStringView id) { return icon(find(id)); }
bool contains(QStringView id) { return find(id) >= 0; }

void set(int index, const QImage &img)
{
    if (!valid(index))
        return;
    cache().images[size_t(index)] = img;
    // The next get() makes the pixmap anew from img; pixmaps already handed out keep the old
    // picture. size() and stretchMargins() still go by the table, whatever size img has.
    cache().pixmaps[size_t(index)].reset();
}

void set(QStringView id, const QImage &img) { set(find(id), img); }

} // namespace LodrekImg
