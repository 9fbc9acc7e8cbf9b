// The Settings dialog's View group: the page of contrast shifts, number
// formats and two switches, and the check lists of the main window's and the
// image windows' view items, whose procedures show or hide those parts.
#include "app/Settings_F.h"

#include "app/Main_U.h"
#include "app/Settings_U.h"
#include "core/Format_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagewindow/ImgWndSwitches_U.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/ScaleFormUtils_L.h"
#include "tools/ImgTool_L.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <cmath>

namespace {

// The translated text is also the key by which view items are found, so callers of the
// Set...Checked methods have to pass captions translated in the same way.
QString SetTrView(const char *Text)
{
    return LngTranslate(QString::fromLatin1(Text), QStringLiteral("SettingsForm"));
}

// The one rule for equal captions, used for the stored items as well as for the list entries; both
// searches must agree or an item and its entry would drift apart.
bool SetSameCaption(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// Gives null for a missing list as well as for an unknown caption, so callers need a single check.
QListWidgetItem *SetFindEntry(QListWidget *List, const QString &Caption)
{
    if (!List)
        return nullptr;
    for (int I = 0; I < List->count(); ++I)
        if (SetSameCaption(List->item(I)->text(), Caption))
            return List->item(I);
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Page "View"

void TSettingsForm::BuildViewPage()
{
    QWidget *Page = PageOf(QStringLiteral("<$View$>"));
    auto *L = new QVBoxLayout(Page);
    auto *Shifts = new QGridLayout;
    // Makes one percent field. All four share the same key filter and start at 0, which means no
    // shift.
    auto NewShift = [Page](const char *Name) {
        auto *E = new QLineEdit(QStringLiteral("0"), Page);
        E->setObjectName(QString::fromLatin1(Name));
        E->setMaximumWidth(60);
        SetKeyFilter(E, TSettingsKeyFilter::ContrastShift);
        return E;
    };
    edZeroMaxShiftZero = NewShift("edZeroMaxShiftZero");
    edZeroMaxShiftMax = NewShift("edZeroMaxShiftMax");
    edMinMaxShiftMin = NewShift("edMinMaxShiftMin");
    edMinMaxShiftMax = NewShift("edMinMaxShiftMax");
    // The rows copy the edit pointers, so the four edits have to exist before this array is built.
    const struct {
        const char *Row, *Low;
        QLineEdit *A, *B;
    } Rows[] = {{"0/Max:", "0 + ", edZeroMaxShiftZero, edZeroMaxShiftMax},
                {"Min/Max:", "Min + ", edMinMaxShiftMin, edMinMaxShiftMax}};
    int R = 0;
    for (const auto &Row : Rows) {
        Shifts->addWidget(new QLabel(QString::fromLatin1(Row.Row), Page), R, 0);
        Shifts->addWidget(new QLabel(QString::fromLatin1(Row.Low), Page), R, 1);
        Shifts->addWidget(Row.A, R, 2);
        Shifts->addWidget(new QLabel(QStringLiteral("% ... Max -"), Page), R, 3);
        Shifts->addWidget(Row.B, R, 4);
        Shifts->addWidget(new QLabel(QStringLiteral("%"), Page), R, 5);
        ++R;
    }
    Shifts->setColumnStretch(6, 1);
    L->addLayout(Shifts);

    chbxAutoShowMeasure = new QCheckBox(QStringLiteral("Show Measurement automatically"), Page);
    chbxScreenOffByESC = new QCheckBox(QStringLiteral("Screen OFF By ESC"), Page);
    auto *Ints = new QGridLayout;
    ledDigitsPrec = new QLineEdit(Page);
    ledDigitsPrec->setObjectName(QStringLiteral("ledDigitsPrec"));
    ledMaxImgWndNum = new QLineEdit(Page);
    ledMaxImgWndNum->setObjectName(QStringLiteral("ledMaxImgWndNum"));
    Ints->addWidget(new QLabel(QStringLiteral("Digits Precision"), Page), 0, 0);
    Ints->addWidget(ledDigitsPrec, 0, 1);
    Ints->addWidget(new QLabel(QStringLiteral("Visible Image Windows"), Page), 1, 0);
    Ints->addWidget(ledMaxImgWndNum, 1, 1);
    Ints->setColumnStretch(2, 1);
    for (QLineEdit *E : {ledDigitsPrec, ledMaxImgWndNum}) {
        E->setMaximumWidth(60);
        SetKeyFilter(E, TSettingsKeyFilter::Unsigned);
    }
    L->addWidget(chbxAutoShowMeasure);
    L->addLayout(Ints);
    L->addWidget(chbxScreenOffByESC);

    gbxFontSize = new QGroupBox(QStringLiteral("Font Size"), Page);
    auto *FontL = new QHBoxLayout(gbxFontSize);
    btnFontGrow = new QPushButton(QStringLiteral("<<"), gbxFontSize);
    btnFontShrink = new QPushButton(QStringLiteral(">>"), gbxFontSize);
    lblFontSize = new QLabel(gbxFontSize);
    FontL->addWidget(btnFontGrow);
    FontL->addWidget(lblFontSize);
    FontL->addWidget(btnFontShrink);
    gbxFontSize->setVisible(false);
    L->addWidget(gbxFontSize);
    L->addStretch(1);

    connect(chbxAutoShowMeasure, &QCheckBox::clicked, this, [](bool On) { ProgSettings.AutoShowMeasure = On; });
    connect(chbxScreenOffByESC, &QCheckBox::clicked, this, [](bool On) { ProgSettings.ScreenOffByESC = On; });
    // Enter stores this one field at once; ApplyViewPage stores it together with the rest of the
    // page.
    connect(ledDigitsPrec, &QLineEdit::returnPressed, this, [this] { ApplyIntField(ledDigitsPrec, DigitsPrecision); });
    connect(ledMaxImgWndNum, &QLineEdit::returnPressed, this,
            [this] { ApplyIntField(ledMaxImgWndNum, ProgSettings.MaxImgWndNum); });
    // A font height is negative: +1 makes the text smaller.
    connect(btnFontGrow, &QPushButton::clicked, this, [this] {
        ScaleGrowFonts(1);
        UpdateFontSizeText();
    });
    connect(btnFontShrink, &QPushButton::clicked, this, [this] {
        ScaleGrowFonts(-1);
        UpdateFontSizeText();
    });

    // One builder serves the three lists. The number passed selects the list widget and also the
    // entry of FViewItems that belongs to it.
    BuildViewListPage(QStringLiteral("<$Main window$>"), SettingsViewMain);
    BuildViewListPage(QStringLiteral("<$Image window$>"), SettingsViewImgWnd);
    BuildViewListPage(QStringLiteral("<$Features$>"), SettingsViewFeatures);
}

void TSettingsForm::UpdateFontSizeText()
{
    lblFontSize->setText(QString::number(font().pointSize()));
}

// Fills the page from the program's values. Text that was typed but not applied is replaced.
void TSettingsForm::ShowViewSettings()
{
    const QSignalBlocker B1(chbxAutoShowMeasure), B2(chbxScreenOffByESC);
    chbxAutoShowMeasure->setChecked(ProgSettings.AutoShowMeasure);
    chbxScreenOffByESC->setChecked(ProgSettings.ScreenOffByESC);
    edZeroMaxShiftZero->setText(FloatToStr(ContrastCorrection.ZeroMax_Zero));
    edZeroMaxShiftMax->setText(FloatToStr(ContrastCorrection.ZeroMax_Max));
    edMinMaxShiftMin->setText(FloatToStr(ContrastCorrection.MinMax_Min));
    edMinMaxShiftMax->setText(FloatToStr(ContrastCorrection.MinMax_Max));
    ledDigitsPrec->setText(QString::number(DigitsPrecision));
    ledMaxImgWndNum->setText(QString::number(ProgSettings.MaxImgWndNum));
}

// Takes over the field if it holds an integer, otherwise puts the old value back into it. With
// Value 3, the text " 5 " is trimmed and stores 5, while an empty text leaves 3 and shows it
// again.
void TSettingsForm::ApplyIntField(QLineEdit *Edit, int32_t &Value)
{
    int32_t V = 0;
    if (TryStrToInt(Edit->text().trimmed(), V))
        Value = V;
    else
        Edit->setText(QString::number(Value));
}

// Stores the shifts and the number fields, then redraws the active image with the new shifts. The
// fields are read first, so the display range below is worked out from the new values.
void TSettingsForm::ApplyViewPage()
{
    const std::pair<QLineEdit *, double *> Shifts[] = {
        {edZeroMaxShiftZero, &ContrastCorrection.ZeroMax_Zero},
        {edZeroMaxShiftMax, &ContrastCorrection.ZeroMax_Max},
        {edMinMaxShiftMin, &ContrastCorrection.MinMax_Min},
        {edMinMaxShiftMax, &ContrastCorrection.MinMax_Max}};
    for (const auto &[Edit, Value] : Shifts) {
        double V = 0;
        // Unlike the integer fields, a shift that cannot be read does not fall back to its former
        // value but becomes 0, in the field too. The isfinite test treats infinity and NaN in the
        // same way, as they would spoil the display range.
        if (TryStrToFloat(Edit->text().trimmed(), V) && std::isfinite(V)) {
            *Value = V;
        } else {
            *Value = 0.0;
            Edit->setText(FloatToStr(0.0));
        }
    }
    ApplyIntField(ledDigitsPrec, DigitsPrecision);
    ApplyIntField(ledMaxImgWndNum, ProgSettings.MaxImgWndNum);
    // The settings are stored by now; without an image buffer there is nothing to refresh.
    if (!pImgBuff)
        return;
    const int32_t Act = ImgBuffGetActive(pImgBuff);
    // The four shifts belong to these two contrast modes, so an image shown in another mode keeps
    // its range. Act is tested against the array because there may be no active image.
    if ((pImgBuff->ContrastMode == cmMinMax || pImgBuff->ContrastMode == cmZeroMax) && Act >= 0 &&
        Act < int32_t(pImgBuff->ImgArr.size())) {
        // The order matters: the histogram is marked as undefined, the range is renewed, and only
        // then are the listeners told, so that they find the new range.
        ImgSetHistDefined(pImgBuff, Act, false);
        ImgUpdateDisplayRange(pImgBuff, Act, false);
        EvtPostBuf(pImgBuff, EvtBufImgDataChanged, Act, 0);
    }
    // Every buffer event carries its buffer first; the active image follows.
    EvtPostBuf(pImgBuff, EvtBufMinMaxHistStale, std::max(Act, 0));
}

// ---------------------------------------------------------------------------
// View lists

void TSettingsForm::BuildViewListPage(const QString &NodeName, int32_t nViewID)
{
    QWidget *Page = PageOf(NodeName);
    auto *L = new QVBoxLayout(Page);
    auto *List = new QListWidget(Page);
    L->addWidget(List, 1);
    // The number is captured by value, so the same handler knows which list it serves. This signal
    // also comes for changes made in code, which is why the methods below block it when they add
    // or alter entries.
    connect(List, &QListWidget::itemChanged, this,
            [this, nViewID](QListWidgetItem *Entry) { OnViewItemChanged(nViewID, Entry); });
    // The features list has no Select All and Unselect All buttons, so it leaves before they are
    // made.
    if (nViewID == SettingsViewFeatures) {
        chlbFeaturesMatrix = List;
        // Saving the list has no action in this edition.
        L->addWidget(new QPushButton(QStringLiteral("Save Features List"), Page));
        return;
    }
    auto *Btns = new QHBoxLayout;
    auto *All = new QPushButton(QStringLiteral("Select All"), Page);
    auto *None = new QPushButton(QStringLiteral("Unselect All"), Page);
    Btns->addWidget(All);
    Btns->addWidget(None);
    Btns->addStretch(1);
    L->addLayout(Btns);
    connect(All, &QPushButton::clicked, this, [this, nViewID] { SelectAllView(nViewID, true); });
    connect(None, &QPushButton::clicked, this, [this, nViewID] { SelectAllView(nViewID, false); });
    if (nViewID == SettingsViewMain) {
        chlbMainWndView = List;
        btnMainSelectAll = All;
        btnMainUnselectAll = None;
    } else {
        chlbImageWndView = List;
        btnImgSelectAll = All;
        btnImgUnselectAll = None;
    }
}

// Translates a view number into its list widget. The result is null for an unknown number and for
// a list whose page has not been built yet.
QListWidget *TSettingsForm::ViewList(int32_t nViewID) const
{
    switch (nViewID) {
    case SettingsViewMain:
        return chlbMainWndView;
    case SettingsViewImgWnd:
        return chlbImageWndView;
    case SettingsViewFeatures:
        return chlbFeaturesMatrix;
    default:
        return nullptr;
    }
}

void TSettingsForm::AddViewHandler(int32_t nViewID, const QString &stCaption, std::function<void(bool)> Proc)
{
    // A caption may occur once per list, as it is the key for later lookups; a second registration
    // is dropped and the first stays. The range 0 to 2 is that of FViewItems.
    if (nViewID < 0 || nViewID > 2 || FindViewItem(nViewID, stCaption) >= 0)
        return;
    TViewItem Item;
    Item.Caption = stCaption;
    Item.Plain = std::move(Proc);
    FViewItems[size_t(nViewID)].push_back(std::move(Item));
    QListWidget *List = ViewList(nViewID);
    // Setting the flags and the tick emits itemChanged, which would call the new procedure while
    // it is only being registered.
    const QSignalBlocker Block(List);
    // Passing the list as parent appends the entry, just as push_back appended the item, so both
    // have the same index.
    auto *Entry = new QListWidgetItem(stCaption, List);
    // Starts from the checkable flag alone, so the entry cannot be selected or edited, and without
    // a procedure it is greyed and the user cannot tick it.
    Qt::ItemFlags Flags = Qt::ItemIsUserCheckable;
    if (FViewItems[size_t(nViewID)].back().HasProc())
        Flags |= Qt::ItemIsEnabled;
    Entry->setFlags(Flags);
    Entry->setCheckState(nViewID == SettingsViewFeatures ? Qt::Checked : Qt::Unchecked);
    // Two columns once the entries no longer fit.
    if (nViewID == SettingsViewMain && List->flow() == QListView::TopToBottom && List->isWrapping() == false &&
        List->count() * List->sizeHintForRow(0) > List->viewport()->height() && List->viewport()->height() > 0) {
        List->setFlow(QListView::TopToBottom);
        List->setWrapping(true);
    }
}

void TSettingsForm::AddViewHandler(int32_t nViewID, const QString &stCaption,
                                   std::function<void(int32_t, bool)> Proc, int32_t nTag)
{
    // The same test as in the other overload, but needed here too: that one returns silently for a
    // duplicate, and back() below would then be an older item whose procedure and tag would be
    // overwritten.
    if (nViewID < 0 || nViewID > 2 || FindViewItem(nViewID, stCaption) >= 0)
        return;
    // Registered with an empty procedure first, so the entry starts out disabled; it is enabled
    // below once the indexed procedure is in place.
    AddViewHandler(nViewID, stCaption, std::function<void(bool)>());
    TViewItem &Item = FViewItems[size_t(nViewID)].back();
    Item.Indexed = std::move(Proc);
    Item.Tag = nTag;
    if (Item.HasProc())
        if (QListWidgetItem *Entry = ViewList(nViewID)->item(ViewList(nViewID)->count() - 1)) {
            const QSignalBlocker Block(ViewList(nViewID));
            Entry->setFlags(Entry->flags() | Qt::ItemIsEnabled);
        }
}

// The index found here is good for FViewItems only until the lists change; it is looked up anew
// for each use.
int32_t TSettingsForm::FindViewItem(int32_t nViewID, const QString &Caption) const
{
    if (nViewID < 0 || nViewID > 2)
        return -1;
    const std::vector<TViewItem> &Items = FViewItems[size_t(nViewID)];
    for (size_t I = 0; I < Items.size(); ++I)
        if (SetSameCaption(Items[I].Caption, Caption))
            return int32_t(I);
    return -1;
}

// Reports a state that already holds: it records the state and moves the tick, but does not call
// the item's procedure. That lets a procedure call it on its own entry.
void TSettingsForm::SetViewItemChecked(int32_t nViewID, const QString &Caption, bool flgVisible)
{
    const int32_t I = FindViewItem(nViewID, Caption);
    if (I >= 0)
        FViewItems[size_t(nViewID)][size_t(I)].Visible = flgVisible;
    if (QListWidgetItem *Entry = SetFindEntry(ViewList(nViewID), Caption)) {
        // Without this the changed tick would reach OnViewItemChanged and run the procedure once
        // more.
        const QSignalBlocker Block(ViewList(nViewID));
        Entry->setCheckState(flgVisible ? Qt::Checked : Qt::Unchecked);
    }
}

void TSettingsForm::SetMainViewChecked(const QString &stCaption, bool flgVisible)
{
    SetViewItemChecked(SettingsViewMain, stCaption, flgVisible);
}

void TSettingsForm::SetImgWndViewChecked(const QString &stCaption, bool flgVisible)
{
    SetViewItemChecked(SettingsViewImgWnd, stCaption, flgVisible);
}

// Greys or frees an entry of the main window's list. SelectAllView passes over greyed entries when
// selecting, so this also decides what Select All reaches.
void TSettingsForm::SetMainViewEnabled(const QString &stCaption, bool flgEnable)
{
    if (QListWidgetItem *Entry = SetFindEntry(chlbMainWndView, stCaption)) {
        // A change of flags emits itemChanged as well, although the tick stays the same.
        const QSignalBlocker Block(chlbMainWndView);
        Entry->setFlags(flgEnable ? Entry->flags() | Qt::ItemIsEnabled : Entry->flags() & ~Qt::ItemIsEnabled);
    }
}

// Empties the items and their entries together, so that their indexes still match when new ones
// are added. The features list is kept.
void TSettingsForm::ClearViewHandlers()
{
    for (int32_t V : {SettingsViewMain, SettingsViewImgWnd}) {
        FViewItems[size_t(V)].clear();
        if (QListWidget *List = ViewList(V)) {
            const QSignalBlocker Block(List);
            List->clear();
        }
    }
}

void TSettingsForm::CallViewProc(int32_t nViewID, int32_t Index, bool State)
{
    // Copied: a procedure may change the lists.
    const TViewItem Item = FViewItems[size_t(nViewID)][size_t(Index)];
    // A tag of -1 with a plain procedure goes first; then the indexed procedure is preferred, and
    // the plain one is the last choice. With neither set nothing happens. The caller must pass a
    // valid index, as none is checked here.
    if (Item.Tag == -1 && Item.Plain)
        Item.Plain(State);
    else if (Item.Indexed)
        Item.Indexed(Index, State);
    else if (Item.Plain)
        Item.Plain(State);
}

// Runs when the user ticks or unticks an entry. The entry is matched to its item by caption, so
// its text must stay equal to the item's caption.
void TSettingsForm::OnViewItemChanged(int32_t nViewID, QListWidgetItem *Entry)
{
    const int32_t I = FindViewItem(nViewID, Entry->text());
    const bool State = Entry->checkState() == Qt::Checked;
    if (I < 0 || !FViewItems[size_t(nViewID)][size_t(I)].HasProc())
        return;
    CallViewProc(nViewID, I, State);
}

void TSettingsForm::SelectAllView(int32_t nViewID, bool State)
{
    QListWidget *List = ViewList(nViewID);
    // The size is read again in each pass and Item is not used after the call, since a procedure
    // may change the vector.
    for (size_t I = 0; I < FViewItems[size_t(nViewID)].size(); ++I) {
        const TViewItem &Item = FViewItems[size_t(nViewID)][I];
        if (!Item.HasProc())
            continue;
        // Only selecting in the main window's list looks at the enabled state; Unselect All also
        // reaches greyed entries, and the image window's list is not tested.
        if (nViewID == SettingsViewMain && State) {
            // Select All skips entries that are missing or disabled.
            QListWidgetItem *Entry = SetFindEntry(List, Item.Caption);
            if (!Entry || !(Entry->flags() & Qt::ItemIsEnabled))
                continue;
        }
        CallViewProc(nViewID, int32_t(I), State);
    }
}

// The order is that of the entries in the image window's list. The tag is the tool code handed to
// the functions that show or hide the button. A new tool needs the array size raised as well, as
// surplus entries do not compile.
const std::array<TSettingsToolButton, 14> SettingsToolButtons = {{
    {"<$Centering$>", ToolCodeCentring}, {"<$Magnifier$>", ToolCodeMagnifier}, {"<$Cursor$>", ttCursor},
    {"<$Line$>", ttLine}, {"<$Linestripe$>", ttLineStripe}, {"<$Rectangle$>", ttRectangle},
    {"<$Polygon$>", ttPolygon}, {"<$Polyline$>", ttPolyline}, {"<$Marker$>", ttMarker},
    {"<$Circle$>", ttCircle}, {"<$Sector$>", ttSector}, {"<$Double Circle$>", ttDblCircle},
    {"<$Ellipse$>", ttEllipse}, {"<$Color Grid$>", ttColorGrid}}};

void TSettingsForm::FillViewHandlers()
{
    // The colour-processing part does not exist in this edition.
    AddViewHandler(SettingsViewMain, SetTrView("<$Color processing$>"), [](bool) {});
    AddViewHandler(SettingsViewMain, SetTrView("<$Configurations$>"), [](bool Visible) {
        // The hook is tested when the tick changes, not when the entry is added, so it may be set
        // later.
        if (SettingsConfigPanelViewHook)
            SettingsConfigPanelViewHook(Visible, true);
    });
    for (const auto &[Caption, Tag] : SettingsToolButtons) {
        std::function<void(int32_t, bool)> Proc;
        // The cursor's Proc stays empty, so its entry is listed without a procedure to hide that
        // tool.
        if (Tag != ttCursor)
            Proc = [this](int32_t Index, bool State) {
                // The procedure gets the item's index and reads its caption and tag from there.
                // Filled into an empty list, the entry for the line tool has index 3.
                const TViewItem &Item = FViewItems[SettingsViewImgWnd][size_t(Index)];
                // Caption and tag are copied before the calls below, because Item refers into a
                // vector that those calls might change.
                const QString ItemCaption = Item.Caption;
                const int32_t ToolType = Item.Tag;
                if (State)
                    ImgWndShowToolButton(ActImgBuff, ToolType);
                else
                    ImgWndHideToolButton(ActImgBuff, ToolType);
                // Needed for Select All and Unselect All, which call the procedure without
                // touching the tick.
                SetImgWndViewChecked(ItemCaption, State);
            };
        AddViewHandler(SettingsViewImgWnd, SetTrView(Caption), Proc, Tag);
    }
    // ActImgBuff is read when the tick changes, so the switch acts on the buffer active at that
    // moment, not on the one active when the lists were filled.
    AddViewHandler(SettingsViewImgWnd, SetTrView("<$Tool modes$>"),
                   [](bool State) { ImgBuffSetModePanelVisible(ActImgBuff, State); });
    AddViewHandler(SettingsViewImgWnd, SetTrView("<$Brightness$>"),
                   [](bool State) { ImgBuffSetBottomPanelVisible(ActImgBuff, State); });
}
