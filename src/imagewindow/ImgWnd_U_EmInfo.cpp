// The microscope information strip: drawn into the window, appended below
// pictures and burned into image data.
#include "imagewindow/ImgWnd_U.h"

#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWnd_F.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t CommentHeight = 45;

// Items among the switches, the comment and logo excluded.
bool AnyItem() { return EmInfoAnyShown(); }

// Item height for the strip font on the canvas: 0 without items.
int32_t ItemHeight(TCanvas &C)
{
    if (!AnyItem())
        return 0;
    C.Font.Name = MicroscopeInfoView.FontName;
    C.Font.Height = -int32_t(std::lround(MicroscopeInfoView.FontSize * 96.0 / 72.0));
    return 2 * C.TextHeight(QStringLiteral("W")) + 7;
}

bool HasComment(PImgBuffer Buff, int32_t Index)
{
    return MicroscopeInfoView.bShowComment && ImgIndexValid(Buff, Index) &&
           !Buff->ImgArr[size_t(Index)].DataHdrImg.LongComment.isEmpty();
}

} // namespace

bool EmInfoShown(PImgBuffer Buff) { return ImgBuffIsActive(Buff); }

void ImgWndSetEmInfoHeight(PImgBuffer Buff, int32_t Index)
{
    TImgWnd *W = ImgIndexValid(Buff, Index) ? ImgGetWnd(Buff, Index) : nullptr;
    if (!W)
        return;
    QImage Probe(1, 1, QImage::Format_RGB32);
    TCanvas C(&Probe);
    int32_t H = ItemHeight(C);
    if (HasComment(Buff, Index))
        H += CommentHeight;
    W->pbMicroscopePrm->setFixedHeight(H);
}
