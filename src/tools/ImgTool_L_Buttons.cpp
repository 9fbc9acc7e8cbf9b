// Default button configurations of the tool-mode toolbar, one per tool type;
// each kind adds its own buttons.
#include "tools/ImgTool_L.h"

#include "core/Errors_L.h"
#include "services/LanguageTranslator_L.h"
#include "tools/ToolKind_L.h"
#include "tools/ToolModeBtn_L.h"

// Starts at 4 and becomes 5 once ToolModeBtnSetDefaults has run.
int32_t ToolModeCommonBtnCount = 4;
int32_t ToolModeDownImgOffset = 16;

// Packs the type and the button number into one tag: Index 2 and Number 15 give (2 + 1) * 10000 +
// 15 = 30015. A result beyond 32 bits throws EIntOverflow instead of wrapping.
int32_t ToolModeBtnMakeTag(int32_t Index, int32_t Number)
{
    int32_t R = 0;
    if (__builtin_add_overflow(Index, 1, &R) || __builtin_mul_overflow(R, 10000, &R) ||
        __builtin_add_overflow(R, Number, &R))
        throw EIntOverflow();
    return R;
}

// Undoes ToolModeBtnMakeTag for numbers 0 to 9999: 30015 gives 30015 / 10000 - 1 = 2 and remainder
// 15. A tag below 10000 has no type and gives Index -1; the clamps keep negative tags at -1 and 0.
void ToolModeBtnSplitTag(int32_t Tag, int32_t &Index, int32_t &Number)
{
    Index = std::max(Tag / 10000 - 1, -1);
    Number = std::max(Tag % 10000, 0);
}

tTBButtonCfg ToolModeBtnInit(int32_t Index, int32_t Number, bool CanStayDown,
                             const QString &UpHint, const QString &DownHint, int32_t UpImg,
                             int32_t DnImg, bool Visible, bool Enabled, bool Down, bool AllowUp)
{
    // The flags are stored as -1 for true and 0 for false, so code that sets them directly must
    // use the same values.
    auto B32 = [](bool V) { return V ? -1 : 0; };
    tTBButtonCfg C;
    C.UITag = ToolModeBtnMakeTag(Index, Number);
    C.UpHint = UpHint;
    C.DownHint = DownHint.isEmpty() ? UpHint : DownHint;
    C.UpImgIndex = UpImg;
    // -1 means no image. A missing down image takes the up image, and stays -1 only when both are
    // missing.
    C.DnImgIndex = (DnImg == -1 && UpImg != -1) ? UpImg : DnImg;
    C.IsVisible = B32(Visible);
    C.IsEnable = B32(Enabled);
    C.IsDown = B32(Down);
    C.IsDnEnable = B32(CanStayDown);
    C.IsAllowUp = B32(AllowUp);
    return C;
}

QString ToolModeBtnHint(const char *Key) { return LngTranslate(QString::fromLatin1(Key)); }

tTBButtonCfg ToolModeBtn(int32_t Cfg, int32_t Number, const QString &Hint, int32_t Img, bool Toggle, bool Down,
                         bool AllowUp)
{
    return ToolModeBtnInit(Cfg, Number, Toggle, Hint, QString(), Img, -1, true, true, Down, AllowUp);
}

namespace {

QString Hint(const char *Text) { return ToolModeBtnHint(Text); }

// Number is used directly as the place in the hint table; at() throws for one the table does not
// hold.
QString CommonHint(int32_t Number)
{
    return Hint(ToolModeBtnHints.at(static_cast<size_t>(Number)));
}

tTBButtonCfg Btn(int32_t Cfg, int32_t Number, const QString &HintText, int32_t Img, bool Toggle = false)
{
    return ToolModeBtn(Cfg, Number, HintText, Img, Toggle);
}

} // namespace

tTBButtonCfg ToolModeBtnSpacer(int32_t Cfg) { return Btn(Cfg, 0, QString(), 14); }
tTBButtonCfg ToolModeBtnLegend(int32_t Cfg) { return Btn(Cfg, 16, CommonHint(16), 80, true); }
tTBButtonCfg ToolModeBtnColour(int32_t Cfg, bool Toggle) { return Btn(Cfg, 15, CommonHint(15), 2, Toggle); }

// The results of AddButton are kept in C so that these four buttons can be found again whatever
// place they took. The order of the calls is the order in which the buttons are added.
void ToolModeBtnAddLabelLegendColourResize(tTBButtonCfgArr &C, int32_t Cfg, int32_t LabelNumber, bool LabelAllowUp)
{
    C.nLabelBtnInd = C.AddButton(ToolModeBtn(Cfg, LabelNumber, Hint("<$Label$>"), 19, true, false, LabelAllowUp));
    C.nLegendBtnInd = C.AddButton(ToolModeBtnLegend(Cfg));
    C.nColorBtnInd = C.AddButton(ToolModeBtnColour(Cfg));
    C.nReSizeBtnInd = C.AddButton(Btn(Cfg, 10, CommonHint(10), 24, true));
}

