// Default button configurations of the tool-mode toolbar, one per tool type.
#include "tools/ImgTool_L.h"

#include "core/Errors_L.h"
#include "services/LanguageTranslator_L.h"

int32_t ToolModeCommonBtnCount = 4;
int32_t ToolModeDownImgOffset = 16;

int32_t ToolModeBtnMakeTag(int32_t Index, int32_t Number)
{
    int32_t R = 0;
    if (__builtin_add_overflow(Index, 1, &R) || __builtin_mul_overflow(R, 10000, &R) ||
        __builtin_add_overflow(R, Number, &R))
        throw EIntOverflow();
    return R;
}

void ToolModeBtnSplitTag(int32_t Tag, int32_t &Index, int32_t &Number)
{
    Index = std::max(Tag / 10000 - 1, -1);
    Number = std::max(Tag % 10000, 0);
}

tTBButtonCfg ToolModeBtnInit(int32_t Index, int32_t Number, bool CanStayDown,
                             const QString &UpHint, const QString &DownHint, int32_t UpImg,
                             int32_t DnImg, bool Visible, bool Enabled, bool Down, bool AllowUp)
{
    auto B32 = [](bool V) { return V ? -1 : 0; };
    tTBButtonCfg C;
    C.UITag = ToolModeBtnMakeTag(Index, Number);
    C.UpHint = UpHint;
    C.DownHint = DownHint.isEmpty() ? UpHint : DownHint;
    C.UpImgIndex = UpImg;
    C.DnImgIndex = (DnImg == -1 && UpImg != -1) ? UpImg : DnImg;
    C.IsVisible = B32(Visible);
    C.IsEnable = B32(Enabled);
    C.IsDown = B32(Down);
    C.IsDnEnable = B32(CanStayDown);
    C.IsAllowUp = B32(AllowUp);
    return C;
}

