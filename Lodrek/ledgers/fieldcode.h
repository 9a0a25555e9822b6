#pragma once

#include "ui/combo.h"
#include "ui/convert.h"

#include <QString>
#include <QVariant>

// The code a code field holds as a run reads it: "" when the field is empty
// or its text matches no row (the run's input check refuses the latter).
inline QString fieldCode(const xCombo &field)
{
    const QVariant v = field.GetData();
    return IsNull(v) ? QString() : v.toString(); // an error value counts as Null
}
