/*
 * Runs the image information window: a property grid above a comment box, filled from an image of
 * a buffer or from the headers of a file read elsewhere. ImgInfoShow stores the buffer and index
 * in the form, and FillProps turns the headers into grid rows. Edits come back through
 * AfterValueChange, which applies them to the stored image and posts a change event. FShowsFile
 * tells the two sources apart. Reports are read back from the grid and the comment box, so they
 * hold what the window shows. The free functions reach the single form through ImgInfoForm.
 */
#include "gallery/ImgInfo_F.h"

#include "core/Events_H.h"
#include "core/Metric_H.h"
#include "core/Service_L.h"
#include "gallery/ImgBuffWnd_L.h"
#include "gallery/ImgInfo_U.h"
#include "gallery/SelectPrms_F.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgCopy_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "platform/Messages.h"
#include "print/Spreadsheet_L.h"
#include "print/TxtBuff_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/PropEditor.h"
#include "services/Service_L_Ctrl.h"
#include "tools/ImgTool_L.h"
#include "services/WndFunc_L.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>

// The one information form, null until it is first needed. As a QPointer it also turns null when
// the form is destroyed, so the tests against it stay valid.
QPointer<TImgInfoForm> ImgInfoForm;

// Copies the opening and closing of three grid groups into ImgInfoSettings, from which
// OnRestoreFromConfig sets them again. Other groups are ignored, so their state is not kept.
class TImgInfoGroupHook : public IOnGroupStateChange {
public:
    void OpenGroup(const QString &Ident) override { Set(Ident, true); }
    void CloseGroup(const QString &Ident) override { Set(Ident, false); }

private:
    static void Set(const QString &Ident, bool Open)
    {
        const auto Is = [&Ident](const char *S) { return Ident.compare(QLatin1String(S), Qt::CaseInsensitive) == 0; };
        if (Is(ImgInfoGeneral))
            ImgInfoSettings.GeneralExpanded = Open;
        else if (Is(ImgInfoSpecial))
            ImgInfoSettings.SpecialExpanded = Open;
        else if (Is(ImgInfoEftem))
            ImgInfoSettings.EftemExpanded = Open;
    }
};

namespace {

const char *const InfoSection = "ImgInfoForm";
QString InfoTr(const char *Text) { return LngTranslate(QString::fromLatin1(Text), QString::fromLatin1(InfoSection)); }

// Sends a command to the common event server instead of acting here; the form's button only names
// what is wanted.
void PostCommand(int32_t Cmd) { EvtPost(EvtFindServer(QString::fromLatin1(EvtNameCommonServer)), Cmd, 0, 0, 0, 0, 0, 0); }

// The form keeps a buffer and an index between events, while the number of images can change. This
// checks the index against the array's present size; a null buffer and a negative index fail too.
bool LiveImage(PImgBuffer B, int32_t I) { return B && I >= 0 && I < int32_t(B->ImgArr.size()); }

} // namespace

