// The Settings dialog's Image Buffer group: the page of the buffer's length,
// data type, panel switches and default image name, and the Image List and
// Tools grids; the grid set-up that all grid pages share.
#include "app/Settings_F.h"

#include "app/Main_U.h"
#include "core/Events_H.h"
#include "core/Format_L.h"
#include "core/Sensor_H.h"
#include "core/Service_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/GridForm_F.h"
#include "services/PropEditor.h"
#include "services/Service_L_Ctrl.h"
#include "toolkinds/ImgToolMode_L.h"
#include "tools/ImgTool_L.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>

namespace {

// Upper limit for the image count, given to the arrow buttons and checked again in
// ApplyBufferLength. 32767 is accepted there and 32768 is refused.
constexpr int32_t SetBuffLengthMax = 32767;

// Translates a marked caption with "SettingsForm" passed as the second argument; SetTrRow makes
// the same call without it. The text is read as Latin-1, so a literal with other characters would
// arrive garbled.
QString SetTrForm(const char *Text)
{
    return LngTranslate(QString::fromLatin1(Text), QStringLiteral("SettingsForm"));
}

QString SetTrRow(const char *Text)
{
    return LngTranslate(QString::fromLatin1(Text));
}

} // namespace

// ---------------------------------------------------------------------------
// Grid set-up shared by the pages

std::unique_ptr<TPropEditor> TSettingsForm::NewGrid(const QString &NodeName, int32_t ColName, int32_t ColUnit)
{
    // The node's page must already exist and have no layout yet, because Qt refuses a second
    // layout on the same widget. The page owns the table as its child, while the caller owns the
    // returned editor that works on that table.
    QWidget *Page = PageOf(NodeName);
    auto *L = new QVBoxLayout(Page);
    L->setContentsMargins(0, 0, 0, 0);
    auto *Base = new QTableWidget(Page);
    L->addWidget(Base);
    auto PE = std::make_unique<TPropEditor>(Base);
    const QFont GridFont = Base->font();
    PE->SetVisualOptions(ColName, ColUnit, &GridFont);
    SetGridColors(*PE);
    PE->SetCaptions(SetTrForm("<$Name$>"), SetTrForm("<$Value$>"), QString());
    return PE;
}

void TSettingsForm::SetGridColors(TPropEditor &PE)
{
    PE.SetColorsReadOnlyField(0xF0FBFF, clBlack, clWindow, clWindowText, clWindow, clWindowText);
}

// Connects a grid's changes to one handler that gets the identifier of the changed row. The form
// keeps a shared reference in FOnValueChanges, so the handler object lives at least as long as
// that list. The builders below call this after their rows are in place, so the filling of a grid
// cannot reach a handler that would send events or write to the buffer.
void TSettingsForm::AttachChanges(TPropEditor &PE, std::function<void(const QString &)> Handler)
{
    auto Obj = std::make_shared<TIdentValueChange>(std::move(Handler));
    FOnValueChanges.push_back(Obj);
    PE.InitChangeValueEvents(Obj);
}

// ---------------------------------------------------------------------------
// Page "Image Buffer"

