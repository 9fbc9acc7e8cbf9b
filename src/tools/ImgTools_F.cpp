/*
 * Shows the display settings of the viewed image in a window: a tree on the left picks one of a
 * stack of property grids on the right. The constructor makes the tables, wraps them in editors
 * and fills them row by row from the current buffer or from program-wide settings. A row's dotted
 * identifier carries the traffic both ways: its prefix selects the grid, and the whole text
 * selects the setter when the user edits it. Code elsewhere writes rows through ImgToolsRows,
 * which is set while a form exists. The Scale page has to be built first, because other pages
 * reuse its change receiver.
 */
#include "tools/ImgTools_F.h"

#include "imagebuffer/BufPxl_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagebuffer/Img_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "render/DrawImg_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/PropEditor.h"
#include "services/ScaleFormUtils_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

QPointer<TImgToolsForm> ImgToolsForm;
// Loads a picture into the buffer it is given and returns true on success. While it is null, the
// Set button of the logo row does nothing.
bool (*ImgToolsLogoOpenHook)(PImgBuffer Buff) = nullptr;

namespace {

constexpr const char *ToolsFormName = "ImgToolsForm";
constexpr const char *ToolsFormCaption = "Tools Properties";
// Goes to the grids prepared with ReadOnlyColours set, which are the microscope information and
// image status pages.
constexpr uint32_t ToolsReadOnlyNameBg = 0xF0FBFF;

QString ToolsTr(const char *Text) { return LngTranslate(QString::fromLatin1(Text), QLatin1String(ToolsFormName)); }

QString ToolsKey(const char *Ident) { return QString::fromLatin1(Ident); }

bool ToolsIs(const QString &Ident, const char *Name) { return Ident == QLatin1String(Name); }

// The grids tell the form of a user's change through this.
class TToolsChangeReceiver : public IOnValueChange {
public:
    explicit TToolsChangeReceiver(std::function<void(const PVariable &)> Fn) : FFn(std::move(Fn)) {}
    void BeforeValueChange(const PVariable &) override {}
    void AfterValueChange(const PVariable &pVar) override
    {
        // A null variable is dropped here, so the form's handlers can dereference theirs without a
        // test.
        if (pVar)
            FFn(pVar);
    }

private:
    std::function<void(const PVariable &)> FFn;
};

// The page of each tree node, in node order.
struct TToolsPage {
    // Node is the tree label and goes through translation. Caption and Grid become the object
    // names of the page and its table, so they stay untranslated.
    const char *Node, *Caption, *Grid;
};
// The order must match the Grids array in the form's constructor, which is indexed by the same
// counter. The loop there runs to the size of this table, so a new entry here needs a new pointer
// there, or the loop reads past the end of Grids.
constexpr TToolsPage ToolsPages[] = {
    {"View", "View", "sgViewProps"},
    {"Scale", "Scale", "sgScaleProps"},
    {"Rulers", "Rulers", "sgRulersProps"},
    {"Overlay", "Overlay", "sgOverlayProps"},
    {"Legend", "Legend", "sgLegendProps"},
    {"Magnifier", "Magnifier", "sgMagnifierProps"},
    {"Print / Copy", "Print", "sgPrintProps"},
    {"Microscope Info", "Microscope info", "sgMicroscopeInfoProps"},
    {"Image Status", "Image Status", "sgImageStatus"},
};

// The microscope-information items: row, setter, getter.
struct TToolsEmItem {
    // The same text as the row's identifier in the grid, so EmInfoItemChanged can find the setter
    // from the changed row alone.
    const char *Ident;
    void (*Set)(PImgBuffer, int32_t, bool);
    bool (*Get)(PImgBuffer, int32_t);
};
// EmInfo.ShowLogo has to stay last. BuildMicroscopeInfo loops over the captions, which are one
// fewer than these items, and adds the logo row separately in a group of its own.
const TToolsEmItem ToolsEmItems[] = {
    {"EmInfo.ShowOperator", EmInfoSetShowOperator, EmInfoGetShowOperator},
    {"EmInfo.ShowImgName", EmInfoSetShowImgName, EmInfoGetShowImgName},
    {"EmInfo.ShowDate", EmInfoSetShowDate, EmInfoGetShowDate},
    {"EmInfo.ShowTime", EmInfoSetShowTime, EmInfoGetShowTime},
    {"EmInfo.ShowSpecimen", EmInfoSetShowSpecimen, EmInfoGetShowSpecimen},
    {"EmInfo.ShowMagn", EmInfoSetShowMagn, EmInfoGetShowMagn},
    {"EmInfo.ShowHighVoltage", EmInfoSetShowHighVoltage, EmInfoGetShowHighVoltage},
    {"EmInfo.ShowEnergyLoss", EmInfoSetShowEnergyLoss, EmInfoGetShowEnergyLoss},
    {"EmInfo.ShowMicName", EmInfoSetShowMicName, EmInfoGetShowMicName},
    {"EmInfo.ShowMetricLine", EmInfoSetShowMetricLine, EmInfoGetShowMetricLine},
    {"EmInfo.ShowComment", EmInfoSetShowComment, EmInfoGetShowComment},
    {"EmInfo.ShowLogo", EmInfoSetShowLogo, EmInfoGetShowLogo},
};

// Paired with ToolsEmItems by index: caption 0, Operator, belongs to EmInfo.ShowOperator, and
// caption 10, Comment, to EmInfo.ShowComment. Inserting an item in one array alone would shift
// every later label onto the wrong switch.
const char *const ToolsEmItemCaptions[] = {"<$Operator$>", "<$Image name$>",   "<$Date$>",          "<$Time$>",
                                      "<$Specimen$>", "<$Magn / CamLen$>", "<$High voltage$>", "<$Energy loss$>",
                                      "<$Microscope name$>", "<$Metric line$>", "<$Comment$>"};

} // namespace