// A plain window, not a tool window: window managers keep tool windows above
// every other window of the program, the image windows' tool bars included.
TImgInfoForm::TImgInfoForm(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("ImgInfoForm"));
    setWindowTitle(QStringLiteral("Info Image"));
    resize(369, 489);
    // Comes to 369 by 326. The minimum width equals the starting width, so the window can be
    // widened but not narrowed below it.
    setMinimumSize(385 - 16, 365 - 39);
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    auto *Lay = new QVBoxLayout(this);
    Lay->setContentsMargins(0, 0, 0, 0);
    Lay->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(24, 24));
    // Makes an action owned by the form. Without a hint of its own, the action shows its text as
    // the tool tip.
    const auto Act = [this](const char *Name, QStyle::StandardPixmap Icon, const char *Text, const char *Hint = nullptr) {
        auto *A = new QAction(style()->standardIcon(Icon), QString::fromLatin1(Text), this);
        A->setObjectName(QLatin1String(Name));
        A->setToolTip(QString::fromLatin1(Hint ? Hint : Text));
        return A;
    };
    actCopyToClipbrd = Act("actCopyToClipbrd", QStyle::SP_FileDialogContentsView, "Copy to Clipboard");
    actSendToPrint = Act("actSendToPrint", QStyle::SP_FileDialogDetailedView, "Print");
    actSendToExcel = Act("actSendToExcel", QStyle::SP_FileDialogListView, "Send to Excel");
    actSendToWord = Act("actSendToWord", QStyle::SP_FileIcon, "Send to Word");
    actSendToWordPad = Act("actSendToWordPad", QStyle::SP_FileLinkIcon, "Send to Wordpad");
    actSendToTxtEditor = Act("actSendToTxtEditor", QStyle::SP_DialogSaveButton, "Send to Text Editor");
    actShowLegend = Act("actShowLegend", QStyle::SP_DialogNoButton, "Show Legend", "Show image legend");
    actShowColumnsSetings =
        Act("actShowColumnsSetings", QStyle::SP_FileDialogInfoView, "Legend options", "Image Legend options");
    // These two actions are put in neither the tool bar nor the menus. They share the toggle of
    // the menu entries below.
    actShowToolBar = Act("actShowToolBar", QStyle::SP_TitleBarShadeButton, "Show tool bar");
    actHideToolBar = Act("actHideToolBar", QStyle::SP_TitleBarUnshadeButton, "Hide tool bar");
    ToolBar1->addAction(actCopyToClipbrd);
    ToolBar1->addAction(actSendToPrint);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actSendToExcel);
    ToolBar1->addAction(actSendToWord);
    ToolBar1->addAction(actSendToWordPad);
    ToolBar1->addAction(actSendToTxtEditor);
    ToolBar1->addSeparator();
    ToolBar1->addAction(actShowLegend);
    ToolBar1->addAction(actShowColumnsSetings);
    // The legend's options are out of reach until actShowLegendExecute has made the legend
    // visible.
    actShowColumnsSetings->setEnabled(false);
    Lay->addWidget(ToolBar1);

    pnlImgInfo = new QWidget(this);
    pnlImgInfo->setObjectName(QStringLiteral("pnlImgInfo"));
    auto *ImgLay = new QVBoxLayout(pnlImgInfo);
    ImgLay->setContentsMargins(0, 0, 0, 0);
    Splitter = new QSplitter(Qt::Vertical, pnlImgInfo);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    Splitter->setHandleWidth(3);
    // With this and the minimum height of 50 on both panels, dragging the handle cannot make
    // either of them vanish.
    Splitter->setChildrenCollapsible(false);
    ImgLay->addWidget(Splitter);

    pnlInfo = new QWidget(Splitter);
    pnlInfo->setObjectName(QStringLiteral("pnlInfo"));
    pnlInfo->setMinimumHeight(50);
    auto *InfoLay = new QVBoxLayout(pnlInfo);
    InfoLay->setContentsMargins(5, 5, 5, 0);
    sgImgInfo = new QTableWidget(2, 3, pnlInfo);
    sgImgInfo->setObjectName(QStringLiteral("sgImgInfo"));
    InfoLay->addWidget(sgImgInfo);

    pnlComment = new QWidget(Splitter);
    pnlComment->setObjectName(QStringLiteral("pnlComment"));
    pnlComment->setMinimumHeight(50);
    auto *ComLay = new QVBoxLayout(pnlComment);
    ComLay->setContentsMargins(5, 2, 5, 5);
    auto *Head = new QHBoxLayout;
    lblComment = new QLabel(QStringLiteral("Comment"), pnlComment);
    lblComment->setObjectName(QStringLiteral("lblComment"));
    lblComment->installEventFilter(this);
    btnCommentApply = new QPushButton(QStringLiteral("Apply"), pnlComment);
    btnCommentApply->setObjectName(QStringLiteral("btnCommentApply"));
    btnCommentApply->setFixedWidth(91);
    Head->addWidget(lblComment);
    Head->addStretch(1);
    Head->addWidget(btnCommentApply);
    ComLay->addLayout(Head);
    reComment = new QTextEdit(pnlComment);
    reComment->setObjectName(QStringLiteral("reComment"));
    // The comment is plain text throughout: it is set and read as such, so formatting pasted from
    // elsewhere must not get in.
    reComment->setAcceptRichText(false);
    reComment->setContextMenuPolicy(Qt::CustomContextMenu);
    ComLay->addWidget(reComment);
    // Starting heights of 326 for the grid and 115 for the comment; QSplitter scales them to the
    // room it really has.
    Splitter->setSizes({489 * 2 / 3, 115});
    Lay->addWidget(pnlImgInfo, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->addAction(actCopyToClipbrd);
    PopupMenu1->addAction(actSendToPrint);
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(actSendToExcel);
    PopupMenu1->addAction(actSendToWord);
    PopupMenu1->addAction(actSendToWordPad);
    PopupMenu1->addAction(actSendToTxtEditor);
    PopupMenu1->addSeparator();
    Showtoolbar1 = PopupMenu1->addAction(QStringLiteral("Hide tool bar"));
    Showtoolbar1->setObjectName(QStringLiteral("Showtoolbar1"));
    Hideinfo1 = PopupMenu1->addAction(QStringLiteral("Hide info"));
    Hideinfo1->setObjectName(QStringLiteral("Hideinfo1"));
    pnlInfo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pnlInfo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &P) { PopupMenu1->popup(pnlInfo->mapToGlobal(P)); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    QAction *mniClear = PopupMenu2->addAction(QStringLiteral("Clear"));
    mniClear->setObjectName(QStringLiteral("mniClear"));
    QAction *mniCopy = PopupMenu2->addAction(QStringLiteral("Copy"));
    mniCopy->setObjectName(QStringLiteral("mniCopy"));
    QAction *mniPaste = PopupMenu2->addAction(QStringLiteral("Paste"));
    mniPaste->setObjectName(QStringLiteral("mniPaste"));
    PopupMenu2->addSeparator();
    ShowToolbar2 = PopupMenu2->addAction(QStringLiteral("Hide tool bar"));
    ShowToolbar2->setObjectName(QStringLiteral("ShowToolbar2"));
    Hideinfo2 = PopupMenu2->addAction(QStringLiteral("Hide info"));
    Hideinfo2->setObjectName(QStringLiteral("Hideinfo2"));
    connect(reComment, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &P) { PopupMenu2->popup(reComment->mapToGlobal(P)); });
    connect(mniClear, &QAction::triggered, reComment, &QTextEdit::clear);
    connect(mniPaste, &QAction::triggered, reComment, &QTextEdit::paste);
    // Clear and Paste act on the comment box directly, but Copy goes round through the event
    // server as a command.
    connect(mniCopy, &QAction::triggered, this, [] { PostCommand(EvtCmdInfoCommentCopy); });

    connect(actCopyToClipbrd, &QAction::triggered, this, [] { PostCommand(EvtCmdInfoCopy); });
    connect(actSendToPrint, &QAction::triggered, this, [] { PostCommand(EvtCmdInfoPrint); });
    connect(actSendToExcel, &QAction::triggered, this, [] { PostCommand(EvtCmdInfoSpreadsheet); });
    connect(actSendToWord, &QAction::triggered, this, [] { PostCommand(EvtCmdInfoWordProcessor); });
    connect(actSendToWordPad, &QAction::triggered, this, [] { PostCommand(EvtCmdInfoWordPad); });
    // Unlike the other send actions this one calls its procedure directly, without a posted
    // command.
    connect(actSendToTxtEditor, &QAction::triggered, this, [] { ImgInfoSendToTextEditor(); });
    connect(actShowLegend, &QAction::triggered, this, [this] { actShowLegendExecute(); });
    connect(actShowColumnsSetings, &QAction::triggered, this, [this] { actShowColumnsSetingsExecute(); });
    // All four run the same toggle, so it does not matter which of them was triggered: the outcome
    // depends on FShowToolBar alone.
    for (QAction *A : {actShowToolBar, actHideToolBar, Showtoolbar1, ShowToolbar2})
        connect(A, &QAction::triggered, this, [this] { Showtoolbar1Click(); });
    for (QAction *A : {Hideinfo1, Hideinfo2})
        connect(A, &QAction::triggered, this, [this] { Hideinfo1Click(); });
    connect(btnCommentApply, &QPushButton::clicked, this, [this] { btnCommentApplyClick(); });
    // Records the height as the user drags the handle. QSplitter does not send this signal for
    // setSizes, so heights set by the program are picked up later by OnStoreToConfig.
    connect(Splitter, &QSplitter::splitterMoved, this, [this] {
        reComment->update();
        ImgInfoSettings.CommentHeight = pnlComment->height();
    });

    // The grid.
    FImgInfoPropEditor = std::make_unique<TPropEditor>(sgImgInfo);
    FImgInfoPropEditor->SetCaptions(InfoTr("<$Name$>"), InfoTr("<$Value$>"), InfoTr("<$Units$>"));
    // The hook captures the form, and it passes on the identifier of the changed row, not the
    // value; AfterValueChange reads that from the grid.
    FValueHook = std::make_shared<TIdentValueChange>([this](const QString &Ident) { AfterValueChange(Ident); });
    FGroupHook = std::make_shared<TImgInfoGroupHook>();
    FImgInfoPropEditor->InitChangeValueEvents(FValueHook);
    FImgInfoPropEditor->InitGroupStateChange(FGroupHook);
    FImgInfoPropEditor->SetShowCaptions(false);
    FImgInfoPropEditor->SetColorsReadOnlyField(0xF0FBFF, clWindowText, clWindow, clWindowText, clWindow, clWindowText);
    FImgInfoPropEditor->SetColorsSingleField(0xF0FBFF, clWindowText, clWindow, clWindowText, clWindow, clWindowText);
    FImgInfoPropEditor->SetColorsGroup(0xF0FBFF, clWindowText, 0xF0FBFF, clWindowText);
    // The rows must exist before the column and group settings that follow can apply to them.
    AddItemsToPropEditor(FImgInfoPropEditor.get());
    FImgInfoPropEditor->HideUnitField();
    FImgInfoPropEditor->CloseAllGroup();
    FImgInfoPropEditor->SetNameColumnWidth(-1);

    actSendToExcel->setEnabled(ExcelIsInstalled());
    // With no hook set, Word counts as installed and the action stays enabled.
    actSendToWord->setEnabled(!TxtBuffWordInstalledHook || TxtBuffWordInstalledHook());
    qApp->installEventFilter(this);
    // The form is registered under the same identifier that ImgInfoInit gives to its creator, and
    // this comes before the restore.
    WndRegisterForm(this, QString::fromLatin1(ImgInfoFormGUID));
    WndRestoreForm(this);
    // Translation comes last, when the controls and menus already exist with their source texts.
    LngTranslateControl(this);
}

