#pragma once

#include <QIcon>
#include <QImage>
#include <QMargins>
#include <QPixmap>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringView>

// The program's image list "LodrekImg": 52 pictures addressed by index or by
// id ("Accept", "Reject", "Cancel", "Clear", "Help", "Close", "Filter",
// "FilterOn", ...). Each is drawn from its resource ":/LodrekImg/<id>.svg" at
// its fixed size on first use. An unknown id or index gives a null image.
namespace LodrekImg {

enum Index : int {
    Actions,
    OrgSelect,
    Copy,
    Clear,
    CashReceipt,
    CashPayment,
    BankReceipt,
    BankPayment,
    Outgoing,
    Incoming,
    InvPayable,
    InvReceivable,
    Import,
    Calc,
    Doc,
    MainDocs,
    Cancel,
    Retry,
    Exits,
    Close,
    Exit,
    MainLists,
    Add,
    Delete,
    Accept,
    Reject,
    Find,
    Report,
    Help,
    FirstPage,
    PrevPage,
    NextPage,
    LastPage,
    ZoomIn,
    ZoomOff,
    ZoomOut,
    Pdf,
    Print,
    OptionChecked,
    OptionUnChecked,
    Edit,
    Entry,
    FilterOn,
    Filter,
    Lodrek48,
    Lodrek16,
    Butt0,
    btn1,
    btn,
    Butt,
    Butt1,
    bckgrnd,
    Count
};

QPixmap get(QStringView id);
QPixmap get(int index);
QImage image(int index); // the same picture as a QImage (usable without a GUI)
QIcon icon(QStringView id);
QIcon icon(int index);
bool contains(QStringView id);

int find(QStringView id); // index of an id, or -1
QString id(int index);    // empty for an index out of range
QSize size(int index);
// The two hot spots: on the five button faces they bound the part that is
// stretched when a button of any size is drawn; (0, 0) on every other image.
QPoint hotSpot(int index);
QPoint hotSpot2(int index);
// The frame around the stretched part: left/top from the first hot spot,
// right/bottom from the second (its pixel is the last one stretched).
QMargins stretchMargins(int index);

// Replaces a picture for the rest of the run; ignored for an unknown id or index.
void set(int index, const QImage &image);
void set(QStringView id, const QImage &image);

} // namespace LodrekImg
