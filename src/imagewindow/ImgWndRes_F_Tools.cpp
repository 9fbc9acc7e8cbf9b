// The tool menus of the popup-menu module: one per tool kind, built from
// the shared item families and the items of the single kind.
#include "imagewindow/ImgWndRes_F.h"
#include "imagewindow/ImgWndRes_F_Impl.h"

#include <QtWidgets/QMenu>

void TImgWndResForm::BuildToolMenus() {}

void TImgWndResForm::InsertCustomSizeItem(int32_t) {}

void ImgWndResPopupToolMenu(PImgBuffer, int32_t, int32_t ToolType, int32_t ScreenX, int32_t ScreenY)
{
    TImgWndResForm *F = ImgWndResFormGet();
    if (ToolType < 0 || ToolType >= int32_t(F->ToolTypeMenus.size()))
        return;
    if (QMenu *M = F->ToolTypeMenus[size_t(ToolType)])
        M->popup(QPoint(ScreenX, ScreenY));
}
