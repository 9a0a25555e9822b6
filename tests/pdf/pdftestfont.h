#pragma once

// The TrueType font the PDF writer's tests draw and cut down: DejaVu Sans
// (Debian's fonts-dejavu-core, which scripts/install-deps.sh installs).

#include <QFile>
#include <QString>

inline QString testFontPath() { return QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }

inline bool haveTestFont() { return QFile::exists(testFontPath()); }