// The order of the steps matters: tables first, then the editors that wrap them, then the rows,
// then the column widths. The form is published to the settings code last.
TImgToolsForm::TImgToolsForm(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QLatin1String(ToolsFormName));
    setWindowTitle(QLatin1String(ToolsFormCaption));
    resize(612, 333);
    setMinimumSize(620, 359);
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    TScaleMonitor::StartIfNeed(this, FScaleMonitor);

    auto *L = new QHBoxLayout(this);
    L->setContentsMargins(0, 0, 0, 0);
    tvToolsProps = new QTreeWidget(this);
    tvToolsProps->setObjectName(QStringLiteral("tvToolsProps"));
    tvToolsProps->setHeaderHidden(true);
    tvToolsProps->setFixedWidth(177);
    tvToolsProps->setIndentation(21);
    tvToolsProps->setEditTriggers(QAbstractItemView::NoEditTriggers);
    L->addWidget(tvToolsProps);
    ntbToolsProps = new QStackedWidget(this);
    ntbToolsProps->setObjectName(QStringLiteral("ntbToolsProps"));
    L->addWidget(ntbToolsProps, 1);
    // Addresses of the member pointers, so that the loop can store each new table in its own
    // member. The sequence follows ToolsPages.
    QTableWidget **Grids[] = {&sgViewProps,   &sgScaleProps, &sgRulersProps,         &sgOverlayProps, &sgLegendProps,
                              &sgMagnifierProps, &sgPrintProps, &sgMicroscopeInfoProps, &sgImageStatus};
    for (size_t I = 0; I < std::size(ToolsPages); ++I) {
        auto *Node = new QTreeWidgetItem(tvToolsProps, {ToolsTr(ToolsPages[I].Node)});
        Node->setData(0, Qt::UserRole, int(I));
        auto *Page = new QWidget(ntbToolsProps);
        Page->setObjectName(QLatin1String(ToolsPages[I].Caption));
        auto *PL = new QVBoxLayout(Page);
        PL->setContentsMargins(0, 0, 0, 0);
        *Grids[I] = new QTableWidget(Page);
        (*Grids[I])->setObjectName(QLatin1String(ToolsPages[I].Grid));
        PL->addWidget(*Grids[I]);
        ntbToolsProps->addWidget(Page);
    }
    // Tree nodes and stacked pages are created in the same loop, so a node's top-level index is
    // also its page index. With no current item the index is -1 and the visible page stays as it
    // is.
    connect(tvToolsProps, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *Item) {
        const int I = Item ? tvToolsProps->indexOfTopLevelItem(Item) : -1;
        if (I >= 0 && I < ntbToolsProps->count())
            ntbToolsProps->setCurrentIndex(I);
    });

    // An editor takes its table at construction, so these lines must come after the loop that
    // creates the tables.
    FScaleProps = std::make_unique<TPropEditor>(sgScaleProps);
    FOverlayProps = std::make_unique<TPropEditor>(sgOverlayProps);
    FViewProps = std::make_unique<TPropEditor>(sgViewProps);
    FLegendProps = std::make_unique<TPropEditor>(sgLegendProps);
    FMagnifierProps = std::make_unique<TPropEditor>(sgMagnifierProps);
    FRulersProps = std::make_unique<TPropEditor>(sgRulersProps);
    FPrintProps = std::make_unique<TPropEditor>(sgPrintProps);
    FMicroscopeInfoProps = std::make_unique<TPropEditor>(sgMicroscopeInfoProps);
    FImageStatusProps = std::make_unique<TPropEditor>(sgImageStatus);

    // BuildScale goes first because it adds the first entry to FReceivers. The other pages, except
    // the image status page, attach to FReceivers.front(), which would be undefined on an empty
    // list.
    BuildScale();
    BuildOverlay();
    BuildView();
    BuildLegend();
    BuildMagnifier();
    BuildRulers();
    BuildPrint();
    BuildMicroscopeInfo();
    BuildImageStatus();

    // The first pass finds the widest name column among these eight grids and the second gives
    // that width to all of them, so the column does not jump when the user changes page. With
    // widths of 120, 140 and 160, for example, each gets 160. The image status grid is left out
    // and keeps its own width.
    TPropEditor *Eight[] = {FScaleProps.get(),     FOverlayProps.get(), FViewProps.get(),  FLegendProps.get(),
                            FMagnifierProps.get(), FRulersProps.get(),  FPrintProps.get(), FMicroscopeInfoProps.get()};
    for (TPropEditor *P : Eight)
        FColNameWidth = std::max(FColNameWidth, P->SetNameColumnWidth(-1));
    for (TPropEditor *P : Eight)
        P->SetNameColumnWidth(FColNameWidth);
    // The last page first, its node chosen with it.
    tvToolsProps->setCurrentItem(tvToolsProps->topLevelItem(tvToolsProps->topLevelItemCount() - 1));

    // The same GUID under which ImgToolsFormInit registers the creator, so both registrations
    // refer to one form.
    WndRegisterForm(this, QString::fromLatin1(ImgToolsFormGUID));
    WndRestoreForm(this);
    LngTranslateControl(this);
    // Set only now, when every editor exists and has its rows, so a setting written through this
    // pointer finds a finished form.
    ImgToolsRows = this;
}

// The pointer is cleared before the members go, so the settings code is not left with a form whose
// editors are gone. The editors are members and are destroyed before the QWidget base deletes the
// child tables they wrap.
TImgToolsForm::~TImgToolsForm()
{
    // Cleared only if it still points here. If another object has taken over the role, its
    // registration is kept.
    if (ImgToolsRows == this)
        ImgToolsRows = nullptr;
}

void TImgToolsForm::showEvent(QShowEvent *Event)
{
    // The rows were filled at construction and the viewed image may have changed since, so they
    // are filled again each time the window is shown.
    QWidget::showEvent(Event);
    ImgToolsPropsFill();
}

// ---------------------------------------------------------------------------
// Building the pages

namespace {

// Common setup that each Build method runs before adding rows: column sizes, the table's own font
// and translated column headings. ReadOnlyColours adds the separate colours for read-only fields.
void ToolsPrepareGrid(TPropEditor &P, QTableWidget *Base, bool ReadOnlyColours)
{
    const QFont Fnt = Base->font();
    P.SetVisualOptions(140, 100, &Fnt);
    P.SetCaptions(ToolsTr("<$Name$>"), ToolsTr("<$Value$>"), ToolsTr("<$Units$>"));
    if (ReadOnlyColours)
        P.SetColorsReadOnlyField(ToolsReadOnlyNameBg, clBlack, clWindow, clWindowText, clWindow, clWindowText);
}

} // namespace