void TSettingsForm::BuildImageBufferPage()
{
    // Needs the "Image Buffer" and "Scan" pages to exist, since it puts widgets on both. The order
    // inside is widgets, then connections, then ChangeBuffer, which hands the finished widgets to
    // the active buffer.
    QWidget *Page = PageOf(QStringLiteral("<$Image Buffer$>"));
    auto *Grid = new QGridLayout(Page);

    auto *gbxLength = new QGroupBox(QStringLiteral(" Length "), Page);
    auto *LenL = new QHBoxLayout(gbxLength);
    edNumImg = new QLineEdit(QStringLiteral("1"), gbxLength);
    edNumImg->setObjectName(QStringLiteral("edNumImg"));
    SetKeyFilter(edNumImg, TSettingsKeyFilter::Unsigned);
    UpDnNumImgUp = new QToolButton(gbxLength);
    UpDnNumImgUp->setArrowType(Qt::UpArrow);
    UpDnNumImgDown = new QToolButton(gbxLength);
    UpDnNumImgDown->setArrowType(Qt::DownArrow);
    chbxClearAllImg = new QCheckBox(gbxLength);
    chbxSetSizeAsCCD = new QCheckBox(gbxLength);
    // These two boxes just record a flag in the buffer, whereas the buttons beside them act at
    // once, after a confirmation.
    for (QCheckBox *B : {chbxClearAllImg, chbxSetSizeAsCCD})
        B->setToolTip(QStringLiteral("Do it on change config only!"));
    btnClearAllImg = new QPushButton(QStringLiteral("Clear All"), gbxLength);
    btnSizeAsCCD = new QPushButton(QStringLiteral("Size as CCD"), gbxLength);
    LenL->addWidget(edNumImg);
    LenL->addWidget(UpDnNumImgUp);
    LenL->addWidget(UpDnNumImgDown);
    LenL->addWidget(chbxClearAllImg);
    LenL->addWidget(btnClearAllImg);
    LenL->addWidget(chbxSetSizeAsCCD);
    LenL->addWidget(btnSizeAsCCD);
    Grid->addWidget(gbxLength, 0, 0, 1, 2);

    auto *gbxDataType = new QGroupBox(QStringLiteral(" Data type "), Page);
    auto *TypeL = new QHBoxLayout(gbxDataType);
    cboxDataType = new QComboBox(gbxDataType);
    cboxDataType->setObjectName(QStringLiteral("cboxDataType"));
    // ShowBuffType and ApplyImageBufferPage convert between a data type and a position in this
    // combo box, so the entries must stay in table order; sorting them would select the wrong
    // type.
    for (const tDataTypes &T : DefImgDataTypes)
        cboxDataType->addItem(T.stName);
    TypeL->addWidget(cboxDataType);
    Grid->addWidget(gbxDataType, 1, 0);

    auto *gbxView = new QGroupBox(QStringLiteral(" View "), Page);
    auto *ViewL = new QVBoxLayout(gbxView);
    chbxPreView = new QCheckBox(QStringLiteral("Preview"), gbxView);
    chbxName = new QCheckBox(QStringLiteral("Name"), gbxView);
    chbxCalculator = new QCheckBox(QStringLiteral("Calculator"), gbxView);
    chbxHistog = new QCheckBox(QStringLiteral("Histogram"), gbxView);
    chbxHistog->setChecked(true);
    gbxHistogram = new QGroupBox(gbxView);
    auto *HistL = new QVBoxLayout(gbxHistogram);
    chbxPercents = new QCheckBox(QStringLiteral("Percent"), gbxHistogram);
    // The doubled ampersand makes Qt show a single "&"; a lone one would be taken as a shortcut
    // marker.
    chbxMinMax = new QCheckBox(QStringLiteral("Min && Max"), gbxHistogram);
    chbxMinMax->setChecked(true);
    chbxMinMaxCtrl = new QCheckBox(QStringLiteral("Min && Max control"), gbxHistogram);
    chbxMinMaxCtrl->setChecked(true);
    for (QCheckBox *B : {chbxPercents, chbxMinMax, chbxMinMaxCtrl})
        HistL->addWidget(B);
    for (QWidget *W : std::initializer_list<QWidget *>{chbxPreView, chbxName, chbxCalculator, chbxHistog, gbxHistogram})
        ViewL->addWidget(W);
    // Starts at row 1 and spans three rows, so it stands beside the data type, the default name
    // and the cached images box in rows 1 to 3.
    Grid->addWidget(gbxView, 1, 1, 3, 1);

    auto *NameL = new QFormLayout;
    ledDefImgName = new QLineEdit(NewImgBaseName, Page);
    ledDefImgName->setObjectName(QStringLiteral("ledDefImgName"));
    NameL->addRow(new QLabel(QStringLiteral("Default image name"), Page), ledDefImgName);
    Grid->addLayout(NameL, 2, 0);
    chbxCachedImg = new QCheckBox(QStringLiteral("Cached images"), Page);
    // Hidden, yet still connected below and refreshed by ShowBuffType, so the member must remain
    // valid. The same holds for the hidden count field that follows, which ChangeBuffer hands to
    // the buffer.
    chbxCachedImg->setVisible(false);
    chbxCachedImg->setChecked(ImgCachedImages);
    Grid->addWidget(chbxCachedImg, 3, 0);
    auto *gbxChecked = new QGroupBox(QStringLiteral("Checked"), Page);
    auto *CheckedL = new QHBoxLayout(gbxChecked);
    edNumCheckedImg = new QLineEdit(QStringLiteral("0"), gbxChecked);
    edNumCheckedImg->setReadOnly(true);
    CheckedL->addWidget(edNumCheckedImg);
    gbxChecked->setVisible(false);
    Grid->addWidget(gbxChecked, 4, 0);
    // Row 5 holds nothing and takes the spare height, which keeps the groups together at the top.
    Grid->setRowStretch(5, 1);

    // The Scan page's switch; the buffer keeps it current with the others.
    chbxRestoreScanPos = new QCheckBox(QStringLiteral("Restore Scan position on change config"),
                                       PageOf(QStringLiteral("<$Scan$>")));

    // Enter applies the length at once, so half-typed numbers never resize the buffer.
    // ApplyBufferLength rewrites the field just on refusal, hence the separate refresh of the
    // count after it. It also accepts a null buffer, so the check is needed for the refresh alone.
    connect(edNumImg, &QLineEdit::returnPressed, this, [this] {
        ApplyBufferLength(pImgBuff);
        if (pImgBuff)
            ImgBuffUpdateCountEdit(pImgBuff);
    });
    // An arrow click works on the text field; the buffer itself is resized later, by Enter or
    // Apply. Step is captured through an initializer because a structured binding may not be
    // captured directly in C++17.
    for (auto [Btn, Step] : {std::pair{UpDnNumImgUp, 1}, std::pair{UpDnNumImgDown, -1}})
        connect(Btn, &QToolButton::clicked, this, [this, Step = Step] {
            int32_t V = 1;
            SvcEditStepValue(edNumImg, 1, SetBuffLengthMax, Step, V);
        });
    // The clicked signal comes from the user and not from setChecked, so code that updates the box
    // does not write back into the buffer. The lambda reads pImgBuff at the time of the click, so
    // ChangeBuffer can switch buffers without new connections.
    connect(chbxClearAllImg, &QCheckBox::clicked, this, [this](bool On) {
        if (pImgBuff)
            pImgBuff->ClearAllImgOnResizeBuff = On ? 1 : 0;
    });
    connect(chbxSetSizeAsCCD, &QCheckBox::clicked, this, [this](bool On) {
        if (pImgBuff)
            pImgBuff->SetSizeAllImgAsCCD = On ? 1 : 0;
    });
    connect(chbxRestoreScanPos, &QCheckBox::clicked, this, [this](bool On) {
        if (pImgBuff)
            pImgBuff->RestoreScanPosOnChangeCfg = On ? 1 : 0;
    });
    // The buffer is tested before the question, so the user is not asked to confirm something that
    // cannot happen.
    connect(btnClearAllImg, &QPushButton::clicked, this, [] {
        if (ActImgBuff && MsgConfirm({SetTrRow("<$Are you sure to clear all images?$>")}))
            ImgBuffClearAll(ActImgBuff, false);
    });
    // The new size comes from the active sensor, so without one the click does nothing and asks
    // nothing.
    connect(btnSizeAsCCD, &QPushButton::clicked, this, [] {
        if (ActImgBuff && ActSensorHdr && MsgConfirm({SetTrRow("<$Are you sure to resize all images?$>")}))
            ImgBuffResizeAll(ActImgBuff, ActSensorHdr->WidthImg, ActSensorHdr->HeightImg);
    });
    // Pairs each panel switch with the event its click sends. PanelCheckBox holds the same pairs
    // for the way back, from event to box, so a new switch must be added in both places. The event
    // code is captured by value because this array is gone once the function returns.
    const std::pair<QCheckBox *, int32_t> Panels[] = {
        {chbxPreView, EvtBufPanelPreview},       {chbxName, EvtBufPanelDefaultName},
        {chbxCalculator, EvtBufPanelCalculator}, {chbxHistog, EvtBufPanelHistogram},
        {chbxPercents, EvtBufPanelPercentHist},  {chbxMinMax, EvtBufPanelMinMaxEdits},
        {chbxMinMaxCtrl, EvtBufPanelMinMax}};
    for (const auto &[Box, Event] : Panels)
        connect(Box, &QCheckBox::clicked, this, [this, Event = Event](bool On) { SendPanelEvent(Event, On); });
    // The name takes effect on Enter or when the field loses focus, without waiting for Apply.
    connect(ledDefImgName, &QLineEdit::editingFinished, this, [this] { ImgSetBaseName(ledDefImgName->text()); });
    connect(chbxCachedImg, &QCheckBox::clicked, this, [](bool On) {
        if (On == ImgCachedImages)
            return;
        ImgCachedImages = On;
        MsgInformation({SetTrRow("<$This flag will be applied after store settings and program restart!$>")});
    });
    // Must come after the widgets are created, since it stores their pointers in the buffer and
    // uses chbxCalculator.
    ChangeBuffer();
}