TImgInfoForm::~TImgInfoForm()
{
    // The application object may already be gone when the form is destroyed, and qApp is then
    // null.
    if (qApp)
        qApp->removeEventFilter(this);
}

// Creates the grid's rows from the table of row definitions, with empty or zero values; FillProps
// supplies the real ones later through the same identifiers. A row whose group is unknown gets an
// empty group caption.
void TImgInfoForm::AddItemsToPropEditor(TPropEditor *P)
{
    QString GroupName;
    const auto GroupCaption = [](const QString &Ident) {
        for (const TImgInfoGroupDef &G : ImgInfoGroupDefs())
            if (Ident == QLatin1String(G.Ident))
                return G.Translated ? InfoTr(G.Caption) : QString::fromLatin1(G.Caption);
        return QString();
    };
    for (const TImgInfoRowDef &R : ImgInfoRowDefs()) {
        const QString Id = QString::fromLatin1(R.Ident);
        const QString G = QString::fromLatin1(R.Group);
        const QString Gn = G.isEmpty() ? QString() : GroupCaption(G);
        // A caption that starts with '<' is a translation key such as "<$Name$>"; any other is
        // shown as it is written.
        const QString Cap = R.Caption[0] == '<' ? InfoTr(R.Caption) : QString::fromLatin1(R.Caption);
        switch (R.Kind) {
        case ikInteger:
            P->AddInteger(Id, Cap, 0, G, Gn);
            break;
        case ikDouble:
            P->AddDouble(Id, Cap, 0, 7, DigitsPrecision, G, Gn);
            break;
        case ikBoolList:
            P->AddBoolean(Id, Cap, InfoTr("<$Yes$>"), InfoTr("<$No$>"), false, G, Gn);
            break;
        case ikBoolCheck:
            P->AddBooleanCheck(Id, Cap, InfoTr("<$Yes$>"), InfoTr("<$No$>"), false, G, Gn);
            break;
        case ikTextButton:
            P->AddString(Id, Cap, QString(), G, Gn);
            // The button belongs to the row, so its later showing, hiding and enabling go through
            // the row's identifier.
            P->AddButtonToProperty(Id, InfoTr("<$Reset$>"), [this](QObject *) { ResetShiftClick(); }, 91);
            break;
        case ikText:
            P->AddString(Id, Cap, QString(), G, Gn);
            break;
        }
        // This is the starting state from the definition. ApplyEditable and ApplyServiceView later
        // replace it for the rows that follow a rule.
        P->SetReadOnlyMode(Id, R.ReadOnly);
    }
    // The computer rows are numbered from 1. They, the microscope text and three groups start
    // hidden; a later fill can show them, since it carries visibility together with the values.
    for (int32_t i = 1; i <= ImgInfoComputerRows; ++i)
        P->SetHideMode(QStringLiteral("ImgInfo.ComputerInfo.%1").arg(i), true);
    P->SetHideMode(QStringLiteral("ImgInfo.Special.Microscope.Info"), true);
    P->SetHideGroupMode(QStringLiteral("ImgInfo.ComputerInfo"), true);
    P->SetHideGroupMode(QStringLiteral("ImgInfo.ImageShift"), true);
    P->SetHideGroupMode(QStringLiteral("ImgInfo.Goniometer"), true);
    ApplyServiceView();
}

