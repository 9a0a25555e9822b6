#include "ui/lodrekimg.h"

// Placeholder until the image list is drawn: no image is known yet.
namespace LodrekImg {
QPixmap get(QStringView) { return {}; }
QIcon icon(QStringView id) { return QIcon(get(id)); }
bool contains(QStringView) { return false; }
} // namespace LodrekImg
