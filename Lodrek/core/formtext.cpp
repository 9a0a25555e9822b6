/*
 * Looks captions up in the context "Lodrek"; an untranslated text comes back as given.
 */
#include "core/formtext.h"

#include <QCoreApplication>

namespace form {

QString text(const char *utf8) { return QCoreApplication::translate("Lodrek", utf8); }

} // namespace form
