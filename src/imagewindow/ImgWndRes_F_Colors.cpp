// The tool-colour set and the colour buttons of image windows.
#include "imagewindow/ImgWndRes_F.h"
#include "imagewindow/ImgWndRes_F_Impl.h"

#include <QtWidgets/QMenu>

void TImgWndResForm::BuildColorMenu()
{
    TResBuilder R{*this};
    pmToolColor = R.Build(QStringLiteral("pmToolColor"), {{"Delete3", "Delete"}}, -1);
}
