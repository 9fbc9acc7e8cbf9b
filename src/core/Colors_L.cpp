/*
 * Turns colour values into plain RGB and into names and back, using two constant tables. One table
 * is indexed directly by the low byte of a system colour; the other is searched from the front, by
 * value or by name. ColorToString builds on the search by value and falls back to hex digits.
 * Names are matched against the raw value, so a system colour keeps its own name and is not
 * resolved first.
 */
#include "core/Colors_L.h"

#include <iterator>

namespace {
// Classic desktop defaults, 0x00BBGGRR, by system colour index.
constexpr TColor SysColors[] = {
    0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xD77800, 0xF0F0F0,
};
} // namespace

TColor ColorToRGB(TColor Color)
{
    // All eight top bits must be set, which lets clNone (top byte 0x1F) and clDefault (0x20)
    // through unchanged.
    if ((Color & clSystemColor) != clSystemColor)
        return Color;
    // Only the low byte counts; the two middle bytes are ignored. clInfoBk is 0xFF000018, so index
    // 24 gives 0xE1FFFF. clInvalid gives index 255, past the 31 entries, and so black.
    const TColor Index = Color & 0xFF;
    return Index < std::size(SysColors) ? SysColors[Index] : 0;
}

// ColorIdentCount has to change together with this list: too many entries do not compile, while
// too few leave records with value 0 and a null name at the end.
const TColorIdent ColorIdents[ColorIdentCount] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

bool ColorToIdent(TColor Color, QString &Ident)
{
    for (const TColorIdent &C : ColorIdents)
        if (C.Value == Color) {
            Ident = QString::fromLatin1(C.Name);
            return true;
        }
    return false;
}

bool IdentToColor(const QString &Ident, TColor &Color)
{
    for (const TColorIdent &C : ColorIdents)
        if (Ident.compare(QLatin1String(C.Name), Qt::CaseInsensitive) == 0) {
            Color = C.Value;
            return true;
        }
    return false;
}

QString ColorToString(TColor Color)
{
    QString Ident;
    if (ColorToIdent(Color, Ident))
        return Ident;
    // The width of 8 with zero fill keeps the leading zeros, so 0x12ABCD, which has no name,
    // becomes "$0012ABCD".
    return QLatin1Char('$') + QStringLiteral("%1").arg(Color, 8, 16, QLatin1Char('0')).toUpper();
}