namespace {

QString Hint(const char *Text) { return LngTranslate(QString::fromLatin1(Text)); }

QString CommonHint(int32_t Number)
{
    return Hint(ToolModeBtnHints.at(static_cast<size_t>(Number)));
}

// One button of the usual kind: visible, enabled, up, may be released.
tTBButtonCfg Btn(int32_t Cfg, int32_t Number, const QString &HintText, int32_t Img,
                 bool Toggle = false, bool Down = false, bool AllowUp = true)
{
    return ToolModeBtnInit(Cfg, Number, Toggle, HintText, QString(), Img, -1, true, true, Down,
                           AllowUp);
}

tTBButtonCfg Spacer(int32_t Cfg) { return Btn(Cfg, 0, QString(), 14); }

tTBButtonCfg Legend(int32_t Cfg) { return Btn(Cfg, 16, CommonHint(16), 80, true); }
tTBButtonCfg Colour(int32_t Cfg, bool Toggle = true) { return Btn(Cfg, 15, CommonHint(15), 2, Toggle); }
tTBButtonCfg Resize(int32_t Cfg) { return Btn(Cfg, 10, CommonHint(10), 24, true); }
tTBButtonCfg Label(int32_t Cfg, int32_t Number, bool AllowUp = true)
{
    return Btn(Cfg, Number, Hint("<$Label$>"), 19, true, false, AllowUp);
}

// The usual label, legend, colour and resize buttons at places 6 to 9.
void AddLabelLegendColourResize(tTBButtonCfgArr &C, int32_t Cfg, int32_t LabelNumber,
                                bool LabelAllowUp = true)
{
    C.nLabelBtnInd = C.AddButton(Label(Cfg, LabelNumber, LabelAllowUp));
    C.nLegendBtnInd = C.AddButton(Legend(Cfg));
    C.nColorBtnInd = C.AddButton(Colour(Cfg));
    C.nReSizeBtnInd = C.AddButton(Resize(Cfg));
}

void FillTypeButtons(tTBButtonCfgArr &C, int32_t Cfg)
{
    C.nNextBtnToAdd = 5;
    if (Cfg != ttColorGrid)
        C.AddButton(Spacer(Cfg));
    switch (Cfg) {
    case ttLine:
        AddLabelLegendColourResize(C, Cfg, 150);
        break;
    case ttRectangle:
        AddLabelLegendColourResize(C, Cfg, 304);
        C.nSizeBtnInd = C.AddButton(Btn(Cfg, 301, Hint("<$Size$>"), 22));
        break;
    case ttStripe:
        C.nLabelBtnInd = C.AddButton(Label(Cfg, 250));
        C.nLegendBtnInd = C.AddButton(Legend(Cfg));
        C.nAvrgBtnInd = C.AddButton(Btn(Cfg, 201, Hint("<$Averaging$>"), 18));
        C.nColorBtnInd = C.AddButton(Colour(Cfg));
        break;
    case ttPolygon:
        AddLabelLegendColourResize(C, Cfg, 402, false);
        C.AddButton(Btn(Cfg, 401, Hint("<$Form$>"), 21));
        C.AddButton(Btn(Cfg, 403, Hint("<$Load$>"), 8));
        C.AddButton(Btn(Cfg, 404, Hint("<$Save$>"), 10));
        break;
    case ttMarker:
        C.AddButton(Btn(Cfg, 501, Hint("<$Marker Settings$>"), 25));
        break;
    case ttDblCircle:
        AddLabelLegendColourResize(C, Cfg, 704);
        C.nAvrgBtnInd = C.AddButton(Btn(Cfg, 703, Hint("<$Averaging$>"), 18));
        C.nCircleModeBtnInd = C.AddButton(Btn(Cfg, 702, Hint("<$Circle mode$>"), 15, true));
        C.nSectorModeBtnInd = C.AddButton(Btn(Cfg, 701, Hint("<$Sector mode$>"), 16, true));
        break;
    case ttBlob:
        C.nCircleModeBtnInd = C.AddButton(Btn(Cfg, 601, Hint("<$Circle mode$>"), 79, true));
        C.nSectorModeBtnInd = C.AddButton(Btn(Cfg, 602, Hint("<$Ellipse mode$>"), 17, true));
        C.nColorBtnInd = C.AddButton(Colour(Cfg, false));
        break;
    case ttLineStripe:
        AddLabelLegendColourResize(C, Cfg, 203);
        C.nAvrgBtnInd = C.AddButton(Btn(Cfg, 201, Hint("<$Averaging$>"), 18));
        break;
    case ttCircle:
        AddLabelLegendColourResize(C, Cfg, 2003);
        C.nAvrgBtnInd = C.AddButton(Btn(Cfg, 2002, Hint("<$Averaging$>"), 18));
        break;
    case ttSector:
        AddLabelLegendColourResize(C, Cfg, 1201);
        break;
    case ttEllipse:
        AddLabelLegendColourResize(C, Cfg, 1301);
        break;
    case ttPolyline:
        AddLabelLegendColourResize(C, Cfg, 801);
        C.nStripeModeBtnInd = C.AddButton(Btn(Cfg, 802, Hint("<$Stripe mode$>"), 20, true));
        C.nAvrgBtnInd = C.AddButton(Btn(Cfg, 803, Hint("<$Averaging$>"), 18, true));
        break;
    case ttGrid:
        C.nColorBtnInd = C.AddButton(Colour(Cfg));
        C.AddButton(Btn(Cfg, 901, Hint("<$Dimension$>"), 23));
        break;
    case ttColorGrid:
        // Place 5 stays a hidden spacer.
        C.nNextBtnToAdd = 6;
        C.AddButton(Btn(Cfg, 1101, Hint("<$Set nodes$>"), 26, true, true));
        C.AddButton(Btn(Cfg, 1102, Hint("<$Remove nodes$>"), 29, true));
        C.AddButton(Spacer(Cfg));
        C.AddButton(Btn(Cfg, 1103, Hint("<$Color$>"), 2));
        C.AddButton(Btn(Cfg, 1104, Hint("<$Size$>"), 23));
        break;
    default:
        break;
    }
    if (Cfg != ttColorGrid)
        C.TBButtons[1].IsDnEnable = -1;
}

void FillAnalyzeParticles(tTBButtonCfgArr &C)
{
    const int32_t Cfg = ttAnalyzeParticles;
    C.TBButtons[0] = Btn(Cfg, 1001, Hint("<$Undo$>"), 12);
    C.TBButtons[1] = Btn(Cfg, 1002, Hint("<$Redo$>"), 13);
    C.TBButtons[2] = Btn(Cfg, 1003, Hint("<$Delete$>"), 5);
    C.TBButtons[3] = Btn(Cfg, 4, CommonHint(4), 77, true);
    C.TBButtons[4] = Spacer(Cfg);
    C.TBButtons[5] = Btn(Cfg, 1004, Hint("<$Select$>"), 11, true);
    C.TBButtons[6] = Btn(Cfg, 1005, Hint("<$New$>"), 4, true);
    C.TBButtons[7] = Btn(Cfg, 1006, Hint("<$Divide mode$>"), 6, true);
    C.TBButtons[8] = Btn(Cfg, 1007, Hint("<$Erase mode$>"), 7, true);
    C.TBButtons[9] = Btn(Cfg, 1008, Hint("<$Brush modeSize$>"), 1, true);
    C.TBButtons[10] = Btn(Cfg, 1009, Hint("<$Union$>"), 3);
    C.TBButtons[11] = Btn(Cfg, 1010, Hint("<$Create new list from selection$>"), 9);
}

bool HasCommonPlaces(int32_t Cfg)
{
    return Cfg != ttMetric && Cfg != 14 && Cfg != 15 && Cfg != 17 && Cfg != ttAnalyzeParticles;
}

} // namespace

