#pragma once

#include <QByteArray>
#include <QString>

// Writes every file the program hands out (exports, lists, settings): the
// bytes go to a temporary file beside the target, which replaces the target
// only once it is complete. A failed write leaves the target as it was and no
// temporary file behind; *error then holds the reason.
bool saveFileAtomic(const QString &path, const QByteArray &bytes, QString *error = nullptr);