// Adds the scale rows between BeginUpdatePropEditor and EndUpdatePropEditor, and attaches the
// receiver only afterwards, so adding the rows is not reported to the form as a change by the
// user. The other Build methods keep the same order.
void TImgToolsForm::BuildScale()
{
    TPropEditor &P = *FScaleProps;
    ToolsPrepareGrid(P, sgScaleProps, false);
    P.BeginUpdatePropEditor();
    const PImgBuffer B = ImgToolsViewBuff();
    const int32_t N = ImgToolsViewImage();
    // With no buffer the rows show the values of a default-constructed set. Position, style and
    // width are not taken from S: they are read per image and have their own fallbacks for a
    // negative image index.
    const TScaleViewProps S = B ? B->ScaleViewProps : TScaleViewProps{};
    const QString Yes = ToolsTr("<$Yes$>"), No = ToolsTr("<$No$>"), Vis = ToolsTr("<$Visible$>"), Unvis = ToolsTr("<$Unvisible$>");
    P.AddBoolean(ToolsKey("Scale.Visible"), ToolsTr("<$Visible$>"), Yes, No, S.bIsScaleVis);
    // The stored position is a code, not a list index, so it is converted here. AfterValueChange
    // converts it back with ImgToolsScaleCodeOfChoice. The labels must stay in the order those two
    // functions use.
    P.AddCustomEnum(ToolsKey("Scale.Position"), LngTranslate(QStringLiteral("<$Position$>"), QLatin1String(ToolsFormCaption)),
                    ImgToolsScaleChoiceOfCode(N >= 0 ? ImgToolGetScalePosition(B, N) : 1),
                    {ToolsTr("<$Left-Top$>"), ToolsTr("<$Left-Bottom$>"), ToolsTr("<$Right-Top$>"), ToolsTr("<$Right-Bottom$>")});
    P.AddCustomEnum(ToolsKey("Scale.Orientation"), ToolsTr("<$Orientation$>"), S.ScaleOrient,
                    {ToolsTr("<$0 degrees$>"), ToolsTr("<$90 degrees$>"), ToolsTr("<$180 degrees$>"), ToolsTr("<$270 degrees$>")});
    P.AddCustomEnum(ToolsKey("Scale.Style"), ToolsTr("<$Style$>"), N >= 0 ? ImgToolGetScaleStyle(B, N) : 0,
                    {ToolsTr("<$Beam$>"), ToolsTr("<$Scale$>"), ToolsTr("<$Segment$>"), ToolsTr("<$Line$>")});
    // Stored from 0 but shown from 1: a stored 0 appears as 1 and a stored 4 as 5, the top of the
    // range. AfterValueChange subtracts the 1 again, and the two must change together.
    P.AddIntegerMinMax(ToolsKey("Scale.Thick"), ToolsTr("<$Thickness$>"), S.ScaleThick + 1, 1, 5, false);
    P.AddIntegerMinMax(ToolsKey("Scale.Width"), ToolsTr("<$Width$>"), N >= 0 ? ImgToolGetScaleWidth(B, N) : 2, 1, 20, false);
    P.AddIntegerMinMax(ToolsKey("Scale.Height"), ToolsTr("<$Height$>"), S.ScaleHeight, 3, 165, false);
    P.AddColor(ToolsKey("Scale.Color"), ToolsTr("<$Color$>"), S.ScaleColor);
    P.AddIntegerMinMax(ToolsKey("Scale.Font.Size"), ToolsTr("<$Font Size$>"), S.ScaleFontSize, 4, 48, false);
    P.AddColor(ToolsKey("Scale.Font.Color"), ToolsTr("<$Font Color$>"), S.ScaleFontColor);
    P.AddColor(ToolsKey("Scale.Background.Color"), ToolsTr("<$Background$>"), S.ScaleBkgrColor);
    P.AddBoolean(ToolsKey("Scale.BarBkgVis"), ToolsTr("<$Bar Background$>"), Vis, Unvis, S.ScaleBarBkgVis != 0);
    P.AddBoolean(ToolsKey("Scale.TxtBkgVis"), ToolsTr("<$Text Background$>"), Vis, Unvis, S.ScaleTxtBkgVis != 0);
    P.EndUpdatePropEditor();
    // The receiver calls back into this form through the captured pointer, and the form keeps it
    // in FReceivers. This first entry also serves the pages that attach to front().
    FReceivers.push_back(std::make_shared<TToolsChangeReceiver>([this](const PVariable &V) { AfterValueChange(V); }));
    P.InitChangeValueEvents(FReceivers.back());
}

// Overlay values belong to a single image, so a negative index gives hidden, clNone and no grid
// instead of a lookup.
void TImgToolsForm::BuildOverlay()
{
    TPropEditor &P = *FOverlayProps;
    ToolsPrepareGrid(P, sgOverlayProps, false);
    P.BeginUpdatePropEditor();
    const PImgBuffer B = ImgToolsViewBuff();
    const int32_t N = ImgToolsViewImage();
    P.AddBoolean(ToolsKey("Overlay.Visible"), ToolsTr("<$Visible$>"), ToolsTr("<$Yes$>"), ToolsTr("<$No$>"),
                 N >= 0 && ImgIsOverlayVisible(B, N));
    P.AddColor(ToolsKey("Overlay.Color"), ToolsTr("<$Color$>"), N >= 0 ? ImgGetOverlayColor(B, N) : clNone);
    // B is dereferenced with no null test of its own. The check on N stands in for it, so
    // ImgToolsViewImage must return a negative index whenever there is no buffer.
    P.AddBoolean(ToolsKey("Overlay.Grid.Visible"), ToolsTr("<$Grid$>"), ToolsTr("<$Visible$>"), ToolsTr("<$Unvisible$>"),
                 N >= 0 && B->ImgArr[size_t(N)].OprHdrImg.OverlayGridVis);
    P.EndUpdatePropEditor();
    P.InitChangeValueEvents(FReceivers.front());
}

