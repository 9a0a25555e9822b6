#pragma once

#include <QFont>
#include <QLayout>
#include <QList>
#include <QSize>
#include <QString>

class QWidget;

// Where a control sits along one axis of its owner, in layout units.
// Horizontal: left X width W (keeps its place), right R width W (follows the
// right edge), left L right R (stretches with the owner). Vertical alike with
// top and bottom.
struct AnchorSpan {
    enum Mode { Start, End, Both };
    Mode mode = Start;
    int a = 0; // Start: offset from the near edge; End: offset from the far edge; Both: near offset
    int b = 0; // Start/End: extent; Both: offset from the far edge
};

namespace Anchor {
constexpr AnchorSpan left(int x, int width) { return {AnchorSpan::Start, x, width}; }
constexpr AnchorSpan right(int r, int width) { return {AnchorSpan::End, r, width}; }
constexpr AnchorSpan leftRight(int l, int r) { return {AnchorSpan::Both, l, r}; }
constexpr AnchorSpan top(int y, int height) { return {AnchorSpan::Start, y, height}; }
constexpr AnchorSpan bottom(int b, int height) { return {AnchorSpan::End, b, height}; }
constexpr AnchorSpan topBottom(int t, int b) { return {AnchorSpan::Both, t, b}; }
} // namespace Anchor

// The layout of every form: each control keeps the place its form gives it,
// in layout units scaled by one zoom measured from the standard font, and
// follows or stretches with the owner's right and bottom edges as its anchors
// say. The zoomed design size is the owner's minimum and starting size.
//
//   auto *lay = new AnchorLayout(this, "ListLayout", {600, 400});
//   lay->place(&addBtn, "addBtn", Anchor::left(4, 60), Anchor::top(4, 20));
//   ...
//   lay->fitOwner();
class AnchorLayout : public QLayout {
public:
    // Installs itself on owner and sets the owner's layout id (its object name).
    AnchorLayout(QWidget *owner, const QString &layoutId, QSize designSize);
    ~AnchorLayout() override;

    // Makes control the owner's last child (so the focus chain follows the
    // order of the calls), names it id and anchors it.
    void place(QWidget *control, const QString &id, AnchorSpan h, AnchorSpan v);
    // Minimum size and size of the owner: the zoomed design size.
    void fitOwner();

    QSize designSize() const { return m_design; }
    // Where the control at index lands inside an owner area of the given size.
    QRect placement(int index, const QRect &area) const;
    AnchorSpan hAnchor(int index) const;
    AnchorSpan vAnchor(int index) const;

    // Layout units to pixels: v * numerator / 99 horizontally and / 13
    // vertically, each value truncated on its own. The numerators are the
    // size of "OK Cancel Exit Retry" in the standard font, never below 99 x 13.
    static int zoomX(int v);
    static int zoomY(int v);
    static QSize zoom(QSize designSize);

    // QLayout
    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

private:
    struct Entry {
        QLayoutItem *item = nullptr;
        AnchorSpan h;
        AnchorSpan v;
    };
    QList<Entry> m_entries;
    QSize m_design;
};

// The standard font at a zoomed pixel height (captions of titles, the report
// window's page fields) and the serif font alike.
QFont stdFontZ(int height);
QFont serifFontZ(int height);
// Bold title font of the forms: the standard font at zoomed height 14, bold.
QFont titleFontZ();
