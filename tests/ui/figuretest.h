#pragma once

// Whether a field shows its figure whole, for the tests of the fields and
// of the windows that hold them.

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

// As the line edit lays out its text: inside the style's contents of its
// frame, its text margins and its own margin of 2 either side, beside the
// cursor. A text that does not fit there is scrolled, its start or its end
// out of view.
inline bool fieldShowsWhole(const QLineEdit &field, const QString &text)
{
    QStyleOptionFrame opt;
    opt.initFrom(&field);
    opt.rect = field.rect();
    opt.lineWidth = field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, &field) : 0;
    opt.midLineWidth = 0;
    opt.state |= QStyle::State_Sunken;
    if (field.isReadOnly())
        opt.state |= QStyle::State_ReadOnly;
    const QRect contents = field.style()
                               ->subElementRect(QStyle::SE_LineEditContents, &opt, &field)
                               .marginsRemoved(field.textMargins())
                               .marginsRemoved(field.contentsMargins());
    const int room = contents.width() - 2 * 2;
    const int cursor = field.style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, &field);
    return field.fontMetrics().horizontalAdvance(text) + 1 + cursor <= room;
}