// Thick lines, filling and transparency come from settings that take no buffer. Bound mode is the
// exception: it is a flag of the viewed buffer and shows as off when there is none.
void TImgToolsForm::BuildView()
{
    TPropEditor &P = *FViewProps;
    ToolsPrepareGrid(P, sgViewProps, false);
    P.BeginUpdatePropEditor();
    const QString Fill = LngTranslate(QStringLiteral("<$Filling$>"), QString());
    P.AddBoolean(ToolsKey("View.Thick"), ToolsTr("<$Thick$>"), ToolsTr("<$Yes$>"), ToolsTr("<$No$>"), ImgToolsGetThickLines());
    // This row and the transparency row pass the same group key, View.Filling, which puts them
    // under one heading. That key names the group and has no branch in AfterValueChange.
    P.AddBoolean(ToolsKey("View.Filling.OnOff"), ToolsTr("<$Fill$>"), ToolsTr("<$Yes$>"), ToolsTr("<$No$>"), ImgToolsGetFilling(),
                 ToolsKey("View.Filling"), Fill);
    P.AddIntegerMinMax(ToolsKey("View.Filling.Transparent"), ToolsTr("<$Transparency$>"), ImgToolsGetFillTransparency(), 0, 100,
                       false, ToolsKey("View.Filling"), Fill);
    P.AddBoolean(ToolsKey("View.BoundMode"), ToolsTr("<$Bound mode$>"), ToolsTr("<$On$>"), ToolsTr("<$Off$>"),
                 ImgToolsViewBuff() && ImgToolsViewBuff()->bIsToolsBound);
    P.EndUpdatePropEditor();
    // Groups are opened after the update block has ended, when the rows they hold have been added.
    P.OpenAllGroup();
    P.InitChangeValueEvents(FReceivers.front());
}

// Most rows come from the buffer's legend settings, or from defaults when there is no buffer. The
// transparency row reads the program-wide BufPxlLabelTransparency instead.
void TImgToolsForm::BuildLegend()
{
    TPropEditor &P = *FLegendProps;
    ToolsPrepareGrid(P, sgLegendProps, false);
    P.BeginUpdatePropEditor();
    const PImgBuffer B = ImgToolsViewBuff();
    const TToolLegendViewProps L = B ? B->ToolLegendViewProps : TToolLegendViewProps{};
    const QString Yes = ToolsTr("<$Yes$>"), No = ToolsTr("<$No$>");
    P.AddBoolean(ToolsKey("Legend.Show"), ToolsTr("<$Show$>"), Yes, No, L.bIsPaintToolLegend);
    P.AddBoolean(ToolsKey("Legend.PrmNameVisible"), ToolsTr("<$View name$>"), Yes, No, L.bIsPaintToolPrmName);
    P.AddBoolean(ToolsKey("Legend.SizeVisible"), ToolsTr("<$View size$>"), Yes, No, L.bIsPaintToolLen);
    P.AddBoolean(ToolsKey("Legend.AreaVisible"), ToolsTr("<$View area$>"), Yes, No, L.bIsPaintToolArea);
    P.AddBoolean(ToolsKey("Legend.SumVisible"), ToolsTr("<$View sum$>"), Yes, No, L.bIsPaintToolSum);
    P.AddBoolean(ToolsKey("Legend.Unit.Visible"), ToolsTr("<$View Unit$>"), Yes, No, L.bIsPaintToolLegUns);
    P.AddColor(ToolsKey("Legend.Background.Color"), ToolsTr("<$Color$>"), L.ToolLegendBkgColor);
    P.AddIntegerMinMax(ToolsKey("Legend.Transparent"), ToolsTr("<$Transparent$>"), BufPxlLabelTransparency, 0, 3, false);
    QStringList Fonts;
    SvcListFonts(Fonts);
    const QString G = ToolsKey("Font");
    const QString GN = LngTranslate(QStringLiteral("<$Font$>"), L.ToolLegendFontName);
    // indexOf gives -1 when the stored font is not in the list, and the clamp below turns that
    // into 0, the first font. Only the display is affected: building the row does not write the
    // font setting back.
    const int32_t FontAt = int32_t(Fonts.indexOf(L.ToolLegendFontName));
    P.AddCustomEnum(ToolsKey("Legend.Font.Name"), LngTranslate(QStringLiteral("<$Name$>"), QLatin1String(ToolsFormCaption)),
                    std::max(FontAt, 0), Fonts, G, GN);
    P.AddIntegerMinMax(ToolsKey("Legend.Font.Size"), ToolsTr("<$Size$>"), L.ToolLegendFontSize, 4, 48, false, G, GN);
    P.AddColor(ToolsKey("Legend.Font.Color"), ToolsTr("<$Color$>"), L.ToolLegendFontColor, G, GN);
    // The style is one set of bits shown as four switches. AfterValueChange puts the bits together
    // again from all four rows.
    P.AddBoolean(ToolsKey("Legend.Font.Style.Bold"), ToolsTr("<$Bold$>"), Yes, No, L.ToolLegendFontStyle & fsBold, G, GN);
    P.AddBoolean(ToolsKey("Legend.Font.Style.Italic"), ToolsTr("<$Italic$>"), Yes, No, L.ToolLegendFontStyle & fsItalic, G, GN);
    P.AddBoolean(ToolsKey("Legend.Font.Style.Underline"), ToolsTr("<$Underline$>"), Yes, No, L.ToolLegendFontStyle & fsUnderline,
                 G, GN);
    P.AddBoolean(ToolsKey("Legend.Font.Style.StrikeOut"), ToolsTr("<$StrikeOut$>"), Yes, No, L.ToolLegendFontStyle & fsStrikeOut,
                 G, GN);
    P.EndUpdatePropEditor();
    P.InitChangeValueEvents(FReceivers.front());
}