void TSettingsForm::ChangeBuffer()
{
    // Points the page at the active buffer and gives that buffer direct access to the page's
    // widgets, which stay owned by the dialog. It has to run again whenever ActImgBuff changes, or
    // the page goes on editing the previous buffer. With no active buffer pImgBuff becomes null,
    // and the handlers that use it then do nothing.
    pImgBuff = ActImgBuff;
    if (pImgBuff) {
        pImgBuff->edNumImg = edNumImg;
        pImgBuff->edNumCheckedImg = edNumCheckedImg;
        pImgBuff->chbxClearAllImg = chbxClearAllImg;
        pImgBuff->chbxSetSizeAsCCD = chbxSetSizeAsCCD;
        pImgBuff->cmbxDataType = cboxDataType;
        pImgBuff->chbxRestoreScanPos = chbxRestoreScanPos;
    }
    chbxCalculator->setVisible(true);
}

QCheckBox *TSettingsForm::PanelCheckBox(int32_t EventID) const
{
    switch (EventID) {
    case EvtBufPanelPreview:
        return chbxPreView;
    case EvtBufPanelDefaultName:
        return chbxName;
    case EvtBufPanelCalculator:
        return chbxCalculator;
    case EvtBufPanelHistogram:
        return chbxHistog;
    case EvtBufPanelPercentHist:
        return chbxPercents;
    case EvtBufPanelMinMaxEdits:
        return chbxMinMax;
    case EvtBufPanelMinMax:
        return chbxMinMaxCtrl;
    default:
        return nullptr;
    }
}

