#pragma once

#include "data/centsums.h"

#include <QByteArrayView>
#include <QtGlobal>

// Groups of sums an aggregate of the program's gathers in C++ and hands back
// to it as one value of bytes (a slice's groups at once, so that the database
// sorts no row to group it): each group's key and its sums written one after
// the other, read back in that order. The bytes are the program's own, but a
// read that does not fit them fails, never reads past them.
namespace packed {

// The bytes a part takes: its size, then its bytes.
qsizetype partSize(QByteArrayView part);
// Writes part at `at`, where room was made for it; past it.
char *putPart(char *at, QByteArrayView part);
// Reads the part at `at` and steps past it; false when the bytes end first.
bool takePart(QByteArrayView bytes, qsizetype &at, QByteArrayView &part);

// The most bytes a sum takes: its form, then its millionths or its bytes
// (MoneySum::handOver).
constexpr qsizetype kSumRoom = 1 + MoneySum::kBytes;
char *putSum(char *at, const MoneySum &sum);
// The same of a sum of whole millionths.
char *putMillionths(char *at, qint64 millionths);
bool takeSum(QByteArrayView bytes, qsizetype &at, MoneySum &sum);

} // namespace packed