// The magnifier flags are stored as numbers, so they are compared with 0 to give the yes or no a
// boolean row needs.
void TImgToolsForm::BuildMagnifier()
{
    TPropEditor &P = *FMagnifierProps;
    ToolsPrepareGrid(P, sgMagnifierProps, false);
    P.BeginUpdatePropEditor();
    const PImgBuffer B = ImgToolsViewBuff();
    const TMagnifierViewProps M = B ? B->MagnifierViewProps : TMagnifierViewProps{};
    const QString Vis = ToolsTr("<$Visible$>"), Unvis = ToolsTr("<$Unvisible$>");
    P.AddBoolean(ToolsKey("Magnifier.Width.Visible"), ToolsTr("<$Width$>"), Vis, Unvis, M.MagnWidthVis != 0);
    P.AddBoolean(ToolsKey("Magnifier.Coord.Rect.Visible"), ToolsTr("<$Coord rectangle$>"), Vis, Unvis, M.MagnCoordRectVis != 0);
    P.AddBoolean(ToolsKey("Magnifier.Coord.Cursor.Visible"), ToolsTr("<$Coord cursor$>"), Vis, Unvis, M.MagnCoordCursorVis != 0);
    P.EndUpdatePropEditor();
    P.InitChangeValueEvents(FReceivers.front());
}

// The buffer goes to the getters without a test, so they have to cope with null when no image is
// viewed.
void TImgToolsForm::BuildRulers()
{
    TPropEditor &P = *FRulersProps;
    ToolsPrepareGrid(P, sgRulersProps, false);
    P.BeginUpdatePropEditor();
    P.AddBoolean(ToolsKey("Rulers.Visible"), ToolsTr("<$Visible$>"), ToolsTr("<$Yes$>"), ToolsTr("<$No$>"),
                 ImgToolsGetRulerVisible(ImgToolsViewBuff()));
    P.AddColor(ToolsKey("Rulers.Color"), ToolsTr("<$Color$>"), ImgToolsGetRulerColor(ImgToolsViewBuff()));
    P.EndUpdatePropEditor();
    P.InitChangeValueEvents(FReceivers.front());
}

void TImgToolsForm::BuildPrint()
{
    TPropEditor &P = *FPrintProps;
    ToolsPrepareGrid(P, sgPrintProps, false);
    P.BeginUpdatePropEditor();
    // A negative mode is clamped to 0, so -1 shows as Ask. The labels are in mode order, because
    // AfterValueChange passes the chosen index on as the mode without converting it.
    P.AddCustomEnum(ToolsKey("Print.ToolMode"), ToolsTr("<$Print / Copy tool$>"),
                    std::max(ImgToolsGetPrintToolMode(ImgToolsViewBuff()), 0), {ToolsTr("<$Ask$>"), ToolsTr("<$Yes$>"), ToolsTr("<$No$>")});
    P.AddBoolean(ToolsKey("Print.MarkActiveTool"), ToolsTr("<$Mark active tool$>"), ToolsTr("<$Yes$>"), ToolsTr("<$No$>"),
                 ImgToolsGetMarkActTool(ImgToolsViewBuff()));
    P.EndUpdatePropEditor();
    P.InitChangeValueEvents(FReceivers.front());
}

// The first row says whether the information panel is active for the viewed buffer. The item
// switches below it are read with a null buffer and image 0, so the rows can be built with no
// image open.
void TImgToolsForm::BuildMicroscopeInfo()
{
    TPropEditor &P = *FMicroscopeInfoProps;
    ToolsPrepareGrid(P, sgMicroscopeInfoProps, true);
    P.BeginUpdatePropEditor();
    const QString Vis = ToolsTr("<$Visible$>"), Unvis = ToolsTr("<$Unvisible$>");
    P.AddBoolean(ToolsKey("EmInfo.Show"), ToolsTr("<$Visible$>"), ToolsTr("<$Yes$>"), ToolsTr("<$No$>"),
                 ImgToolsViewBuff() && ImgBuffIsActive(ImgToolsViewBuff()));
    // Runs over the captions, not the items, and so stops before the logo item, which is added
    // below in the Logo group.
    for (size_t I = 0; I < std::size(ToolsEmItemCaptions); ++I)
        P.AddBoolean(ToolsKey(ToolsEmItems[I].Ident), ToolsTr(ToolsEmItemCaptions[I]), Vis, Unvis, ToolsEmItems[I].Get(nullptr, 0));
    const QString G = ToolsKey("EmInfo.Logo.Group"), GN = ToolsTr("<$Logo$>");
    P.AddBoolean(ToolsKey("EmInfo.ShowLogo"), ToolsTr("<$Visible$>"), ToolsTr("<$Yes$>"), ToolsTr("<$No$>"), EmInfoGetShowLogo(), G, GN);
    // The picture name starts empty. The Set button added next runs LogoPictureSetClick, and text
    // typed by hand is dealt with in AfterValueChange.
    P.AddString(ToolsKey("EmInfo.Logo.Picture"), ToolsTr("<$Picture$>"), QString(), G, GN);
    P.AddButtonToProperty(ToolsKey("EmInfo.Logo.Picture"), ToolsTr("<$Set$>"), [this](QObject *) { LogoPictureSetClick(); }, 0);
    P.ShowButton(ToolsKey("EmInfo.Logo.Picture"));
    QStringList Fonts;
    SvcListFonts(Fonts);
    const QString FG = ToolsKey("EmInfo.Font"), FGN = LngTranslate(QStringLiteral("<$Font$>"), EmInfoGetFontName());
    P.AddCustomEnum(ToolsKey("EmInfo.Font.Name"), LngTranslate(QStringLiteral("<$Name$>"), QLatin1String(ToolsFormCaption)),
                    std::max(int32_t(Fonts.indexOf(EmInfoGetFontName())), 0), Fonts, FG, FGN);
    P.AddIntegerMinMax(ToolsKey("EmInfo.Font.Size"), ToolsTr("<$Size$>"), EmInfoGetFontSize(), 4, 48, false, FG, FGN);
    P.EndUpdatePropEditor();
    P.InitChangeValueEvents(FReceivers.front());
}

