#pragma once
// Tool-mode selection and creation: the layer between an image window's
// tool controls and the tool model; it shows each image's tool-mode bar
// configuration on the window's tool-mode bar. The procedures are declared
// widget-free in ImgToolModeRes_L.h for the model.
#include "toolkinds/ImgToolModeRes_L.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/Qt>

class QAction;
class QMenu;
class QPoint;
class QToolButton;

// What the tool-mode bars of the image windows share: their popup menus
// (sub-types of new tools, Cursor display, legend items, rectangle sizes,
// polygon forms and labels, grid sizes and node colours). Made once at
// start-up; every menu reads the current values when it opens and acts on
// image ToolModeImage of the buffer of the bar clicked last.
class TImgToolModeResF : public QObject {
public:
    explicit TImgToolModeResF(QObject *Parent = nullptr);
    ~TImgToolModeResF() override;

    QMenu *pmiLineType = nullptr;
    QMenu *pmiLineStripeType = nullptr;
    QMenu *pmiPolylineType = nullptr;
    QMenu *pmiPolygoneType = nullptr;
    QMenu *pmiCursor = nullptr;
    QMenu *pmLegend = nullptr;
    QMenu *pmiRectSize = nullptr;
    QMenu *pmiForm = nullptr;
    QMenu *pmiMarker = nullptr;
    QMenu *pmiAfnGridSize = nullptr;
    QMenu *pmiColorGridSize = nullptr;
    QMenu *pmiColorGridColor = nullptr;
    QAction *mniLegendArea = nullptr;
    QAction *mniLegendSum = nullptr;
    QAction *mniLegendText = nullptr;
    QAction *mnPlgnMarkerVisible = nullptr;
};

extern QPointer<TImgToolModeResF> ImgToolModeResF;
// The start-up step that makes the data module (once): the bar's glyphs and
// the menus.
void ToolModeResCreate();
// Opens Menu at the screen point P (the clicked button's bottom-left).
void ToolModeResPopup(QMenu *Menu, const QPoint &P);
// Opens the Marker Settings window; set by that window's module.
extern void (*ToolModeMarkerSettingsProc)();
// The Marker Settings window follows the current buffer's image windows:
// shown and refreshed when Marker becomes an image's type, hidden for
// another type, refreshed after a repaint. Set by that window's module.
extern void (*ToolModeMarkerFollowProc)(bool Marker);
extern void (*ToolModeMarkerInfoProc)();

// The image of the tool-mode bar clicked last (its bar's "Tag").
extern int32_t ToolModeImage;
// The glyphs of the tool-mode bars, made once: the designed images and their
// pressed looks (ToolModeBarImages, ToolModeBarImageCount).
void ToolModeResLoadImages();
// The buffer of the bar clicked last while it lives, else nullptr.
PImgBuffer ToolModeBuffer();
// A mouse button released over a tool-mode bar button: acts on image
// ToolModeImage of WndImgBuff by the button's number, then shows the bars of
// every image of the buffer again.
void OnToolModeMouseUp(QToolButton *Button, Qt::MouseButton MouseButton);