// Applies the three parts of a row independently, and each may be absent: an invalid Value keeps
// the present value, an empty Caption keeps the name, and a negative Shown keeps the visibility.
// Shown 0 hides the row and a positive number shows it.
void TImgInfoForm::SetRow(const TImgInfoValue &V)
{
    TPropEditor *P = FImgInfoPropEditor.get();
    if (V.Value.isValid()) {
        switch (V.Value.typeId()) {
        case QMetaType::Bool:
            P->SetBoolean(V.Ident, V.Value.toBool());
            break;
        case QMetaType::Int:
            P->SetInteger(V.Ident, V.Value.toInt());
            break;
        case QMetaType::Double:
            P->SetDouble(V.Ident, V.Value.toDouble());
            break;
        // Types without a case above go in as text, a float included, because QVariant tells it
        // from a double.
        default:
            P->SetString(V.Ident, V.Value.toString());
            break;
        }
    }
    if (!V.Caption.isEmpty())
        P->ChangeFieldName(V.Ident, V.Caption);
    if (V.Shown >= 0)
        P->SetHideMode(V.Ident, V.Shown == 0);
}

// Shared by images and files. The headers come in as arguments, while Metric says whether they
// belong to the image stored in the form.
void TImgInfoForm::FillProps(const QString &FileName, const TDataHdrImg &D, const TFileHdrImg &F, bool Metric)
{
    if (!FImgInfoPropEditor)
        return;
    TImgInfoFillOptions O;
    O.ShowHiddenInfo = FShowHiddenInfo;
    O.ShowComputerInfo = FShowComputerInfo;
    O.Clock12 = ImgInfoLocaleClock12();
    O.Digits = DigitsPrecision;
    O.Section = QString::fromLatin1(InfoSection);
    // Metric units and conversions need a live image. For a file, Metric is false and these
    // options stay unset, as the stored buffer and index may still name the image shown before.
    if (Metric && LiveImage(ActImgBuff, nActImg)) {
        PImgBuffer B = ActImgBuff;
        const int32_t I = nActImg;
        O.MetricUnit = ImgLengthUnit(B, I);
        // The buffer and index are captured as values of their own; the conversions are used
        // within this call.
        O.MetricX = [B, I](double X) { return ImgPixelToMetricX(B, I, X, -1); };
        O.MetricY = [B, I](double Y) { return ImgPixelToMetricY(B, I, int32_t(Y), -1); };
    }
    const TImgInfoFill Fill = ImgInfoFillValues(FileName, D, F, O);
    // Rows and groups change inside one begin and end pair, which must stay balanced: a return
    // added between them would leave the grid in its updating state.
    FImgInfoPropEditor->BeginUpdatePropEditor();
    for (const TImgInfoValue &V : Fill.Rows)
        SetRow(V);
    for (const TImgInfoGroupState &G : Fill.Groups)
        FImgInfoPropEditor->SetHideGroupMode(G.Ident, !G.Shown);
    FImgInfoPropEditor->SetButtonEnabled(QStringLiteral("ImgInfo.Special.Shift"), Fill.ShiftResetEnabled);
    FImgInfoPropEditor->EndUpdatePropEditor();
    // Replaces the whole comment box, so typed text that has not been applied is lost on each
    // fill.
    reComment->setPlainText(Fill.Comment);
}

// Brings the form into line with ImgInfoEditable. Rows under a rule get their state from
// ImgInfoRowReadOnly, which also takes the service view into account; rows without one keep what
// their definition gave them.
void TImgInfoForm::ApplyEditable()
{
    if (!FImgInfoPropEditor)
        return;
    for (const TImgInfoRowDef &R : ImgInfoRowDefs())
        if (ImgInfoRowRuled(QString::fromLatin1(R.Ident)))
            FImgInfoPropEditor->SetReadOnlyMode(QString::fromLatin1(R.Ident),
                                                ImgInfoRowReadOnly(QString::fromLatin1(R.Ident), ImgInfoEditable,
                                                                   ProgServiceView));
    reComment->setReadOnly(!ImgInfoEditable);
    // Without the button a comment cannot be stored, which goes with the read-only box.
    btnCommentApply->setVisible(ImgInfoEditable);
    ApplyServiceView();
}

// Applies what depends on ProgServiceView: the state of five rows, the visibility of the
// encryption row and the reset button of the shift. It runs when the rows are created, after a
// change of editability and on a broadcast message, so it must give the same result when repeated.
void TImgInfoForm::ApplyServiceView()
{
    if (!FImgInfoPropEditor)
        return;
    for (const char *Id : {"ImgInfo.General.Magnification", "ImgInfo.General.CameraLength",
                           "ImgInfo.General.HighVoltage", "ImgInfo.Special.EnergyLoss", "ImgInfo.Special.SpcMagn"})
        FImgInfoPropEditor->SetReadOnlyMode(QString::fromLatin1(Id),
                                            ImgInfoRowReadOnly(QString::fromLatin1(Id), ImgInfoEditable, ProgServiceView));
    FImgInfoPropEditor->SetHideMode(QStringLiteral("ImgInfo.Special.Encrypted"), !ProgServiceView);
    if (ProgServiceView)
        FImgInfoPropEditor->ShowButton(QStringLiteral("ImgInfo.Special.Shift"));
    else
        FImgInfoPropEditor->HideButton(QStringLiteral("ImgInfo.Special.Shift"));
}

void TImgInfoForm::OnStoreToConfig() { ImgInfoSettings.CommentHeight = pnlComment->height(); }