// Passes a click on to the buffer's event handlers and changes no check box itself. Without a
// buffer the click is dropped.
void TSettingsForm::SendPanelEvent(int32_t EventID, bool State)
{
    if (pImgBuff)
        EvtSendBuf(pImgBuff, TBufEvent(EventID), State ? 1 : 0);
}

void TSettingsForm::ShowBuffType()
{
    // Shows the program-wide default type rather than the type of pImgBuff. This page connects
    // nothing to the combo box, so the selection has no effect until ApplyImageBufferPage reads
    // it.
    cboxDataType->setCurrentIndex(ImgDataTypeIndex(DefImgDataType));
    // Holds the box's signals back until the function returns, so this refresh is not taken for a
    // change.
    const QSignalBlocker Block(chbxCachedImg);
    chbxCachedImg->setChecked(ImgCachedImages);
}

void TSettingsForm::ShowDefImgName()
{
    // A setText call does not raise editingFinished, so showing the name does not set it again
    // through ImgSetBaseName.
    ledDefImgName->setText(NewImgBaseName);
}

void TSettingsForm::ApplyBufferLength(PImgBuffer Buff)
{
    if (!Buff)
        return;
    int32_t N = 0;
    // An empty text, digits beyond the integer range and counts outside
    // 1..32767 are all refused alike.
    if (!TryStrToInt(edNumImg->text().trimmed(), N) || N <= 0 || N > SetBuffLengthMax) {
        // The field goes back to the real count before the message appears. With 12 images in the
        // buffer, typing 40000 exceeds 32767, so the field shows 12 again and the buffer keeps its
        // size.
        edNumImg->setText(QString::number(ImgBuffGetCount(Buff)));
        MsgError({SetTrRow("<$Illegal size of buffer!$>")});
        return;
    }
    // Without an active sensor the size is passed on as 0 by 0.
    const int32_t W = ActSensorHdr ? ActSensorHdr->WidthImg : 0;
    const int32_t H = ActSensorHdr ? ActSensorHdr->HeightImg : 0;
    ImgBuffSetSize(Buff, N, W, H, false, false);
}

void TSettingsForm::ApplyImageBufferPage()
{
    // The default type is stored first, so it changes even when there is no buffer or the program
    // is busy; in those cases just the buffer's own type is left alone.
    DefImgDataType = ImgDataTypeByIndex(cboxDataType->currentIndex());
    if (!pImgBuff)
        return;
    // A panorama being stitched keeps the buffer's type.
    if (!ProgIsBusy)
        ImgBuffSetDataType(pImgBuff, DefImgDataType);
    // A refused length does not undo the type set above, and the list box is refreshed either way.
    ApplyBufferLength(pImgBuff);
    ImgBuffUpdateListBox(pImgBuff);
}

// ---------------------------------------------------------------------------
// Grid "Image List"

