// Feeds arbitrary bytes to the QTF parser and lays the result out on pages:
// neither may crash, hang or read out of bounds.

#include "reports/engine/qtf.h"
#include "reports/engine/qtflayout.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPicture>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const qtf::Document doc = qtf::parse(text);
    (void)qtf::plainText(doc);

    qtf::Layout layout(doc);
    (void)layout.height(4560);
    std::vector<QPicture> pages;
    QPainter painter;
    layout.paginate(QRect(200, 400, 4560, 6415), [&](int page) {
        if (painter.isActive())
            painter.end();
        pages.resize(size_t(page));
        painter.begin(&pages.back());
        return &painter;
    });
    if (painter.isActive())
        painter.end();
    return 0;
}
