#pragma once
// The popup menus of image windows, one set for the whole program: the image
// area's menu, the zoom, units and centre buttons' menus, one menu per tool
// kind and the tool-colour buttons' menu. Every item acts on the image of
// the image window activated, pressed or keyed last (ImgCurrentBuffer /
// ImgCurrentIndex), never on the window under the mouse. Items post events
// or call one operation; they never paint. Main thread only.
#include "core/Img_H.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <array>
#include <cstdint>

class QAction;
class QMenu;
class QWidget;

class TImgWndResForm : public QObject {
public:
    TImgWndResForm();
    ~TImgWndResForm() override;

    QMenu *ImgPopupMenu = nullptr;
    QMenu *pmnZoom = nullptr, *pmnUnits = nullptr, *pmnFFTUnits = nullptr, *pmnCenterTool = nullptr;
    QMenu *pmToolColor = nullptr;
    QMenu *pmnObjDetection = nullptr;
    // The menu of each tool type; null for types without one.
    std::array<QMenu *, ToolTypeCount> ToolTypeMenus{};
    // The Contrast items by contrast mode 0..9.
    std::array<QAction *, 10> ContrastModeItems{};

    // An item or submenu entry by its name ("mniContrastMinMax"); null when
    // no item has it.
    QAction *Item(const QString &Name) const { return FItems.value(Name, nullptr); }
    // A menu or submenu by its name ("pmnRect", "mniCustomRect").
    QMenu *Menu(const QString &Name) const { return FMenus.value(Name, nullptr); }

    // The image window activated last; null once it is gone.
    QWidget *ActImgWnd() const;
    void SetActImgWnd(QWidget *W);

    // A custom rectangle size item at the top of "Custom" for entry Index of
    // RectCustomSizes.
    void InsertCustomSizeItem(int32_t Index);

private:
    friend struct TResBuilder;
    void BuildImageMenus();
    void BuildToolMenus();
    void BuildColorMenu();
    // The items of single tool kinds: their clicks, and their states when
    // the menu of tool type ToolType opens.
    void ConnectKindItems();
    void KindStates(int32_t ToolType);

    QHash<QString, QAction *> FItems;
    QHash<QString, QMenu *> FMenus;
    QPointer<QObject> FActImgWnd;
};

extern QPointer<TImgWndResForm> ImgWndResForm;
// The module, made on first use.
TImgWndResForm *ImgWndResFormGet();
void ImgWndResFormDone();

// Window event 2029 for the current image.
void ImgWndResPostRedraw();
// Makes ToolType the current image's current type and ends creation there;
// nothing for a null buffer.
void ImgWndResActivateToolType(PImgBuffer Buff, int32_t ToolType, int32_t SubType);
// Arms creation (Mode 1) of a tool of that type on the current image.
void ImgWndResStartCreate(int32_t Mode, int32_t ToolType, int32_t SubType);
// The check mark of the Contrast item of a mode; a mode without an item
// (the modes above 9 the Buffers window sets) checks nothing.
void ImgWndResCheckContrastItem(int32_t Index, bool State);
void ImgWndResShowGraphItem(bool Visible);
void ImgWndResShowOverlayItem(bool Visible);
// Records the image window activated last.
void ImgWndResSetActImgWnd(QWidget *W);
// Opens the menu of a tool type at a screen point; nothing for a type
// without one.
void ImgWndResPopupToolMenu(PImgBuffer Buff, int32_t Index, int32_t ToolType, int32_t ScreenX, int32_t ScreenY);

// Tools files of one tool type on the current image: Save asks for a name
// and writes the image's tools of the type (false when cancelled, no such
// tool or not written); Load asks for a file and adds its tools of the type.
bool ImgWndResSaveToolsOfType(int32_t ToolType);
void ImgWndResLoadToolsOfType(int32_t ToolType);
// The same without the dialog. A name keeps its case; ".tls" is added when
// it has another extension.
bool ImgWndResSaveToolsOfTypeTo(PImgBuffer Buff, int32_t Index, int32_t ToolType, const QString &FileName);
bool ImgWndResLoadToolsOfTypeFrom(PImgBuffer Buff, int32_t Index, int32_t ToolType, const QString &FileName);
QString ImgWndResToolsFileName(const QString &Chosen);
// The shared save or open dialog for a tools file, in the current folder;
// false when cancelled.
bool ImgWndResAskToolsFile(bool Save, QString &Name);

// The image fragments of the tool menus on the current image: Copy keeps
// the active tool of the type with its bounds (the single-tool copy of the
// tool model); Set size gives the active tool of the type (a new one when
// there is none) the copied shape and size; Paste puts the copied pixels at
// the top left of the active tool of the image's current type, Paste
// stretch fitted into it. Nothing without a copy whose image still lives.
void ImgWndResFragmentCopy(int32_t ToolType);
void ImgWndResFragmentSetSize(int32_t ToolType);
void ImgWndResFragmentPaste();
void ImgWndResFragmentPasteStretch();

// The most custom rectangle sizes "Custom" offers: Tags 0..127 name them.
inline constexpr int32_t RectCustomSizesMax = 128;
// Appends a custom rectangle size unless it is there or the list is full;
// true when added (then an item tops "Custom" when the menus exist).
bool ImgWndResAddCustomSize(int32_t Width, int32_t Height);
