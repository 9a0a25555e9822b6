/*
 * Packs length-prefixed parts and tagged sums into plain bytes and reads them back. The put
 * functions return the position past what they wrote, and the caller makes the room beforehand,
 * from partSize and kSumRoom. The take functions check what is left before each copy and move `at`
 * on. Numbers go through memcpy in the machine's own byte order, so they need no alignment.
 */
#include "data/packedsums.h"

#include <cstring>

namespace packed {

// A part of 5 bytes takes 4 + 5 = 9; an empty one still takes 4.
qsizetype partSize(QByteArrayView part) { return qsizetype(sizeof(quint32)) + part.size(); }

char *putPart(char *at, QByteArrayView part)
{
    const quint32 size = quint32(part.size());
    std::memcpy(at, &size, sizeof size);
    // An empty view may hold a null pointer, which memcpy must not be given.
    if (size > 0)
        std::memcpy(at + sizeof size, part.data(), size);
    return at + sizeof size + size;
}

bool takePart(QByteArrayView bytes, qsizetype &at, QByteArrayView &part)
{
    quint32 size = 0;
    if (bytes.size() - at < qsizetype(sizeof size))
        return false;
    std::memcpy(&size, bytes.data() + at, sizeof size);
    at += sizeof size;
    // On this failure `at` already stands past the size, so reading cannot resume from it.
    if (bytes.size() - at < qsizetype(size))
        return false;
    // A view into bytes, not a copy: it is valid only while their buffer lives.
    part = bytes.sliced(at, size);
    at += size;
    return true;
}

char *putSum(char *at, const MoneySum &sum)
{
    qint64 millionths = 0;
    char bytes[MoneySum::kBytes];
    const MoneySum::Form form = sum.handOver(millionths, bytes);
    *at++ = char(form);
    if (form == MoneySum::Form::Millionths) {
        std::memcpy(at, &millionths, sizeof millionths);
        return at + sizeof millionths;
    }
    if (form == MoneySum::Form::Bytes) {
        std::memcpy(at, bytes, sizeof bytes);
        return at + sizeof bytes;
    }
    return at;
}

// Writes the same form byte and layout as putSum does for Millionths, so takeSum reads both alike.
char *putMillionths(char *at, qint64 millionths)
{
    *at++ = char(MoneySum::Form::Millionths);
    std::memcpy(at, &millionths, sizeof millionths);
    return at + sizeof millionths;
}

bool takeSum(QByteArrayView bytes, qsizetype &at, MoneySum &sum)
{
    if (at >= bytes.size())
        return false;
    const auto form = MoneySum::Form(bytes[at++]);
    const qsizetype size = form == MoneySum::Form::Millionths ? qsizetype(sizeof(qint64))
        : form == MoneySum::Form::Bytes                       ? qsizetype(MoneySum::kBytes)
        : form == MoneySum::Form::Empty                       ? 0
                                                              : -1;
    // A form byte that is none of the three got size -1 and is refused here.
    if (size < 0 || bytes.size() - at < size)
        return false;
    if (form == MoneySum::Form::Millionths) {
        qint64 millionths = 0;
        std::memcpy(&millionths, bytes.data() + at, sizeof millionths);
        sum = MoneySum::ofMillionths(millionths);
    } else if (form == MoneySum::Form::Bytes) {
        if (!MoneySum::fromBytes(bytes.data() + at, size, sum))
            return false;
    } else
        sum = MoneySum();
    at += size;
    return true;
}

} // namespace packed