namespace {

// The kind's own buttons follow a spacer at place 5; the New button may then
// stay down.
void FillTypeButtons(tTBButtonCfgArr &C, int32_t Cfg, const TToolKind &K)
{
    C.nNextBtnToAdd = 5;
    // A kind with ButtonsOwnPlaces gets no spacer here, and its button 1 keeps the setting it
    // already has.
    if (!K.ButtonsOwnPlaces)
        C.AddButton(ToolModeBtnSpacer(Cfg));
    K.Buttons(C, Cfg);
    if (!K.ButtonsOwnPlaces)
        C.TBButtons[1].IsDnEnable = -1;
}

// Writes places 0 to 11 directly rather than through AddButton, so the order here is the order on
// the bar and a new button needs its own index.
void FillAnalyzeParticles(tTBButtonCfgArr &C)
{
    const int32_t Cfg = ttAnalyzeParticles;
    C.TBButtons[0] = Btn(Cfg, 1001, Hint("<$Undo$>"), 12);
    C.TBButtons[1] = Btn(Cfg, 1002, Hint("<$Redo$>"), 13);
    C.TBButtons[2] = Btn(Cfg, 1003, Hint("<$Delete$>"), 5);
    C.TBButtons[3] = Btn(Cfg, 4, CommonHint(4), 77, true);
    C.TBButtons[4] = ToolModeBtnSpacer(Cfg);
    C.TBButtons[5] = Btn(Cfg, 1004, Hint("<$Select$>"), 11, true);
    C.TBButtons[6] = Btn(Cfg, 1005, Hint("<$New$>"), 4, true);
    C.TBButtons[7] = Btn(Cfg, 1006, Hint("<$Divide mode$>"), 6, true);
    C.TBButtons[8] = Btn(Cfg, 1007, Hint("<$Erase mode$>"), 7, true);
    C.TBButtons[9] = Btn(Cfg, 1008, Hint("<$Brush modeSize$>"), 1, true);
    C.TBButtons[10] = Btn(Cfg, 1009, Hint("<$Union$>"), 3);
    C.TBButtons[11] = Btn(Cfg, 1010, Hint("<$Create new list from selection$>"), 9);
}

// Analyze Particles has no record and lays out its bar itself.
bool HasCommonPlaces(int32_t Cfg)
{
    // A type with a kind record is decided by that record alone; the codes below matter only for
    // types without one.
    if (const TToolKind *K = ToolKindFind(Cfg))
        return !K->NoCommonButtons;
    return !ToolCodeHasNoKind(Cfg) && Cfg != ttAnalyzeParticles;
}

} // namespace

void ToolModeBtnSetDefaults(tToolTBButtons &Buttons)
{
    Buttons.ActiveTool = 0;
    // Blanks the buttons first: hidden, disabled, number 0 and no image. The passes below fill
    // only the places they use, so the rest stay hidden and nothing remains from an earlier call.
    for (int32_t Cfg = 0; Cfg < ToolTypeCount; ++Cfg)
        for (tTBButtonCfg &B : Buttons.ConfigList[static_cast<size_t>(Cfg)].TBButtons)
            B = ToolModeBtnInit(Cfg, 0, false, QString(), QString(), -1, -1, false, false, false,
                                true);

    Buttons.ConfigList[ttCursor].TBButtons[0] = Btn(ttCursor, 105, Hint("<$Type$>"), 78);
    for (int32_t Cfg = 0; Cfg < ToolTypeCount; ++Cfg) {
        if (!HasCommonPlaces(Cfg))
            continue;
        auto &B = Buttons.ConfigList[static_cast<size_t>(Cfg)].TBButtons;
        // NoListButtons leaves places 0 to 2 blank, while places 3 and 4 are still filled.
        if (const TToolKind *K = ToolKindFind(Cfg); !K || !K->NoListButtons) {
            B[0] = Btn(Cfg, 1, CommonHint(1), 11);
            // Fully configured but hidden at the start, so showing it later needs only this flag.
            B[0].IsVisible = 0;
            B[1] = Btn(Cfg, 2, CommonHint(2), 4);
            B[2] = Btn(Cfg, 3, CommonHint(3), 5);
        }
        B[3] = Btn(Cfg, 4, CommonHint(4), 77, true);
        B[4] = Btn(Cfg, 17, CommonHint(17), 81);
    }
    ToolModeCommonBtnCount = 5;

    // Must follow the common pass: FillTypeButtons changes button 1, and the common pass would
    // overwrite that change.
    for (int32_t Cfg = 0; Cfg < ToolTypeCount; ++Cfg)
        if (const TToolKind *K = ToolKindFind(Cfg); K && K->Buttons)
            FillTypeButtons(Buttons.ConfigList[static_cast<size_t>(Cfg)], Cfg, *K);
    FillAnalyzeParticles(Buttons.ConfigList[ttAnalyzeParticles]);
}