// Brings back the height of the comment box and the open groups from ImgInfoSettings.
void TImgInfoForm::OnRestoreFromConfig()
{
    // The value -100000 means that no height has been stored; the splitter then keeps its present
    // sizes.
    if (ImgInfoSettings.CommentHeight != -100000) {
        // Before the first layout the splitter may have no height yet, and the panel around it is
        // measured instead.
        const int32_t Total = Splitter->height() > 0 ? Splitter->height() : pnlImgInfo->height();
        // The handle takes its share of the splitter too.
        const int32_t Room = Total - Splitter->handleWidth();
        // With a total of 400 and a handle of 3 the room is 397, so a stored comment height of 115
        // leaves 282 for the grid. A stored 380 would leave 17, which is raised to 50; QSplitter
        // then fits the pair into the real height.
        Splitter->setSizes({std::max(50, Room - ImgInfoSettings.CommentHeight), ImgInfoSettings.CommentHeight});
    }
    const auto Group = [this](const char *Ident, bool Open) {
        if (Open)
            FImgInfoPropEditor->OpenGroup(QString::fromLatin1(Ident));
        else
            FImgInfoPropEditor->CloseGroup(QString::fromLatin1(Ident));
    };
    Group(ImgInfoGeneral, ImgInfoSettings.GeneralExpanded);
    Group(ImgInfoSpecial, ImgInfoSettings.SpecialExpanded);
    Group(ImgInfoEftem, ImgInfoSettings.EftemExpanded);
}

bool TImgInfoForm::GroupOpen(const char *Ident) const
{
    return FImgInfoPropEditor && FImgInfoPropEditor->IsGroupOpened(QString::fromLatin1(Ident));
}

// Called by the value hook with the identifier of the row that changed. The matching branch reads
// the new value from the grid and applies it to the stored image or buffer, or puts the old value
// back. A row without a branch changes nothing in the image.
void TImgInfoForm::AfterValueChange(const QString &Ident)
{
    PImgBuffer B = ActImgBuff;
    const int32_t I = nActImg;
    TPropEditor *P = FImgInfoPropEditor.get();
    const auto Is = [&Ident](const char *S) { return Ident.compare(QLatin1String(S), Qt::CaseInsensitive) == 0; };
    if (Is("ImgInfo.Path")) {
        // Any edit of the folder is undone: the image is renamed only by its name.
        const QString Full = LiveImage(B, I) ? ImgGetFilePathName(B, I) : QString();
        // Keeps the slash: "/data/a/img.tif" gives "/data/a/". Without any slash lastIndexOf is
        // -1, and the folder comes out empty.
        const QString Folder = Full.left(Full.lastIndexOf(QLatin1Char('/')) + 1);
        // The comparison comes first, so a second call after the folder was put back finds nothing
        // to do.
        if (LiveImage(B, I) && P->GetString(Ident, QString()) != Folder)
            P->SetString(Ident, Folder);
    } else if (Is("ImgInfo.General.Magnification")) {
        // Magnification and camera length are read as text and applied with the buffer alone,
        // without the image's index.
        ImgInfoApplyMagnification(B, P->GetString(Ident, QString()));
    } else if (Is("ImgInfo.General.CameraLength")) {
        ImgInfoApplyCameraLength(B, P->GetString(Ident, QString()));
    } else if (Is("ImgInfo.General.HighVoltage")) {
        ImgInfoApplyHighVoltage(B, I, P->GetDouble(Ident, 0));
    } else if (Is("ImgInfo.Special.EnergyLoss")) {
        if (LiveImage(B, I))
            ImgSetEnergy(B, I, float(P->GetDouble(Ident, 0)));
    } else if (Is("ImgInfo.Special.SpcMagn")) {
        if (LiveImage(B, I))
            ImgSetSpcMagn(B, I, float(P->GetInteger(Ident, 0)));
    } else if (Is("ImgInfo.Name")) {
        const QString Text = P->GetString(Ident, QString());
        // An unchanged name is passed over, which also ends the matter if putting the old name
        // back raises another change.
        if (LiveImage(B, I) && Text != ImgGetName(B, I)) {
            if (!ImgInfoApplyName(B, I, Text)) {
                // A name with a folder is refused like a folder edit.
                P->SetString(Ident, ImgGetName(B, I));
            } else {
                // Refreshes the title and rows without bringing the form up. It shows the buffer's
                // active image, which need not be the one stored in the form until then.
                ImgInfoShow(B, false);
                ImgWndPostRedrawOverlay(B, I);
            }
        }
    } else if (Is("ImgInfo.Author")) {
        ImgInfoApplyAuthor(B, I, P->GetString(Ident, QString()));
    } else if (Is("ImgInfo.Specimen")) {
        ImgInfoApplySpecimen(B, I, P->GetString(Ident, QString()));
    } else if (Is("ImgInfo.Special.Encrypted")) {
        if (LiveImage(B, I))
            ImgSetEncryptMode(B, I, P->GetBoolean(Ident, false) ? 2 : 0);
    }
    // Reached from every branch, so the event is posted even after a refused edit or for a row
    // without a branch.
    if (LiveImage(B, I))
        EvtPostBuf(B, EvtBufImgValuesChanged, I);
}

// The comment is stored here and not while typing, unlike the grid's rows, which apply on each
// change.
void TImgInfoForm::btnCommentApplyClick()
{
    if (!LiveImage(ActImgBuff, nActImg))
        return;
    ImgInfoApplyComment(ActImgBuff, nActImg, reComment->toPlainText());
    ImgWndPostUpdate(ActImgBuff, nActImg);
}

// Undoes the drift shift stored for the image, then posts both the data change and the cleared
// event, so listeners to either one learn of it.
void TImgInfoForm::ResetShiftClick()
{
    if (!LiveImage(ActImgBuff, nActImg))
        return;
    ImgUndoDriftShift(ActImgBuff, nActImg);
    EvtPostBuf(ActImgBuff, EvtBufImgDataChanged, nActImg);
    EvtPostBuf(ActImgBuff, EvtBufImgCleared, nActImg);
}

