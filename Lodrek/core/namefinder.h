#pragma once

#include <QString>
#include <functional>
#include <optional>

// The name a list of codes gives a code: none when no row's key is the code.
// Printouts and computations take one per kind of code instead of
// reading the program's look-up lists; an empty finder knows no name.
using NameFinder = std::function<std::optional<QString>(const QString &code)>;

// The code's name, or the code itself when the finder knows none; "" for no code.
inline QString nameOrCode(const NameFinder &names, const QString &code)
{
    if (code.isEmpty())
        return QString();
    std::optional<QString> name;
    if (names)
        name = names(code);
    return name ? *name : code;
}
