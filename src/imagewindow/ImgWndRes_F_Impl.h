#pragma once
// Shared by the files of the popup-menu module: the item tables and the
// small helpers every handler uses.
#include "imagewindow/ImgWndRes_F.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QMenu;

enum : uint32_t {
    rfCheck = 1,  // checkable, checks itself when clicked
    rfRadio = 2,  // one of the radio items next to it
    rfHidden = 4, // hidden until a popup shows it
    rfManual = 8, // checkable, the handler sets the check
};

// One item of a menu table; a Caption "-" is a separator, items with Sub a
// submenu.
struct TResItem {
    const char *Name;
    const char *Caption;
    int32_t Tag = 0;
    uint32_t Flags = 0;
    std::vector<TResItem> Sub = {};
    int32_t Fam = 0; // the shared family of a tool-menu item
};

struct TResBuilder {
    TImgWndResForm &F;
    // Builds a menu from its table; every action gets the property
    // "ToolType" (-1 for none) and its Tag as data().
    QMenu *Build(const QString &Name, const std::vector<TResItem> &Items, int32_t ToolType);
    void Fill(QMenu *M, const std::vector<TResItem> &Items, int32_t ToolType);
    void Register(QAction *A, const QString &Name);
    void Register(QMenu *M, const QString &Name);
};

namespace imgwndres {

// The current image; B null when none.
struct TCur {
    PImgBuffer B = nullptr;
    int32_t I = -1;
    bool Valid() const;
};
TCur Current();
int32_t TagOf(const QAction *A);
// Runs Fn on a click of the named item.
void OnClick(TImgWndResForm &F, const char *Name, std::function<void(QAction *)> Fn);
// Sets the check of the named item (nothing when it does not exist).
void Check(TImgWndResForm &F, const char *Name, bool On);
void Show(TImgWndResForm &F, const char *Name, bool On);
void Enable(TImgWndResForm &F, const char *Name, bool On);
// The active tool of a type on the current image; -1 when none.
int32_t ActiveTool(const TCur &C, int32_t ToolType);
// Window event 2014 for the image.
void PostRender(const TCur &C);
// Radio items of a menu: the one whose Tag is Tag checked, the others not.
void CheckTag(QMenu *M, int32_t Tag);
QString ItemText(const char *Caption);

} // namespace imgwndres