// The menu text names what the next click will do, so it is chosen after the flag has been
// flipped. Both menus carry the entry and must change together.
void TImgInfoForm::Showtoolbar1Click()
{
    FShowToolBar = !FShowToolBar;
    const QString T = FShowToolBar ? InfoTr("<$Hide tool bar$>") : InfoTr("<$Show tool bar$>");
    Showtoolbar1->setText(T);
    ShowToolbar2->setText(T);
    ToolBar1->setVisible(FShowToolBar);
}

void TImgInfoForm::Hideinfo1Click()
{
    FShowInfoPnl = !FShowInfoPnl;
    const QString T = FShowInfoPnl ? InfoTr("<$Hide info$>") : InfoTr("<$Show info$>");
    Hideinfo1->setText(T);
    Hideinfo2->setText(T);
    // The comment's height is remembered before the grid's panel goes, because afterwards the
    // comment takes the whole splitter and its old share can no longer be read.
    if (!FShowInfoPnl)
        FHeightComment = pnlComment->height();
    pnlInfo->setVisible(FShowInfoPnl);
    // Gives the comment its old height back: with a splitter of 400 and a remembered 115 the grid
    // gets 285, and never less than 50.
    if (FShowInfoPnl)
        Splitter->setSizes({std::max(50, Splitter->height() - FHeightComment), FHeightComment});
}

void TImgInfoForm::CommentLabelPress(Qt::MouseButton Button, Qt::KeyboardModifiers Mods, bool IKeyDown)
{
    if (Button == Qt::LeftButton && (Mods & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) ==
                                        (Qt::ControlModifier | Qt::AltModifier)) {
        const bool OldComputer = FShowComputerInfo;
        FShowHiddenInfo = !FShowHiddenInfo;
        if (IKeyDown)
            FShowComputerInfo = ProgServiceView && FShowHiddenInfo && !OldComputer;
    }
    // Posted whether or not a flag changed.
    if (ActImgBuff)
        EvtPostBuf(ActImgBuff, EvtBufImgCleared, nActImg);
}

// Flips the legend for the whole buffer. The icon and the options action follow the new state.
void TImgInfoForm::actShowLegendExecute()
{
    if (!ActImgBuff)
        return;
    const bool Now = !ImgBuffGetImgLegendVis(ActImgBuff);
    ImgBuffSetImgLegendVis(ActImgBuff, Now);
    actShowLegend->setIcon(style()->standardIcon(Now ? QStyle::SP_DialogYesButton : QStyle::SP_DialogNoButton));
    actShowColumnsSetings->setEnabled(Now);
}

namespace {

// The legend's values by mask bit; bit 10 has no row.
const char *const LegendRows[17] = {"<$Name$>",       "<$Exposure$>",  "<$Size$>",       "<$Magnification$>",
                                    "<$High voltage$>", "<$Microscope$>", "<$Energy loss$>", "<$Spc magn$>",
                                    "<$Sensor bits$>", "<$Shift$>",     nullptr,           "<$Binning$>",
                                    "<$Camera$>",     "<$Firmware$>",  "<$Software$>",   "<$Author$>",
                                    "<$Comment$>"};
// The place in the list is the bit in the font style: bold is bit 0 and strikeout bit 3.
const char *const StyleRows[4] = {"<$Bold$>", "<$Italic$>", "<$Underline$>", "<$StrikeOut$>"};
QString Lt(const char *T) { return LngTranslate(QString::fromLatin1(T)); }

// Builds the options dialog once and keeps it for later calls, so its values must be set anew
// before each use. Rows are found by translated caption and group; the group is needed because
// Name and Size occur under both Parameters and Font.
TSelectPrmsForm *LegendDialog()
{
    if (SelectPrmsForm)
        return SelectPrmsForm;
    auto *D = new TSelectPrmsForm;
    SelectPrmsForm = D;
    D->setWindowTitle(InfoTr("<$Image Legend Options$>"));
    const QString Prm = Lt("<$Parameters$>"), Fnt = Lt("<$Font$>");
    // The null entry keeps the later bits in their places and gets no row.
    for (const char *R : LegendRows)
        if (R)
            D->AddBooleanCheck(Lt(R), Lt("<$Show$>"), Lt("<$Don't Show$>"), true, Prm);
    QStringList Fonts;
    SvcListFonts(Fonts);
    D->AddCustomEnum(Lt("<$Name$>"), 0, Fonts, Fnt);
    // The limits 4 and 48 are repeated where the dialog is filled; the two places must agree.
    D->AddIntegerMinMax(Lt("<$Size$>"), 10, 4, 48, false, Fnt);
    D->AddColor(Lt("<$Color$>"), 0xFFFFFF, Fnt);
    D->AddColor(Lt("<$Background Color$>"), 0x1FFFFFFF, Fnt);
    for (const char *R : StyleRows)
        D->AddBooleanCheck(Lt(R), Lt("<$Yes$>"), Lt("<$No$>"), false, Fnt);
    D->OpenAllGroups();
    return D;
}

} // namespace

