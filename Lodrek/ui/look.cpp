/*
 * Builds a widget style on top of Qt's Fusion style and installs it together with its palette and
 * a window icon. A push button is painted from drawControl, whose base version calls back into
 * drawPrimitive for the panel; there faceFor picks a picture from the state flags and drawFace
 * stretches it over the button. What the overrides don't handle goes on to Fusion.
 */
#include "ui/look.h"

#include "ui/lodrekimg.h"

#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <qdrawutil.h>

namespace {

// Draws a button face: the frame outside the hot spots keeps its size, the
// middle is stretched over the rest of the button.
void drawFace(QPainter *p, const QRect &r, int faceIndex)
{
    const QPixmap face = LodrekImg::get(faceIndex);
    const QMargins m = LodrekImg::stretchMargins(faceIndex);
    // The same margins serve for target and source, so the corners are copied pixel for pixel and
    // only the edges and the middle stretch.
    qDrawBorderPixmap(p, r, m, face, face.rect(), m);
}

// The order of the tests decides when several flags are set: a disabled button that is also
// checked gets Butt0, and a pressed one under the mouse gets Butt, not btn1.
int faceFor(const QStyleOption *opt)
{
    if (!(opt->state & QStyle::State_Enabled))
        return LodrekImg::Butt0;
    if (opt->state & (QStyle::State_Sunken | QStyle::State_On))
        return LodrekImg::Butt;
    if (opt->state & QStyle::State_MouseOver)
        return LodrekImg::btn1;
    return LodrekImg::btn;
}

class LodrekStyle : public QProxyStyle {
public:
    // The proxy style takes ownership of the Fusion style it is given.
    LodrekStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    QPalette standardPalette() const override
    {
        QPalette pal = QProxyStyle::standardPalette();
        const QColor face = lodrekFaceColor();
        // All three groups get the same colour, so a window keeps its background when it loses
        // focus or is disabled.
        for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(group, QPalette::Window, face);
            pal.setColor(group, QPalette::Button, face);
        }
        return pal;
    }

    void drawPrimitive(PrimitiveElement pe, const QStyleOption *opt, QPainter *p, const QWidget *w) const override
    {
        // Push buttons, default buttons included, share one look; flat buttons
        // keep the base style's.
        if (pe == PE_PanelButtonCommand) {
            const auto *btn = qstyleoption_cast<const QStyleOptionButton *>(opt);
            // Only an option known to be flat falls through to the base style; one that is no
            // button option at all still gets a face.
            if (!btn || !(btn->features & QStyleOptionButton::Flat)) {
                drawFace(p, opt->rect, faceFor(opt));
                return;
            }
        }
        if (pe == PE_FrameDefaultButton)
            return;
        QProxyStyle::drawPrimitive(pe, opt, p, w);
    }

    void drawControl(ControlElement ce, const QStyleOption *opt, QPainter *p, const QWidget *w) const override
    {
        // The base call comes first because it paints the face; drawn earlier, the focus line
        // would be covered by it.
        QProxyStyle::drawControl(ce, opt, p, w);
        // The faces carry no focus mark of their own: show the keyboard focus
        // as a dotted line inside the frame.
        if (ce == CE_PushButtonBevel && (opt->state & State_HasFocus)) {
            const auto *btn = qstyleoption_cast<const QStyleOptionButton *>(opt);
            if (btn && !(btn->features & QStyleOptionButton::Flat)) {
                p->save();
                QPen pen(opt->palette.color(QPalette::ButtonText));
                pen.setStyle(Qt::DotLine);
                p->setPen(pen);
                p->setBrush(Qt::NoBrush);
                // A one-pixel outline reaches one pixel past the rectangle's width and height,
                // hence -4 against 3: on an 80 by 24 button at (0, 0) it runs from 3 to 76 across
                // and 3 to 20 down, three pixels clear on each side.
                p->drawRect(opt->rect.adjusted(3, 3, -4, -4));
                p->restore();
            }
        }
    }

    int styleHint(StyleHint hint, const QStyleOption *opt, const QWidget *w, QStyleHintReturn *ret) const override
    {
        // Asks for icons whatever the base style prefers; without it the pictures from
        // standardIcon could be left off dialog buttons.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 1;
        return QProxyStyle::styleHint(hint, opt, w, ret);
    }

    QIcon standardIcon(StandardPixmap sp, const QStyleOption *opt, const QWidget *w) const override
    {
        switch (sp) {
        case SP_DialogOkButton:
        case SP_DialogYesButton:
            return LodrekImg::icon(LodrekImg::Accept);
        case SP_DialogNoButton:
            return LodrekImg::icon(LodrekImg::Reject);
        case SP_DialogCancelButton:
        case SP_DialogAbortButton:
            return LodrekImg::icon(LodrekImg::Cancel);
        case SP_DialogRetryButton:
            return LodrekImg::icon(LodrekImg::Retry);
        case SP_DialogCloseButton:
            return LodrekImg::icon(LodrekImg::Exits);
        case SP_DialogHelpButton:
            return LodrekImg::icon(LodrekImg::Help);
        default:
            return QProxyStyle::standardIcon(sp, opt, w);
        }
    }

    void polish(QWidget *w) override
    {
        QProxyStyle::polish(w);
        // The face under the mouse differs, so buttons must see hover events.
        if (qobject_cast<QPushButton *>(w))
            w->setAttribute(Qt::WA_Hover);
    }
    using QProxyStyle::polish;
};

} // namespace

QColor lodrekFaceColor() { return QColor(195, 227, 255); }

QStyle *createLodrekStyle() { return new LodrekStyle; }

void applyLodrekLook(QApplication &app)
{
    auto *style = new LodrekStyle;
    QApplication::setStyle(style); // the application takes ownership
    QApplication::setPalette(style->standardPalette());

    // One icon holds both pictures, so Qt can choose the better fit for the size asked for.
    QIcon windowIcon;
    windowIcon.addPixmap(LodrekImg::get(LodrekImg::Lodrek16));
    windowIcon.addPixmap(LodrekImg::get(LodrekImg::Lodrek48));
    app.setWindowIcon(windowIcon);
}
