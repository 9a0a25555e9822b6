#pragma once

#include <QString>

namespace form {

// A caption through the translation lookup: the texts of forms and of the
// printouts computed below them.
QString text(const char *utf8);

} // namespace form