void ToolModeBtnSetDefaults(tToolTBButtons &Buttons)
{
    Buttons.ActiveTool = 0;
    for (int32_t Cfg = 0; Cfg < ToolTypeCount; ++Cfg)
        for (tTBButtonCfg &B : Buttons.ConfigList[static_cast<size_t>(Cfg)].TBButtons)
            B = ToolModeBtnInit(Cfg, 0, false, QString(), QString(), -1, -1, false, false, false,
                                true);

    Buttons.ConfigList[ttCursor].TBButtons[0] = Btn(ttCursor, 105, Hint("<$Type$>"), 78);
    for (int32_t Cfg = 0; Cfg < ToolTypeCount; ++Cfg) {
        if (!HasCommonPlaces(Cfg))
            continue;
        auto &B = Buttons.ConfigList[static_cast<size_t>(Cfg)].TBButtons;
        if (Cfg != ttCursor) {
            B[0] = Btn(Cfg, 1, CommonHint(1), 11);
            B[0].IsVisible = 0;
            B[1] = Btn(Cfg, 2, CommonHint(2), 4);
            B[2] = Btn(Cfg, 3, CommonHint(3), 5);
        }
        B[3] = Btn(Cfg, 4, CommonHint(4), 77, true);
        B[4] = Btn(Cfg, 17, CommonHint(17), 81);
    }
    ToolModeCommonBtnCount = 5;

    for (int32_t Cfg : {ttLine, ttLineStripe, ttRectangle, ttPolygon, ttPolyline, ttMarker,
                        ttStripe, ttDblCircle, ttBlob, ttCircle, ttSector, ttEllipse, ttGrid})
        FillTypeButtons(Buttons.ConfigList[static_cast<size_t>(Cfg)], Cfg);
    FillAnalyzeParticles(Buttons.ConfigList[ttAnalyzeParticles]);

    tTBButtonCfgArr &CG = Buttons.ConfigList[ttColorGrid];
    CG.TBButtons[1].IsVisible = 0;
    CG.TBButtons[2].IsVisible = 0;
    FillTypeButtons(CG, ttColorGrid);
}
