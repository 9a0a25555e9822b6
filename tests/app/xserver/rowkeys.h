#pragma once

#include "xdisplay.h"

// Rows of a list typed as a keyboard-first user types them: Alt+L for a new
// row (Enter answers "Jah" to "Kas salvestada muutused?" for the row before),
// the code, Tab, the name.
inline TypedKeys rowKeys(int rows)
{
    TypedKeys keys;
    for (int i = 1; i <= rows; ++i) {
        keys.key(QStringLiteral("Alt+L"));
        if (i > 1)
            keys.key(QStringLiteral("Return"));
        keys.text(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')))
            .key(QStringLiteral("Tab"))
            .text(QStringLiteral("Nimi T %1").arg(i, 2, 10, QLatin1Char('0')));
    }
    return keys;
}
