/*
 * Runs the marker settings window, a single form made on first use that shows and changes the look
 * and text of the markers in the active image. SetMarkerInit hooks it into the tool mode code,
 * which then shows, hides and refreshes it through those function pointers. UpdateMarkerInfo reads
 * the active marker into the shared tool state and from there into the controls, and it sets
 * FImage and FActiveMarker, on which the handlers rely. Going the other way, a changed colour,
 * flag, width or font is written to the tool state first and then to the selected and active
 * markers through ApplyToMarkers. The marker text takes its own path through SetClick and reaches
 * the active marker only.
 */
#include "toolkinds/SetMarker_F.h"

#include "core/Events_H.h"
#include "core/ImgToolMode_H.h"
#include "imagebuffer/Canvas_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"
#include "toolkinds/ImgToolModeRes_F.h"
#include "toolkinds/ToolMarker_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ToolModeBtn_View.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QFont>
#include <QtGui/QKeyEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <array>

// A QPointer turns null by itself when the form is destroyed, so the tests for null below hold
// however the form went away.
QPointer<TSetMarkerForm> SetMarkerForm;

namespace {

// Colours have red in the lowest byte: 0x0000FF is red and 0xFF0000 is blue.
struct TMarkerNamedColor {
    uint32_t Color;
    const char *Name;
};

// Lies above the 24 bits of the real colours in the table, so it cannot be equal to one of them.
constexpr uint32_t MarkerNoColor = 0x1FFFFFFF;

// The order here is the order in the drop-down lists. Keep the array size in step with the
// entries: one too large would add a black entry without a name.
const std::array<TMarkerNamedColor, 17> MarkerColorNames{{
    {0x000000, "Black"},   {0x000080, "Maroon"}, {0x008000, "Green"},  {0x008080, "Olive"},
    {0x800000, "Navy"},    {0x800080, "Purple"}, {0x808000, "Teal"},   {0x808080, "Gray"},
    {0xC0C0C0, "Silver"},  {0x0000FF, "Red"},    {0x00FF00, "Lime"},   {0x00FFFF, "Yellow"},
    {0xFF0000, "Blue"},    {0xFF00FF, "Fuchsia"}, {0xFFFF00, "Aqua"},  {0xFFFFFF, "White"},
    {MarkerNoColor, "None"},
}};

QPixmap MarkerSwatch(uint32_t Color)
{
    QPixmap P(16, 12);
    P.fill(Color == MarkerNoColor ? Qt::transparent : TColorToQColor(Color));
    return P;
}

// Font style bits <-> a font.
QFont MarkerFontOf(const QString &Name, int32_t Size, uint8_t Style)
{
    QFont F(Name);
    // A size of 0 or less leaves the font's default, which UpdateMarkerInfo uses when it passes 0
    // and then sets a pixel size.
    if (Size > 0)
        F.setPointSize(Size);
    F.setBold(Style & fsBold);
    F.setItalic(Style & fsItalic);
    F.setUnderline(Style & fsUnderline);
    F.setStrikeOut(Style & fsStrikeOut);
    return F;
}

// The reverse of MarkerFontOf for the four style bits; weights other than bold or not bold are not
// kept.
uint8_t MarkerStyleOf(const QFont &F)
{
    return uint8_t((F.bold() ? fsBold : 0) | (F.italic() ? fsItalic : 0) | (F.underline() ? fsUnderline : 0) |
                   (F.strikeOut() ? fsStrikeOut : 0));
}

// The default font chooser. The values change only when the dialog is accepted, and the colour is
// left as it came because this dialog has no part in it.
bool MarkerChooseFontDialog(QString &Name, int32_t &Size, uint8_t &Style, uint32_t &)
{
    QFontDialog D(MarkerFontOf(Name, Size, Style), SetMarkerForm);
    D.setOption(QFontDialog::DontUseNativeDialog);
    if (D.exec() != QDialog::Accepted)
        return false;
    const QFont F = D.selectedFont();
    Name = F.family();
    // pointSize is -1 for a font sized in pixels; the old size then stays.
    Size = F.pointSize() > 0 ? F.pointSize() : Size;
    Style = MarkerStyleOf(F);
    return true;
}

QCheckBox *MarkerCheck(const char *Text, const char *Name, const char *Hint, QWidget *Parent)
{
    auto *C = new QCheckBox(QString::fromLatin1(Text), Parent);
    C->setObjectName(QString::fromLatin1(Name));
    if (Hint)
        C->setToolTip(QString::fromLatin1(Hint));
    return C;
}

TMarkerColorBox *MarkerColorBox(const char *Name, const char *Hint, QWidget *Parent, const QRect &Place)
{
    auto *C = new TMarkerColorBox(Parent);
    C->setObjectName(QString::fromLatin1(Name));
    C->setToolTip(QString::fromLatin1(Hint));
    C->setGeometry(Place);
    return C;
}

QToolButton *MarkerButton(const char *Name, const char *Hint, QWidget *Parent, int X)
{
    auto *B = new QToolButton(Parent);
    B->setObjectName(QString::fromLatin1(Name));
    B->setToolTip(QString::fromLatin1(Hint));
    B->setGeometry(X, 54, 28, 28);
    return B;
}

QLabel *MarkerLabel(const char *Text, QWidget *Parent, int X, int Y)
{
    auto *L = new QLabel(QString::fromLatin1(Text), Parent);
    L->move(X, Y);
    return L;
}

// Counts both the wait for the first action and the creation under way, so the New button stays
// down through the two modes.
bool MarkerCreating(PImgBuffer Buff, int32_t Index)
{
    int32_t Mode = 0, NT = -1, NS = -1;
    ImgGetToolMode(Buff, Index, Mode, NT, NS);
    return Mode == tmCreateWait || Mode == tmCreating;
}

} // namespace

