#pragma once

#include <QIcon>
#include <QPixmap>
#include <QStringView>

// The program's image list "LodrekImg": every picture by its id ("Accept",
// "Reject", "Cancel", "Clear", "Help", "Close", "Filter", "FilterOn", ...).
// An unknown id gives a null pixmap.
namespace LodrekImg {
QPixmap get(QStringView id);
QIcon icon(QStringView id);
bool contains(QStringView id);
} // namespace LodrekImg