// Loads the legend's settings into the dialog, runs it and writes them back if it was accepted.
// Cancelling, or an image without a legend tool, changes nothing.
void TImgInfoForm::actShowColumnsSetingsExecute()
{
    PImgBuffer B = ActImgBuff;
    if (!LiveImage(B, nActImg))
        return;
    TSelectPrmsForm *D = LegendDialog();
    int32_t Tool = -1;
    if (!ImgToolFindActive(B, nActImg, ttLegend, -1, Tool))
        return;
    // The tool's present flags are both the source of the check boxes and the base of the result,
    // so bit 10 and bits above 16, which have no row, pass through unchanged.
    int32_t Flags = ImgToolGetFlags(B, nActImg, Tool);
    const QString Prm = Lt("<$Parameters$>"), Fnt = Lt("<$Font$>");
    for (int32_t Bit = 0; Bit < 17; ++Bit)
        if (LegendRows[Bit])
            D->SetBooleanCheck(Lt(LegendRows[Bit]), (Flags >> Bit) & 1, Prm);
    D->SetCustomEnum(Lt("<$Name$>"), ImgBuffGetImgLegendFontName(B), Fnt);
    D->SetIntegerMinMax(Lt("<$Size$>"), ImgBuffGetImgLegendFontSize(B), 4, 48, Fnt);
    D->SetColor(Lt("<$Color$>"), ImgBuffGetImgLegendFontColor(B), Fnt);
    D->SetColor(Lt("<$Background Color$>"), ImgBuffGetImgLegendBkgColor(B), Fnt);
    const uint8_t Style = ImgBuffGetImgLegendFontStyle(B);
    for (int32_t k = 0; k < 4; ++k)
        D->SetBooleanCheck(Lt(StyleRows[k]), (Style >> k) & 1, Fnt);
    if (D->exec() != QDialog::Accepted)
        return;
    for (int32_t Bit = 0; Bit < 17; ++Bit) {
        if (!LegendRows[Bit])
            continue;
        // Each row sets or clears its own bit: with flags 7, unticking Size, which is bit 2,
        // leaves 3.
        if (D->GetBooleanCheck(Lt(LegendRows[Bit]), true, Prm))
            Flags |= 1 << Bit;
        else
            Flags &= ~(1 << Bit);
    }
    // The mask goes to the buffer and to the active image's legend tool, which keep separate
    // copies.
    ImgBuffSetImgLegendPrmsMask(B, Flags);
    ImgToolSetFlags(B, nActImg, Tool, Flags);
    // The present setting is passed as the fallback for each value read from the dialog.
    ImgBuffSetImgLegendFontName(B, D->GetCustomEnum(Lt("<$Name$>"), ImgBuffGetImgLegendFontName(B), Fnt));
    ImgBuffSetImgLegendFontSize(B, D->GetInteger(Lt("<$Size$>"), ImgBuffGetImgLegendFontSize(B), Fnt));
    ImgBuffSetImgLegendFontColor(B, D->GetColor(Lt("<$Color$>"), ImgBuffGetImgLegendFontColor(B), Fnt));
    ImgBuffSetImgLegendBkgColor(B, D->GetColor(Lt("<$Background Color$>"), ImgBuffGetImgLegendBkgColor(B), Fnt));
    // The style is built from zero, unlike the flags: bold and underline give 1 + 4 = 5, and bits
    // above the fourth are dropped.
    uint8_t NewStyle = 0;
    for (int32_t k = 0; k < 4; ++k)
        if (D->GetBooleanCheck(Lt(StyleRows[k]), false, Fnt))
            NewStyle |= uint8_t(1 << k);
    ImgBuffSetImgLegendFontStyle(B, NewStyle);
    ImgWndPostUpdate(B, nActImg);
}

// A broadcast with the parameter 10 applies the service view again. Broadcasts with other
// parameters are also taken as handled and do not reach QWidget.
bool TImgInfoForm::event(QEvent *Event)
{
    if (PlatIsMessage(Event, MainMsgBroadcast)) {
        if (static_cast<TWndMessageEvent *>(Event)->WParam() == 10)
            ApplyServiceView();
        return true;
    }
    return QWidget::event(Event);
}

bool TImgInfoForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress || Event->type() == QEvent::KeyRelease) {
        const auto *K = static_cast<QKeyEvent *>(Event);
        if (K->key() == Qt::Key_I && !K->isAutoRepeat())
            FIKeyDown = Event->type() == QEvent::KeyPress;
    } else if (Watched == lblComment && Event->type() == QEvent::MouseButtonPress) {
        const auto *M = static_cast<QMouseEvent *>(Event);
        CommentLabelPress(M->button(), M->modifiers(), FIKeyDown);
    }
    return QWidget::eventFilter(Watched, Event);
}

// Makes the form on first use and returns the same one afterwards. It has no parent, so
// ImgInfoDone must delete it.
TImgInfoForm *ImgInfoCreateForm()
{
    if (!ImgInfoForm)
        ImgInfoForm = new TImgInfoForm;
    return ImgInfoForm;
}

// ---- the procedures ------------------------------------------------------------------------------

void ImgInfoShow(PImgBuffer Buffer, bool Show)
{
    // Without Show the call is a mere refresh: it neither creates the form nor works on a hidden
    // one.
    if (!ImgInfoForm && !Show)
        return;
    TImgInfoForm *F = ImgInfoCreateForm();
    if (!Show && !F->isVisible())
        return;
    if (!Buffer)
        return;
    const int32_t A = ImgBuffGetActive(Buffer);
    if (!LiveImage(Buffer, A))
        return;
    // The form's state is set before the fill, because FillProps takes the metric conversions from
    // the stored buffer and index.
    F->ActImgBuff = Buffer;
    F->nActImg = A;
    F->FShowsFile = false;
    const tImg &Img = Buffer->ImgArr[size_t(A)];
    const QString Name = ImgGetName(Buffer, A);
    QString Path = Img.OprHdrImg.FilePath;
    // The folder "/data" becomes "/data/", so that the name can be appended directly; an empty
    // folder stays empty and leaves the bare name.
    if (!Path.isEmpty() && !Path.endsWith(QLatin1Char('/')))
        Path += QLatin1Char('/');
    F->setWindowTitle(InfoTr("<$Info$>") + QStringLiteral(": ") + Buffer->NameBuff + QStringLiteral(" [") +
                      QString::number(A + 1) + QStringLiteral("] - ") + Name);
    // ActImgBuff here is the program's active buffer, not the form's member of the same name. The
    // rows can be edited if the shown buffer has the active buffer's name, upper and lower case
    // being equal.
    ImgInfoSetEditable(ActImgBuff && Buffer->NameBuff.compare(ActImgBuff->NameBuff, Qt::CaseInsensitive) == 0);
    if (Show) {
        SvcBringUpForm(F);
    }
    if (F->isVisible())
        F->FillProps(Path + Name, Img.DataHdrImg, Img.FileHdrImg, true);
}