void TSettingsForm::BuildImageListRows()
{
    sgImageList = NewGrid(QStringLiteral("<$Image List$>"), 130, 100);
    TPropEditor &PE = *sgImageList;
    PE.BeginUpdatePropEditor();
    PE.AddBooleanCheck(QStringLiteral("ImgList.ImageSize"), SetTrRow("<$Image Size$>"), SetTrRow("<$Visible$>"),
                       SetTrRow("<$Unvisible$>"), ImgListShowDetails);
    // "None" takes the place of entry 0 and the loop starts at 1, so a row's position equals its
    // index in ImgPreviewSizes. If entry 2 were 64, the third choice would read "64 x 64" and
    // report index 2.
    QStringList Sizes{SetTrRow("<$None$>")};
    for (size_t I = 1; I < ImgPreviewSizes.size(); ++I)
        Sizes << Format("%d x %d", ImgPreviewSizes[I], ImgPreviewSizes[I]);
    PE.AddCustomEnum(QStringLiteral("ImgList.Preview"), SetTrRow("<$Preview$>"), ImgListPreviewIndex, Sizes);
    PE.EndUpdatePropEditor();
    PE.SetNameColumnWidth(-1);
    AttachChanges(PE, [this](const QString &Ident) { ImageListChanged(Ident); });
}

void TSettingsForm::ImageListChanged(const QString &Ident)
{
    // Sends the new value to the active buffer as a layout event and does not write the ImgList
    // globals here; they serve as fallback values when the grid is read. A negative preview index
    // is raised to 0, which means "None".
    if (!ActImgBuff)
        return;
    if (Ident.compare(QLatin1String("ImgList.ImageSize"), Qt::CaseInsensitive) == 0)
        EvtSendBuf(ActImgBuff, EvtBufListLayout, BufListShowSize,
                   sgImageList->GetBoolean(Ident, ImgListShowDetails) ? 1 : 0);
    else if (Ident.compare(QLatin1String("ImgList.Preview"), Qt::CaseInsensitive) == 0)
        EvtSendBuf(ActImgBuff, EvtBufListLayout, BufListPreviewSize,
                   std::max(0, sgImageList->GetCustomEnumInd(Ident, ImgListPreviewIndex)));
}

// ---------------------------------------------------------------------------
// Grid "Tools"

void TSettingsForm::BuildToolsRows()
{
    sgTools = NewGrid(QStringLiteral("<$Tools$>"), 100, 100);
    TPropEditor &PE = *sgTools;
    PE.BeginUpdatePropEditor();
    // The 1 is just a starting value; RefreshToolsSettings replaces it with the active buffer's
    // own type.
    PE.AddCustomEnum(QStringLiteral("Polyline.Type"), SetTrRow("<$Default Mode$>"), 1,
                     {SetTrRow("<$Broken$>"), SetTrRow("<$Flexible$>")}, QStringLiteral("Polyline.Group"),
                     SetTrRow("<$Polyline$>"));
    PE.AddInteger(QStringLiteral("ToolsHistory.MaxSize"), SetTrRow("<$History size$>"),
                  ActImgBuff ? ActImgBuff->nToolsHistoryMaxSize : 0);
    PE.EndUpdatePropEditor();
    PE.OpenGroup(QStringLiteral("Polyline.Group"));
    PE.SetNameColumnWidth(-1);
    AttachChanges(PE, [this](const QString &Ident) { ToolsChanged(Ident); });
}

void TSettingsForm::RefreshToolsSettings()
{
    // Without an active buffer the grid keeps the values it last showed. The grid must have been
    // built by BuildToolsRows before this is called.
    if (!ActImgBuff)
        return;
    sgTools->SetCustomEnumValue(QStringLiteral("Polyline.Type"), ActImgBuff->ToolPolylineDefType);
    sgTools->SetInteger(QStringLiteral("ToolsHistory.MaxSize"), ActImgBuff->nToolsHistoryMaxSize);
}

void TSettingsForm::ToolsChanged(const QString &Ident)
{
    if (!ActImgBuff)
        return;
    if (Ident.compare(QLatin1String("Polyline.Type"), Qt::CaseInsensitive) == 0) {
        // A negative index leaves the polyline type as it was, unlike the preview row, where it
        // falls back to 0.
        const int32_t T = sgTools->GetCustomEnumInd(Ident, ActImgBuff->ToolPolylineDefType);
        if (T < 0)
            return;
        // The type goes to two places: the buffer, from which RefreshToolsSettings reads it back,
        // and the shared tool state. Setting one alone would let them disagree.
        ActImgBuff->ToolPolylineDefType = T;
        ImgToolStateGet()->PolylineType = T;
    } else if (Ident.compare(QLatin1String("ToolsHistory.MaxSize"), Qt::CaseInsensitive) == 0) {
        // The present limit is the fallback for the read. It must be stored before
        // ToolHistoryApplyMaxSize runs, because that call takes no argument and cannot be told the
        // new limit.
        ActImgBuff->nToolsHistoryMaxSize = sgTools->GetInteger(Ident, ActImgBuff->nToolsHistoryMaxSize);
        ToolHistoryApplyMaxSize();
    }
}