void TImgToolsForm::BuildImageStatus()
{
    TPropEditor &P = *FImageStatusProps;
    ToolsPrepareGrid(P, sgImageStatus, true);
    P.BeginUpdatePropEditor();
    const QString Yes = ToolsTr("<$Yes$>"), No = ToolsTr("<$No$>");
    P.AddBoolean(ToolsKey("ImgStatus.Magn"), ToolsTr("<$Magn$>"), Yes, No, ImgStatusView.Magn);
    P.AddBoolean(ToolsKey("ImgStatus.HV"), ToolsTr("<$High Voltage$>"), Yes, No, ImgStatusView.HighVoltage);
    P.AddBoolean(ToolsKey("ImgStatus.EnergyLoss"), ToolsTr("<$Energy Loss$>"), Yes, No, ImgStatusView.EnergyLoss);
    P.AddBoolean(ToolsKey("ImgStatus.ToolInfo"), ToolsTr("<$Tool Info$>"), Yes, No, ImgStatusView.ToolInfo);
    P.EndUpdatePropEditor();
    // This page has a receiver of its own because its rows are handled by AfterImgStatusChange. It
    // is appended, so FReceivers.front() remains the one from BuildScale.
    FReceivers.push_back(std::make_shared<TToolsChangeReceiver>([this](const PVariable &V) { AfterImgStatusChange(V); }));
    P.InitChangeValueEvents(FReceivers.back());
}

// ---------------------------------------------------------------------------
// The rows as the settings reach them

TPropEditor *TImgToolsForm::GridOf(const QString &Ident) const
{
    // Each prefix ends with its dot and none is the start of another, so at most one can match and
    // their order is free. Legend.Font.Size, for example, goes to the legend grid. A page with a
    // new prefix has to be added here, or its rows are silently ignored.
    const std::pair<const char *, TPropEditor *> Prefixes[] = {
        {"Scale.", FScaleProps.get()},         {"Overlay.", FOverlayProps.get()},
        {"View.", FViewProps.get()},           {"Legend.", FLegendProps.get()},
        {"Magnifier.", FMagnifierProps.get()}, {"Rulers.", FRulersProps.get()},
        {"Print.", FPrintProps.get()},         {"EmInfo.", FMicroscopeInfoProps.get()},
        {"ImgStatus.", FImageStatusProps.get()},
    };
    for (const auto &[Prefix, Grid] : Prefixes)
        if (Ident.startsWith(QLatin1String(Prefix)))
            return Grid;
    return nullptr;
}

// This and the row methods below find the grid from the identifier and do nothing when the prefix
// is unknown, so a caller gets no sign of a misspelt name.
void TImgToolsForm::RowBoolean(const QString &Ident, bool Value)
{
    if (TPropEditor *P = GridOf(Ident))
        P->SetBoolean(Ident, Value);
}

void TImgToolsForm::RowInteger(const QString &Ident, int32_t Value)
{
    if (TPropEditor *P = GridOf(Ident))
        P->SetInteger(Ident, Value);
}

void TImgToolsForm::RowColor(const QString &Ident, uint32_t Value)
{
    if (TPropEditor *P = GridOf(Ident))
        P->SetColor(Ident, TColor(Value));
}

void TImgToolsForm::RowChoice(const QString &Ident, int32_t Index)
{
    // An index below 0, such as a failed list search, selects the first choice.
    if (TPropEditor *P = GridOf(Ident))
        P->SetCustomEnumValue(Ident, std::max(Index, 0));
}

// Selects by the text of the entry, for callers that hold a name and not its place in the list.
void TImgToolsForm::RowChoiceText(const QString &Ident, const QString &Text)
{
    if (TPropEditor *P = GridOf(Ident))
        P->SetCustomEnumValue(Ident, Text);
}

void TImgToolsForm::RowText(const QString &Ident, const QString &Value)
{
    if (TPropEditor *P = GridOf(Ident))
        P->SetString(Ident, Value);
}

void TImgToolsForm::RowsBeginUpdate(const QString &Page)
{
    // GridOf expects the dot, so the bare page name gets one: Legend becomes Legend. and matches
    // its prefix. RowsEndUpdate builds the same key, so a begin and end pair given the same name
    // reaches the same editor.
    if (TPropEditor *P = GridOf(Page + QLatin1Char('.')))
        P->BeginUpdatePropEditor();
}

void TImgToolsForm::RowsEndUpdate(const QString &Page)
{
    if (TPropEditor *P = GridOf(Page + QLatin1Char('.')))
        P->EndUpdatePropEditor();
}

// ---------------------------------------------------------------------------
// A row the user changed