// A replaceable hook: FontClick calls whatever is set here and treats null like a cancelled
// dialog.
TSetMarkerFontChooser SetMarkerChooseFont = MarkerChooseFontDialog;

TMarkerColorBox::TMarkerColorBox(QWidget *Parent) : QComboBox(Parent)
{
    // The colour travels as the item's data, and Selected and SetSelected work on that data rather
    // than on the name or position.
    for (const TMarkerNamedColor &C : MarkerColorNames)
        addItem(MarkerSwatch(C.Color), QString::fromLatin1(C.Name), QVariant::fromValue<uint>(C.Color));
}

uint32_t TMarkerColorBox::Selected() const
{
    const QVariant V = currentData();
    // With no current item the answer is 0, which is black.
    return V.isValid() ? V.value<uint>() : 0;
}

// A colour missing from the list is added under its hex value, so 0x0000AB appears as "$0000AB"
// and is found the next time. A change of index made by code does not emit activated, so the
// colour handlers do not run.
void TMarkerColorBox::SetSelected(uint32_t Color)
{
    int I = findData(QVariant::fromValue<uint>(Color));
    if (I < 0) {
        addItem(MarkerSwatch(Color), QStringLiteral("$%1").arg(Color, 6, 16, QLatin1Char('0')).toUpper(),
                QVariant::fromValue<uint>(Color));
        I = count() - 1;
    }
    setCurrentIndex(I);
}