bool ImgInfoIsVisible() { return ImgInfoForm && ImgInfoForm->isVisible(); }

namespace {
// Rows of a file another window read: the caption names that file, as its
// Name row does, not the image the window showed before.
void CaptionTheFile()
{
    // Does nothing while the form shows an image of a buffer, whose title ImgInfoShow has already
    // set.
    TImgInfoForm *F = ImgInfoForm;
    if (F && F->FShowsFile && F->FImgInfoPropEditor)
        F->setWindowTitle(InfoTr("<$Info$>") + QStringLiteral(": ") +
                          F->FImgInfoPropEditor->GetString(QStringLiteral("ImgInfo.Name"), QString()));
}
} // namespace

// While a file is shown the form still stores the last image, so the flag must be tested before
// the buffer and index mean anything.
bool ImgInfoShowsImage(PImgBuffer Buffer, int32_t Index)
{
    return ImgInfoIsVisible() && !ImgInfoForm->FShowsFile && ImgInfoForm->ActImgBuff == Buffer &&
           ImgInfoForm->nActImg == Index;
}

void ImgInfoFillProps(const QString &FileName, const TDataHdrImg &DataHdr, const TFileHdrImg &FileHdr)
{
    if (!ImgInfoIsVisible())
        return;
    // The flag goes first and the caption last: CaptionTheFile tests the flag and reads the name
    // row that the fill has just written.
    ImgInfoForm->FShowsFile = true;
    ImgInfoForm->FillProps(FileName, DataHdr, FileHdr, false);
    CaptionTheFile();
}

// The flag is global and is kept even without a form; an existing form follows at once.
void ImgInfoSetEditable(bool Editable)
{
    ImgInfoEditable = Editable;
    if (ImgInfoForm)
        ImgInfoForm->ApplyEditable();
}

// Changes the grid's text, not the image itself. The title is renewed afterwards because for a
// file it is read from this row.
void ImgInfoSetName(const QString &Value)
{
    if (ImgInfoForm && ImgInfoForm->FImgInfoPropEditor)
        ImgInfoForm->FImgInfoPropEditor->SetString(QStringLiteral("ImgInfo.Name"), Value);
    CaptionTheFile();
}

void ImgInfoSetPath(const QString &Value)
{
    if (ImgInfoForm && ImgInfoForm->FImgInfoPropEditor)
        ImgInfoForm->FImgInfoPropEditor->SetString(QStringLiteral("ImgInfo.Path"), Value);
}

void ImgInfoRestoreFromConfig()
{
    if (ImgInfoForm)
        ImgInfoForm->OnRestoreFromConfig();
}

void ImgInfoStoreToConfig()
{
    if (ImgInfoForm)
        ImgInfoForm->OnStoreToConfig();
}

// Takes the report from the grid's own text and the comment box, so it works for a file as well as
// an image. The open state of the General and Special groups is passed along. False means that
// there is no form or that no report could be made.
bool ImgInfoBuildReport(TStrGridTable &Table)
{
    if (!ImgInfoForm || !ImgInfoForm->FImgInfoPropEditor)
        return false;
    TImgInfoReportTexts X;
    X.Comment = InfoTr("<$Comment$>");
    X.General = InfoTr("<$General$>");
    X.Special = InfoTr("<$Special$>");
    X.GeneralOpen = ImgInfoForm->GroupOpen(ImgInfoGeneral);
    X.SpecialOpen = ImgInfoForm->GroupOpen(ImgInfoSpecial);
    // The editor ends its lines with a line feed alone; each is a line break
    // of the comment, a row of its own in the report.
    QString Comment = ImgInfoForm->reComment->toPlainText();
    // The text "a" and "b" on two lines then has a carriage return and a line feed between them.
    Comment.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return ImgInfoReportFromText(ImgInfoForm->FImgInfoPropEditor->GetPropEditorValuesAsText(), Comment, X, Table);
}

namespace {

// Builds the report and hands it to the given output. A table of one row or less is not sent, and
// the output's own result is dropped.
void SendReport(bool (*Send)(const TStrGridTable &))
{
    TStrGridTable T;
    if (ImgInfoForm && ImgInfoBuildReport(T) && T.nLenY > 1)
        Send(T);
}

} // namespace

void ImgInfoCopyToClipboard() { SendReport(TxtBuffCopyTable); }
void ImgInfoPrint() { SendReport(TxtBuffPrintTable); }
void ImgInfoSendToWord() { SendReport(TxtBuffTableToWord); }
void ImgInfoSendToWordPad() { SendReport(TxtBuffTableToWordPad); }
void ImgInfoSendToTextEditor() { SendReport(TxtBuffAddTable); }

void ImgInfoSendToExcel()
{
    TStrGridTable T;
    // Excel is looked for before the report is built, as the tests run from left to right.
    if (ImgInfoForm && ExcelIsInstalled() && ImgInfoBuildReport(T) && T.nLenY > 1)
        ImgInfoTableToExcel(T);
}

void ImgInfoCopyComment()
{
    // QTextEdit copies the selected text; with nothing selected the clipboard stays as it is.
    if (ImgInfoForm)
        ImgInfoForm->reComment->copy();
}

// Hands the window services a way to create the form from its identifier; the form itself is not
// made here.
void ImgInfoInit()
{
    WndRegisterCreator([]() -> QWidget * { return ImgInfoCreateForm(); }, QString::fromLatin1(ImgInfoFormGUID));
}

void ImgInfoDone()
{
    // Deleting a null pointer does nothing, so this works even if neither window was ever made.
    // The legend dialog goes too, and LegendDialog would build a new one.
    delete SelectPrmsForm.data();
    SelectPrmsForm = nullptr;
    delete ImgInfoForm.data();
    ImgInfoForm = nullptr;
    // The global flag outlives the form, so it is put back to editable for a later start.
    ImgInfoEditable = true;
}