void TImgToolsForm::AfterValueChange(const PVariable &pVar)
{
    const QString Id = pVar->GetIdent();
    TPropEditor *P = GridOf(Id);
    if (!P)
        return;
    const PImgBuffer B = ImgToolsViewBuff();
    const int32_t N = ImgToolsViewImage();
    // The current state of the three legend measures. Their setter takes all three at once, so a
    // change to one row must send the other two back unchanged. They stay false when there is no
    // buffer.
    bool Len = false, Area = false, Sum = false;
    if (B)
        ImgBuffGetPaintToolValues(B, Len, Area, Sum);
    // Shorthands that read the changed row. The argument is the fallback given to the editor, not
    // a limit on the value.
    const auto Bool = [&](bool Def) { return P->GetBoolean(Id, Def); };
    const auto Int = [&](int32_t Def) { return P->GetInteger(Id, Def); };
    const auto Colour = [&](uint32_t Def) { return uint32_t(P->GetColor(Id, TColor(Def))); };
    const auto Choice = [&](int32_t Def) { return P->GetCustomEnumInd(Id, Def); };

    if (ToolsIs(Id, "Scale.Visible")) {
        ImgWndSetScaleVisible(B, N, false, Bool(false));
    } else if (ToolsIs(Id, "Scale.Position")) {
        // Clamped before conversion, so a choice of -1 is treated as entry 0, Left-Top, and the
        // conversion never sees a negative index.
        ImgToolsSetScalePosition(B, ImgToolsScaleCodeOfChoice(std::max(Choice(0), 0)), true);
    } else if (ToolsIs(Id, "Scale.Width")) {
        ImgToolsSetScaleWidth(B, Int(1), true);
    } else if (ToolsIs(Id, "Scale.Orientation")) {
        ImgToolsSetScaleOrient(B, Choice(1), true);
    } else if (ToolsIs(Id, "Scale.Style")) {
        ImgToolsSetScaleStyle(B, Choice(1), true);
    } else if (ToolsIs(Id, "Scale.Thick")) {
        // Undoes the +1 from BuildScale: a row value of 1 is stored as 0, and 5 as 4.
        ImgToolsSetScaleThick(B, Int(1) - 1, true);
    } else if (ToolsIs(Id, "Scale.Height")) {
        ImgToolsSetScaleHeight(B, Int(2), true);
    } else if (ToolsIs(Id, "Scale.Color")) {
        ImgToolsSetScaleColor(B, Colour(0x808080), true);
    } else if (ToolsIs(Id, "Scale.Font.Color")) {
        ImgToolsSetScaleFontColor(B, Colour(0x808080), true);
    } else if (ToolsIs(Id, "Scale.Font.Size")) {
        ImgToolsSetScaleFontSize(B, Int(4), true);
    } else if (ToolsIs(Id, "Scale.Background.Color")) {
        ImgToolsSetScaleBkgColor(B, Colour(0x808080), true);
    } else if (ToolsIs(Id, "Scale.BarBkgVis")) {
        ImgToolsSetScaleBarBkgVis(B, Bool(true), true);
    } else if (ToolsIs(Id, "Scale.TxtBkgVis")) {
        ImgToolsSetScaleTxtBkgVis(B, Bool(true), true);
    } else if (ToolsIs(Id, "Overlay.Visible")) {
        // The image's present overlay type is read and handed back, so the change affects
        // visibility alone. Without an image there is no type to read, hence the test.
        if (N >= 0)
            ImgWndSetOverlay(B, N, false, Bool(false), ImgGetOverlayType(B, N));
    } else if (ToolsIs(Id, "Overlay.Color")) {
        ImgToolsSetOverlayColor(Colour(0x00FF00));
    } else if (ToolsIs(Id, "Overlay.Grid.Visible")) {
        ImgWndSetOverlayGrid(B, N, Bool(true));
    } else if (ToolsIs(Id, "View.Thick")) {
        ImgToolsSetThickLines(Bool(false), true);
    } else if (ToolsIs(Id, "View.Filling.OnOff")) {
        ImgToolsSetFilling(Bool(false), true);
    } else if (ToolsIs(Id, "View.Filling.Transparent")) {
        ImgToolsSetFillTransparency(Int(ImgToolsGetFillTransparency()), true);
    } else if (ToolsIs(Id, "View.BoundMode")) {
        ImgToolsSetToolsBound(Bool(false));
    } else if (ToolsIs(Id, "EmInfo.Show")) {
        ImgToolsSetEmInfoVisible(Bool(false));
        // The switch shows what the panel really did: its state is read back after the request, so
        // without a buffer the row returns to No.
        P->SetBoolean(Id, B && ImgBuffIsActive(B));
    } else if (Id.startsWith(QLatin1String("EmInfo.Show"))) {
        // The exact test for EmInfo.Show has to come before this prefix test. That name also
        // matches the prefix, but it is not in ToolsEmItems, so the panel switch would otherwise
        // do nothing.
        EmInfoItemChanged(Id, Bool(false));
    } else if (ToolsIs(Id, "EmInfo.Logo.Picture")) {
        // Only the Set button names a picture; typing cannot.
        if (!P->GetString(Id, EmInfoGetLogoName()).isEmpty()) {
            // Any text left in the cell is replaced by the stored logo name. Emptying the cell is
            // the one edit that counts, and it removes the logo in the branch below.
            P->SetString(Id, EmInfoGetLogoName());
        } else {
            EmInfoSetLogoName(QString());
            // The removed logo is replaced by a plain white picture, so EmInfoLogo still holds a
            // valid image.
            EmInfoLogo = QImage(256, 256, QImage::Format_RGB32);
            EmInfoLogo.fill(Qt::white);
            EmInfoPanelUpdate();
        }
    } else if (ToolsIs(Id, "EmInfo.Font.Name")) {
        EmInfoSetFontName(P->GetCustomEnum(Id, EmInfoGetFontName()));
        EmInfoPanelUpdate();
    } else if (ToolsIs(Id, "EmInfo.Font.Size")) {
        EmInfoSetFontSize(Int(EmInfoGetFontSize()));
        EmInfoPanelUpdate();
    } else if (ToolsIs(Id, "Legend.Show")) {
        ImgWndSetLegendVisible(B, Bool(false));
    } else if (ToolsIs(Id, "Legend.PrmNameVisible")) {
        ImgWndSetLegendPrmNames(B, Bool(true));
    } else if (ToolsIs(Id, "Legend.SizeVisible")) {
        // The new size switch goes with the stored area and sum flags. The next two branches do
        // the same for their own position, so the argument order matters.
        ImgWndSetLegendItems(B, Bool(false), Area, Sum);
    } else if (ToolsIs(Id, "Legend.AreaVisible")) {
        ImgWndSetLegendItems(B, Len, Bool(false), Sum);
    } else if (ToolsIs(Id, "Legend.SumVisible")) {
        ImgWndSetLegendItems(B, Len, Area, Bool(false));
    } else if (ToolsIs(Id, "Legend.Transparent")) {
        ImgToolsSetLabelTransparency(Int(2), true);
    } else if (ToolsIs(Id, "Legend.Unit.Visible")) {
        ImgWndSetLegendUnits(B, Bool(false));
    } else if (ToolsIs(Id, "Legend.Font.Color")) {
        ImgToolsSetToolLegendFontColor(Colour(0xFFFFFF), true);
    } else if (ToolsIs(Id, "Legend.Background.Color")) {
        ImgToolsSetToolLegendBkgColor(Colour(0x00FF00), true);
    } else if (ToolsIs(Id, "Legend.Font.Size")) {
        ImgToolsSetToolLegendFontSize(Int(4), true);
    } else if (ToolsIs(Id, "Legend.Font.Name")) {
        ImgToolsSetToolLegendFontName(P->GetCustomEnum(Id, QString()), true);
    } else if (Id.startsWith(QLatin1String("Legend.Font.Style."))) {
        // All four switches are read, not just the changed one, because the setter replaces the
        // whole style. If Bold is on and the user turns Italic on, the result is fsBold |
        // fsItalic.
        const uint8_t Style = (P->GetBoolean(ToolsKey("Legend.Font.Style.Bold"), false) ? fsBold : 0) |
                              (P->GetBoolean(ToolsKey("Legend.Font.Style.Italic"), false) ? fsItalic : 0) |
                              (P->GetBoolean(ToolsKey("Legend.Font.Style.Underline"), false) ? fsUnderline : 0) |
                              (P->GetBoolean(ToolsKey("Legend.Font.Style.StrikeOut"), false) ? fsStrikeOut : 0);
        ImgToolsSetToolLegendFontStyle(Style, true);
    } else if (ToolsIs(Id, "Magnifier.Width.Visible")) {
        ImgToolsSetMagnWidthVis(Bool(false));
    } else if (ToolsIs(Id, "Magnifier.Coord.Rect.Visible")) {
        ImgToolsSetMagnCoordRectVis(Bool(false));
    } else if (ToolsIs(Id, "Magnifier.Coord.Cursor.Visible")) {
        ImgToolsSetMagnCoordCursorVis(Bool(false));
    } else if (ToolsIs(Id, "Rulers.Visible")) {
        ImgToolsSetRulerVisible(B, Bool(false));
    } else if (ToolsIs(Id, "Rulers.Color")) {
        ImgToolsSetRulerColor(B, Colour(0x00FFFF));
    } else if (ToolsIs(Id, "Print.MarkActiveTool")) {
        ImgToolsSetMarkActTool(B, Bool(false));
    } else if (ToolsIs(Id, "Print.ToolMode")) {
        ImgToolsSetPrintToolMode(B, Choice(0));
    }
}

