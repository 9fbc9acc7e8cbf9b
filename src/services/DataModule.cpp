/*
 * Draws its three small images in code and keeps them in the two image lists of one object.
 * DataModNeeded makes that object on first use and its constructor fills the lists; once it is
 * gone the global pointer is null again, so the next DataModNeeded builds a fresh one.
 */
#include "services/DataModule.h"

#include <QtGui/QPainter>

TDataMod *DataMod = nullptr;

namespace {

QImage DownArrow()
{
    QImage Img(9, 4, QImage::Format_ARGB32);
    Img.fill(Qt::transparent);
    // Row Y covers X = Y to 8 - Y, so the rows are 9, 7, 5 and 3 pixels wide and form a triangle
    // pointing down.
    for (int Y = 0; Y < 4; ++Y)
        for (int X = Y; X < 9 - Y; ++X)
            Img.setPixel(X, Y, qRgb(0, 0, 0));
    return Img;
}

QImage CheckBox(bool Checked)
{
    QImage Img(16, 16, QImage::Format_ARGB32);
    Img.fill(Qt::transparent);
    QPainter P(&Img);
    P.setPen(QColor(128, 128, 128));
    P.setBrush(Qt::white);
    P.drawRect(2, 2, 11, 11);
    if (Checked) {
        P.setPen(QPen(QColor(0, 160, 0), 2));
        P.drawPolyline(QPolygon({QPoint(4, 8), QPoint(7, 11), QPoint(12, 4)}));
    }
    return Img;
}

} // namespace

TDataMod::TDataMod(QObject *Owner) : QObject(Owner)
{
    DataModuleCreate();
}

TDataMod::~TDataMod()
{
    DataModuleDestroy();
    // An instance made beside the global one must leave the pointer alone when it goes.
    if (DataMod == this)
        DataMod = nullptr;
}

void TDataMod::DataModuleCreate()
{
    ImageList1.Width = 9;
    ImageList1.Height = 4;
    ImageList1.Images = {DownArrow()};
    ImageList2.Width = 16;
    ImageList2.Height = 16;
    ImageList2.Images = {CheckBox(false), CheckBox(true)};
    // Comes last, when ImageList2 already holds its 16 by 16 images; the arrow keeps its size.
    if (TScaleMonitor::CreateIfNeed(FScaleMonitor))
        TScaleMonitor::ResizeImageList(ImageList2, 24);
}

void TDataMod::DataModuleDestroy()
{
    delete FScaleMonitor;
    FScaleMonitor = nullptr;
}

TDataMod *DataModNeeded()
{
    if (DataMod == nullptr)
        DataMod = new TDataMod(nullptr);
    return DataMod;
}

void DataModDone()
{
    delete DataMod;
    DataMod = nullptr;
}