// Builds the controls first and connects them afterwards, so the starting values set on the way do
// not reach the tool state or the markers.
TSetMarkerForm::TSetMarkerForm(QWidget *Parent) : QDialog(Parent)
{
    setObjectName(QStringLiteral("SetMarkerForm"));
    setWindowTitle(QStringLiteral("Marker Settings"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setProperty("HelpContext", 10408);
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    resize(397, 358);

    gbPointer = new QGroupBox(QStringLiteral("Pointer"), this);
    gbPointer->setGeometry(6, 4, 385, 112);
    MarkerLabel("Color", gbPointer, 10, 24);
    clbxMarkerColor = MarkerColorBox("clbxMarkerColor", "Set Active Symbol Color", gbPointer, QRect(70, 20, 140, 24));
    chbxPointerFill = MarkerCheck("Fill", "chbxPointerFill", "Fill Pointer Arrow", gbPointer);
    chbxPointerFill->move(226, 22);
    chbPointerVisible = MarkerCheck("Visible", "chbPointerVisible", "Show marker pointer", gbPointer);
    chbPointerVisible->move(300, 22);
    MarkerLabel("Width", gbPointer, 10, 60);
    trckbrPointerWidth = new QSlider(Qt::Horizontal, gbPointer);
    trckbrPointerWidth->setObjectName(QStringLiteral("trckbrPointerWidth"));
    // UpdateMarkerInfo clamps to the same 1 to 11; change both together. Setting the range moves
    // the slider from 0 to 1, which goes unnoticed because nothing is connected yet.
    trckbrPointerWidth->setRange(1, 11);
    trckbrPointerWidth->setPageStep(1);
    trckbrPointerWidth->setGeometry(70, 56, 200, 24);
    btnMarkerNew = MarkerButton("btnMarkerNew", "New", gbPointer, 290);
    btnMarkerNew->setCheckable(true);
    btnMarkerDel = MarkerButton("btnMarkerDel", "Delete", gbPointer, 324);

    gbText = new QGroupBox(QStringLiteral("Text"), this);
    gbText->setGeometry(6, 120, 385, 232);
    MarkerLabel("Bkg.Color", gbText, 10, 24);
    clbxMarkerTxtBkgColor =
        MarkerColorBox("clbxMarkerTxtBkgColor", "Set Active Marker Color", gbText, QRect(90, 20, 140, 24));
    chbxTextBkgVisible = MarkerCheck("Bkg.visible ", "chbxTextBkgVisible", "Use selected color", gbText);
    chbxTextBkgVisible->setChecked(true);
    chbxTextBkgVisible->move(246, 22);
    MarkerLabel("Font color", gbText, 10, 56);
    clbxMarkerFontColor =
        MarkerColorBox("clbxMarkerFontColor", "Set Active Marker Color", gbText, QRect(90, 52, 140, 24));
    chbxTextVisible = MarkerCheck("Text Visible", "chbxTextVisible", nullptr, gbText);
    chbxTextVisible->move(246, 54);
    btnMarkerTxtFont = new QPushButton(QStringLiteral("Font"), gbText);
    btnMarkerTxtFont->setObjectName(QStringLiteral("btnMarkerTxtFont"));
    btnMarkerTxtFont->setToolTip(QStringLiteral("Set Marker Text Font"));
    btnMarkerTxtFont->setGeometry(10, 84, 80, 26);
    chbBorderVisible = MarkerCheck("Border visible", "chbBorderVisible", "Show border at inactive markers", gbText);
    chbBorderVisible->move(110, 88);
    FMemo = new QPlainTextEdit(gbText);
    FMemo->setObjectName(QStringLiteral("FMemo"));
    FMemo->setGeometry(10, 118, 280, 104);
    // Lets eventFilter see the keys typed into the memo.
    FMemo->installEventFilter(this);
    btnMarkerOk = new QPushButton(QStringLiteral("Set"), gbText);
    btnMarkerOk->setObjectName(QStringLiteral("btnMarkerOk"));
    btnMarkerOk->setToolTip(QStringLiteral("Set Marker Text"));
    btnMarkerOk->setGeometry(300, 118, 75, 26);
    // In a dialog, push buttons are otherwise candidates for the Enter key and could be pressed
    // from another control.
    btnMarkerOk->setAutoDefault(false);
    btnMarkerTxtFont->setAutoDefault(false);

    // activated is emitted for a choice by the user, not when SetSelected changes the index.
    connect(clbxMarkerColor, &QComboBox::activated, this, [this] { MarkerColorSelect(); });
    connect(clbxMarkerTxtBkgColor, &QComboBox::activated, this, [this] { BkgColorSelect(); });
    connect(clbxMarkerFontColor, &QComboBox::activated, this, [this] { FontColorSelect(); });
    using TFlagSetter = bool (*)(PImgBuffer, int32_t, int32_t, bool);
    // Wires one check box to its field in the tool state and to its setter. It listens to clicked,
    // which setChecked does not emit. Setter and Default are captured by value because the
    // connection outlives this constructor.
    const auto Flag = [this](QCheckBox *Box, TFlagSetter Setter, bool tImgToolState::*Default) {
        connect(Box, &QCheckBox::clicked, this, [this, Setter, Default](bool On) {
            ImgToolStateGet()->*Default = On;
            ApplyToMarkers([&](int32_t T) { Setter(ActImgBuff, FImage, T, On); }, false);
        });
    };
    Flag(chbxTextBkgVisible, ImgToolSetBkgColorVisible, &tImgToolState::MarkerBkgVisible);
    Flag(chbBorderVisible, ImgToolSetBorderVis, &tImgToolState::MarkerBorderVisible);
    Flag(chbPointerVisible, ImgToolSetPntrVis, &tImgToolState::MarkerPntVisible);
    Flag(chbxPointerFill, ImgToolSetPntrFill, &tImgToolState::MarkerPntFill);
    Flag(chbxTextVisible, ImgToolSetTextVis, &tImgToolState::MarkerTextVisible);
    // toggled also follows changes made by code, unless signals are blocked as in
    // UpdateMarkerInfo.
    connect(chbxTextBkgVisible, &QCheckBox::toggled, clbxMarkerTxtBkgColor, &QWidget::setEnabled);
    // valueChanged fires for drags, keys and setValue alike, so code that only displays a width
    // has to block the slider's signals.
    connect(trckbrPointerWidth, &QSlider::valueChanged, this, [this](int V) {
        ImgToolStateGet()->MarkerPntWidth = V;
        ApplyToMarkers([&](int32_t T) { ImgToolSetPntrWidth(ActImgBuff, FImage, T, V); }, false);
    });
    // The position is shown beside the slider while it moves.
    connect(trckbrPointerWidth, &QSlider::sliderMoved, this, [this](int V) {
        QToolTip::showText(trckbrPointerWidth->mapToGlobal(QPoint(-24, 0)), QString::number(V), trckbrPointerWidth);
    });
    connect(btnMarkerTxtFont, &QPushButton::clicked, this, [this] { FontClick(); });
    connect(btnMarkerOk, &QPushButton::clicked, this, [this] { SetClick(); });
    connect(btnMarkerNew, &QToolButton::clicked, this, [this] { NewClick(); });
    connect(btnMarkerDel, &QToolButton::clicked, this, [this] { DelClick(); });

    // Gives UpdateCreateMarkerState a starting point that matches the glyph set on the next line.
    FPrevBtnState = btnMarkerNew->isChecked();
    SetNewGlyph(FPrevBtnState);
    tToolTBButtons *Cfg = nullptr;
    if (ActImgBuff && ImgGetToolModeBtn(ActImgBuff, ImgBuffGetActive(ActImgBuff), Cfg) && Cfg)
        SvcSetButtonGlyph(btnMarkerDel, ToolModeBarImages, Cfg->ConfigList[size_t(ttMarker)].TBButtons[2].DnImgIndex);
}

// UpdateMarkerInfo does nothing while the form is hidden, so the refreshes missed in that time are
// made up here.
void TSetMarkerForm::showEvent(QShowEvent *Event)
{
    QDialog::showEvent(Event);
    UpdateMarkerInfo();
    UpdateCreateMarkerState();
}

bool TSetMarkerForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // Enter sets the text; the line break the memo took stays in it and is
    // trimmed away when the marker is drawn.
    if (Watched == FMemo && Event->type() == QEvent::KeyRelease) {
        // Acting on the release means the memo has already handled the press. The event is passed
        // on afterwards in either case.
        const int K = static_cast<QKeyEvent *>(Event)->key();
        if (K == Qt::Key_Return || K == Qt::Key_Enter)
            btnMarkerOk->click();
    }
    return QDialog::eventFilter(Watched, Event);
}

// Reads the active image and marker afresh and fills the controls. When the current tool type is
// not the marker, the controls are disabled and keep their old contents.
void TSetMarkerForm::UpdateMarkerInfo()
{
    if (!isVisible())
        return;
    // The handlers use this stored index rather than asking for the active image again, so they
    // act on the image last shown here.
    FImage = ActImgBuff ? ImgBuffGetActive(ActImgBuff) : -1;
    FCurrType = -1;
    ImgToolGetCurrType(ActImgBuff, FImage, FCurrType);
    if (FCurrType != ttMarker) {
        SvcDisableChildControls(this, true);
        return;
    }
    SvcEnableControls(this);
    FActiveMarker = -1;
    // Without an active marker the index is forced back to -1, so no old marker is taken for the
    // active one.
    if (!ImgToolFindActive(ActImgBuff, FImage, ttMarker, -1, FActiveMarker))
        FActiveMarker = -1;
    tImgToolState &S = *ImgToolStateGet();
    const PToolImg A = ImgToolGet(ActImgBuff, FImage, FActiveMarker);
    // The marker's values replace those in the tool state. With no active marker the state keeps
    // what it had, and the controls show that.
    if (A) {
        // Its own colour, not the white it is drawn in while selected.
        S.MarkerColor = A->Color;
        S.MarkerPntVisible = A->MarkerParams.bPntrVis;
        S.MarkerPntFill = A->MarkerParams.bPntrFill;
        S.MarkerPntWidth = A->MarkerParams.nPntrWidth;
        S.MarkerBkgColor = A->BkgColor;
        S.MarkerFontColor = A->FontColor;
        S.MarkerBkgVisible = A->BkgColorVisible;
        S.MarkerBorderVisible = A->MarkerParams.bBorderVis;
        S.MarkerTextVisible = A->MarkerParams.bTextVis;
        S.MarkerFontName = A->FontName;
        S.MarkerFontStyle = A->FontStyle;
        S.MarkerFontSize = A->FontSize;
    }
    {
        // Showing a value is no change of it: no marker is touched.
        const QSignalBlocker B1(clbxMarkerColor), B2(clbxMarkerFontColor), B3(clbxMarkerTxtBkgColor),
            B4(chbPointerVisible), B5(chbxPointerFill), B6(trckbrPointerWidth), B7(chbBorderVisible),
            B8(chbxTextVisible), B9(chbxTextBkgVisible);
        clbxMarkerColor->SetSelected(S.MarkerColor);
        clbxMarkerFontColor->SetSelected(S.MarkerFontColor);
        clbxMarkerTxtBkgColor->SetSelected(S.MarkerBkgColor);
        chbPointerVisible->setChecked(S.MarkerPntVisible);
        chbxPointerFill->setChecked(S.MarkerPntFill);
        // Only the display is clamped: a width of 15 shows as 11, while the state and the marker
        // keep 15 because the slider's signals are blocked.
        trckbrPointerWidth->setValue(std::clamp(S.MarkerPntWidth, 1, 11));
        chbBorderVisible->setChecked(S.MarkerBorderVisible);
        chbxTextVisible->setChecked(S.MarkerTextVisible);
        chbxTextBkgVisible->setChecked(S.MarkerBkgVisible);
    }
    // The blocked toggled signal could not do this.
    clbxMarkerTxtBkgColor->setEnabled(chbxTextBkgVisible->isChecked());
    // The memo shows the family and style of the marker's font, but at a fixed height, so a very
    // large or small marker font stays readable here.
    QFont MF = MarkerFontOf(S.MarkerFontName, 0, S.MarkerFontStyle);
    MF.setPixelSize(15);
    FMemo->setFont(MF);
    QString Text;
    if (A)
        Text = A->WideParam;
    // Every repaint refreshes: the same text leaves the caret where it is.
    if (FMemo->toPlainText() != Text) {
        const QSignalBlocker BM(FMemo);
        FMemo->setPlainText(Text);
    }
}

// The pressed picture lies ToolModeBarImageCount places after the normal one in the image list.
// Without an image or its button configuration the glyph stays as it is.
void TSetMarkerForm::SetNewGlyph(bool Down)
{
    tToolTBButtons *Cfg = nullptr;
    const int32_t Img = ActImgBuff ? ImgBuffGetActive(ActImgBuff) : -1;
    if (!ActImgBuff || !ImgGetToolModeBtn(ActImgBuff, Img, Cfg) || !Cfg)
        return;
    const int32_t I = Cfg->ConfigList[size_t(ttMarker)].TBButtons[1].DnImgIndex + (Down ? ToolModeBarImageCount : 0);
    SvcSetButtonGlyph(btnMarkerNew, ToolModeBarImages, I);
}

// Brings the New button in line with the mode of the active image; with no valid image it is up.
// FPrevBtnState remembers the last state, so the glyph is replaced only on a change.
void TSetMarkerForm::UpdateCreateMarkerState()
{
    const int32_t Img = ActImgBuff ? ImgBuffGetActive(ActImgBuff) : -1;
    const bool Down = ImgIndexValid(ActImgBuff, Img) && MarkerCreating(ActImgBuff, Img);
    {
        const QSignalBlocker B(btnMarkerNew);
        btnMarkerNew->setChecked(Down);
    }
    if (Down == FPrevBtnState)
        return;
    SetNewGlyph(Down);
    FPrevBtnState = Down;
}

// Calls Set for the markers of the shown image that are selected, and for the active one even if
// it is not. The repaint is posted once after the loop, not per marker. Sync asks for
// ImgToolUpdate as well, which runs only while ToolSyncEnabled is on; the three colour handlers
// pass true, while the flags, width and font pass false.
void TSetMarkerForm::ApplyToMarkers(const std::function<void(int32_t Tool)> &Set, bool Sync)
{
    if (!ImgIndexValid(ActImgBuff, FImage))
        return;
    // The search starts before the first tool, and ImgToolFindNext moves T on by itself, so the
    // loop has no step of its own.
    for (int32_t T = -1; ImgToolFindNext(ActImgBuff, FImage, ttMarker, -1, T);)
        if (ImgToolGetSelect(ActImgBuff, FImage, T) || T == FActiveMarker)
            Set(T);
    EvtPostWnd(ActImgBuff, EvtWndRender, FImage);
    if (Sync && ToolSyncEnabled)
        ImgToolUpdate(ActImgBuff, FImage);
}

void TSetMarkerForm::MarkerColorSelect()
{
    const uint32_t C = clbxMarkerColor->Selected();
    // Stored in the tool state even when no marker is there to take it.
    ImgToolStateGet()->MarkerColor = C;
    ApplyToMarkers([&](int32_t T) { ImgToolSetColor(ActImgBuff, FImage, T, C); }, true);
}

void TSetMarkerForm::BkgColorSelect()
{
    const uint32_t C = clbxMarkerTxtBkgColor->Selected();
    ImgToolStateGet()->MarkerBkgColor = C;
    ApplyToMarkers([&](int32_t T) { ImgToolSetBkgColor(ActImgBuff, FImage, T, C); }, true);
    // Changes nothing if the box still shows C, and it cannot start this handler again because
    // activated is not emitted.
    clbxMarkerTxtBkgColor->SetSelected(C);
}

void TSetMarkerForm::FontColorSelect()
{
    const uint32_t C = clbxMarkerFontColor->Selected();
    ImgToolStateGet()->MarkerFontColor = C;
    ApplyToMarkers([&](int32_t T) { ImgToolSetFontColor(ActImgBuff, FImage, T, C); }, true);
}

// Works on copies, so a cancelled dialog leaves the tool state and the markers untouched. The
// dialog starts from the active marker's font, or from the tool state when there is none.
void TSetMarkerForm::FontClick()
{
    tImgToolState &S = *ImgToolStateGet();
    QString Name = S.MarkerFontName;
    int32_t Size = S.MarkerFontSize;
    uint8_t Style = S.MarkerFontStyle;
    uint32_t Color = S.MarkerFontColor;
    if (const PToolImg A = ImgToolGet(ActImgBuff, FImage, FActiveMarker)) {
        Name = A->FontName;
        Size = A->FontSize;
        Style = A->FontStyle;
        Color = A->FontColor;
    }
    if (!SetMarkerChooseFont || !SetMarkerChooseFont(Name, Size, Style, Color))
        return;
    S.MarkerFontName = Name;
    S.MarkerFontSize = Size;
    S.MarkerFontStyle = Style;
    S.MarkerFontColor = Color;
    // A chooser may return another colour, so the colour box has to follow.
    clbxMarkerFontColor->SetSelected(Color);
    // The font goes over as a whole: selected markers that differed before end up with the same
    // name, size, style and colour.
    ApplyToMarkers(
        [&](int32_t T) {
            ImgToolSetFontName(ActImgBuff, FImage, T, Name);
            ImgToolSetFontSize(ActImgBuff, FImage, T, Size);
            ImgToolSetFontStyle(ActImgBuff, FImage, T, Style);
            ImgToolSetFontColor(ActImgBuff, FImage, T, Color);
        },
        false);
}

// Writes the memo to the active marker only; other selected markers keep their text.
void TSetMarkerForm::SetClick()
{
    if (!ImgIndexValid(ActImgBuff, FImage))
        return;
    const QString Text = FMemo->toPlainText();
    // Also covers an FActiveMarker that is -1 or no longer a marker: the text is then not stored,
    // though a repaint is still posted.
    if (ImgToolGetType(ActImgBuff, FImage, FActiveMarker) == ttMarker) {
        ImgToolSetWideParam(ActImgBuff, FImage, FActiveMarker, Text);
        // Text that is empty once trimmed also puts the marker's point 2 back to (0, 0). The
        // untrimmed text is what gets stored.
        if (ToolMarkerTrim(Text).isEmpty())
            ImgToolSetDblPoint(ActImgBuff, FImage, FActiveMarker, 2, 0, 0);
        ImgToolSetTxtParam(ActImgBuff, FImage, FActiveMarker, Text);
    }
    EvtPostWnd(ActImgBuff, EvtWndRender, FImage);
}

void TSetMarkerForm::NewClick()
{
    if (!ImgIndexValid(ActImgBuff, FImage))
        return;
    const bool Down = btnMarkerNew->isChecked();
    // The image's own mode decides, not the button: a creation already waiting or under way is
    // ended, otherwise a new one is started.
    ToolModeStartCreate(ActImgBuff, FImage, MarkerCreating(ActImgBuff, FImage) ? tmNone : tmCreateWait, ttMarker, -1);
    ToolModeUpdateButtons(ActImgBuff, -1);
    // The click has flipped the button but not its glyph. Storing the opposite state makes the
    // next UpdateCreateMarkerState that finds the button in this position see a change and swap
    // the glyph.
    FPrevBtnState = !Down;
}

void TSetMarkerForm::DelClick()
{
    if (ImgIndexValid(ActImgBuff, FImage))
        ToolModeDeleteSelected(ActImgBuff, FImage, true);
}

// Creates the form on the first call and returns the same one after that. The default position is
// set before WndRestoreForm, so it cannot overwrite a restored one. The form has no parent, so
// SetMarkerDone has to delete it.
TSetMarkerForm *SetMarkerFormGet()
{
    if (!SetMarkerForm) {
        SetMarkerForm = new TSetMarkerForm;
        WndPlaceNewForm(SetMarkerForm, QPoint(ImgWndDefaultLeft, ImgWndDefaultTop));
        WndRegisterForm(SetMarkerForm, QString::fromLatin1(SetMarkerFormGUID));
        WndRestoreForm(SetMarkerForm);
        LngTranslateControl(SetMarkerForm);
    }
    return SetMarkerForm;
}

void SetMarkerFormShow() { SetMarkerFormGet()->show(); }

// Like the two update functions below, this never creates the form; only showing it or asking for
// it does.
void SetMarkerFormHide()
{
    if (SetMarkerForm)
        SetMarkerForm->hide();
}

void SetMarkerFormUpdateInfo()
{
    if (SetMarkerForm)
        SetMarkerForm->UpdateMarkerInfo();
}

void SetMarkerFormUpdateCreateState()
{
    if (SetMarkerForm)
        SetMarkerForm->UpdateCreateMarkerState();
}

namespace {

void SetMarkerFollow(bool Marker)
{
    if (!Marker) {
        SetMarkerFormHide();
        return;
    }
    SetMarkerFormShow();
    // A form that is already visible gets no show event, so it is refreshed explicitly. The
    // pointer is set because SetMarkerFormShow has just created the form if needed.
    SetMarkerForm->UpdateMarkerInfo();
}

} // namespace

void SetMarkerInit()
{
    ToolModeMarkerSettingsProc = SetMarkerFormShow;
    ToolModeMarkerFollowProc = SetMarkerFollow;
    ToolModeMarkerInfoProc = SetMarkerFormUpdateInfo;
    // Lets the window service create the form from its GUID without a prior call to show it.
    WndRegisterCreator([]() -> QWidget * { return SetMarkerFormGet(); }, QString::fromLatin1(SetMarkerFormGUID));
}

void SetMarkerDone()
{
    // The settings hook is cleared only if it still points here, so a replacement set by other
    // code survives.
    if (ToolModeMarkerSettingsProc == SetMarkerFormShow)
        ToolModeMarkerSettingsProc = nullptr;
    ToolModeMarkerFollowProc = nullptr;
    ToolModeMarkerInfoProc = nullptr;
    // Deleting is harmless when the form was never made, as the pointer is then null.
    delete SetMarkerForm.data();
    SetMarkerForm = nullptr;
}