// The fallback for each row is the current setting, so a value the editor cannot supply leaves
// that setting as it was.
void TImgToolsForm::AfterImgStatusChange(const PVariable &pVar)
{
    const QString Id = pVar->GetIdent();
    TPropEditor &P = *FImageStatusProps;
    if (ToolsIs(Id, "ImgStatus.Magn"))
        ImgToolsSetStatusMagn(P.GetBoolean(Id, ImgStatusView.Magn));
    else if (ToolsIs(Id, "ImgStatus.HV"))
        ImgToolsSetStatusHV(P.GetBoolean(Id, ImgStatusView.HighVoltage));
    else if (ToolsIs(Id, "ImgStatus.EnergyLoss"))
        ImgToolsSetStatusEnergyLoss(P.GetBoolean(Id, ImgStatusView.EnergyLoss));
    else if (ToolsIs(Id, "ImgStatus.ToolInfo"))
        ImgToolsSetStatusToolInfo(P.GetBoolean(Id, ImgStatusView.ToolInfo));
}

// Finds the item by its identifier, applies the new value and then makes sure the panel is not
// left empty. An identifier missing from the table changes nothing.
void TImgToolsForm::EmInfoItemChanged(const QString &Ident, bool Value)
{
    for (const TToolsEmItem &E : ToolsEmItems) {
        if (!ToolsIs(Ident, E.Ident))
            continue;
        // The value is applied before the count is taken, so the count already includes this
        // change.
        E.Set(ImgToolsViewBuff(), 0, Value);
        // The panel keeps at least one text item.
        if (EmInfoCountShown() == 0) {
            // Puts back the item just switched off. If Date was the last one shown and the user
            // hides it, the count is 0, so Date is switched on again and its row is set to match.
            E.Set(ImgToolsViewBuff(), 0, true);
            FMicroscopeInfoProps->SetBoolean(Ident, true);
            ImgToolsPropsFill();
        }
        EmInfoPanelUpdate();
        return;
    }
}

// Sets the panel's height again for the active image and then reapplies the visibility it already
// has, so a hidden panel stays hidden. Callers store the changed setting first. Without a buffer
// there is no panel to update.
void TImgToolsForm::EmInfoPanelUpdate()
{
    const PImgBuffer B = ImgToolsViewBuff();
    if (!B)
        return;
    ImgWndSetEmInfoHeight(B, ImgBuffGetActive(B));
    ImgToolsSetEmInfoVisible(ImgBuffIsActive(B));
}

// The picture is loaded into the shared TmpImgBuff, rendered at its full size and then fitted for
// use as the logo. If the hook is missing or returns false, the present logo stays.
void TImgToolsForm::LogoPictureSetClick()
{
    if (!ImgToolsLogoOpenHook || !ImgToolsLogoOpenHook(&TmpImgBuff))
        return;
    TBitmap Work;
    int32_t Zoom = 0, W = 0, H = 0;
    ImgGetSize(&TmpImgBuff, 0, W, H);
    // The size is tested first, so an empty image is never rendered. An empty size and a failed
    // render both end in the branch that clears the logo's name and picture.
    if (W > 0 && H > 0 && ImgRenderToBitmap(&TmpImgBuff, 0, &Work, TRect{0, 0, W, H}, Zoom, false, false, 0, false)) {
        EmInfoLogo = ImgToolsLogoFit(Work.Image());
        const QString Path = TmpImgBuff.ImgArr[0].OprHdrImg.DiskFileName;
        // The logo is named after the file without its folder and last extension: logo.v2.tif
        // gives logo.v2. An image with no file path uses its own name.
        EmInfoSetLogoName(Path.isEmpty() ? ImgGetName(&TmpImgBuff, 0) : QFileInfo(Path).completeBaseName());
    } else {
        EmInfoSetLogoName(QString());
        EmInfoLogo = QImage();
    }
    // Runs after success and failure alike, since both have changed the logo. The refill then
    // brings the rows up to date.
    EmInfoPanelUpdate();
    ImgToolsPropsFill();
}

// ---------------------------------------------------------------------------

QWidget *ImgToolsCreateForm()
{
    if (!ImgToolsForm)
        ImgToolsForm = new TImgToolsForm();
    return ImgToolsForm;
}

void ImgToolsFormInit()
{
    // Registers only the means of creating the form. The form itself is built when the creator is
    // called.
    WndRegisterCreator([] { return ImgToolsCreateForm(); }, QString::fromLatin1(ImgToolsFormGUID));
}

void ImgToolsFormDone()
{
    // The form has no parent widget to delete it, so it is deleted here. If it was never created
    // or is already gone, the pointer is null and the delete does nothing.
    delete ImgToolsForm.data();
    ImgToolsForm = nullptr;
}

void ImgToolsShowForm()
{
    // Makes sure ImgToolsForm is set before it is used below. An existing form is kept.
    ImgToolsCreateForm();
    SvcBringUpForm(ImgToolsForm);
}
