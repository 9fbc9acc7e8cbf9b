// The program's open and save dialogs with their preview pane and save
// options, and the module functions that reach the pane.
#include "services/FileDlgWin_L.h"

#include "core/Number_L.h"
#include "platform/FormatSettings.h"
#include "services/LanguageTranslator_L.h"
#include "services/Log_L.h"
#include "services/Logs_H.h"
#include "services/MailLog_H.h"
#include "services/Msg_L.h"
#include "services/PreviewFrame_F.h"
#include "services/ToolTip_L.h"

#include <QtCore/QFileInfo>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Height the pane adds below the standard controls.
constexpr int kPicturePanelHeight = 256;

// The result keeps its trailing "/", so directory and name can be joined as they are: "/a/b.jpg"
// gives "/a/", a bare "b.jpg" gives an empty string.
QString FileDirOf(const QString &Path)
{
    const qsizetype i = Path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? QString() : Path.left(i + 1);
}

// The dot stays in the result. The search runs over the name alone, so a dot in a folder does not
// count: "/a.b/c" has no extension.
QString ExtOf(const QString &Path)
{
    const QString Name = Path.mid(FileDirOf(Path).size());
    const qsizetype i = Name.lastIndexOf(QLatin1Char('.'));
    return i < 0 ? QString() : Name.mid(i);
}

// Drops just the last extension: "/a/b.tar.gz" gives "b.tar". A name whose sole dot comes first,
// such as ".jpg", gives an empty base.
QString BaseNameOf(const QString &Path)
{
    const QString Name = Path.mid(FileDirOf(Path).size());
    return Name.left(Name.size() - ExtOf(Name).size());
}

// The pane of the dialog that ran last.
TFramePreview *CurrentFrame()
{
    // The QPointers turn null when their dialog is deleted. If the one that ran last is gone, the
    // result is null and not the other dialog's pane.
    if (FileDlgCurrent == 0)
        return FileDlgOpenDialog ? FileDlgOpenDialog->FFrame : nullptr;
    return FileDlgSaveDialog ? FileDlgSaveDialog->FFrame : nullptr;
}

// Pick runs only with a frame that exists, so the lambdas below need no null check. Out is written
// in either case, so a caller's old pointer never survives a false result.
template <class T, class F> bool Get(T *&Out, F Pick)
{
    TFramePreview *Frame = CurrentFrame();
    Out = Frame ? Pick(Frame) : nullptr;
    return Out != nullptr;
}

// QString::number writes "." whatever the locale, hence the replacement. Format 'g' drops trailing
// zeros: 18.0 becomes "18", and 29.97 becomes "29,97" with a comma as separator.
QString FormatFrameRate(double V)
{
    QString S = QString::number(V, 'g', 10);
    S.replace(QLatin1Char('.'), FormatSettings.DecimalSeparator);
    return S;
}

} // namespace

// ---------------------------------------------------------------------------
// TOpenDialogVo

TOpenDialogVo::TOpenDialogVo(QObject *AOwner) : TOpenDialogVo(AOwner, false) {}

// The panel starts without a parent and is lent to the dialog window at each showing. Adding
// FFrame to its layout makes the frame a child of the panel, which matters wherever the panel
// could be deleted.
TOpenDialogVo::TOpenDialogVo(QObject *AOwner, bool SaveKind)
    : TOpenDialog(AOwner), FPicturePanel(new QWidget)
{
    SetFilter(FileDlgPictureFilter());
    FPicturePanel->setObjectName(QStringLiteral("PicturePanel"));
    FPicturePanel->setGeometry(0, 470, 256, 256);
    auto *L = new QVBoxLayout(FPicturePanel);
    L->setContentsMargins(0, 0, 0, 0);
    L->addWidget(FFrame);
    OnFileSelect = FileDlgQtImagePreview;
    // A save dialog also passes through this constructor and must not take the place of the
    // program's open dialog.
    if (!SaveKind)
        FileDlgOpenDialog = this;
}

TOpenDialogVo::~TOpenDialogVo()
{
    // The pane goes with the panel.
    FFrame->setParent(nullptr);
    // Qt deletes a widget's children along with it. The frame was detached above, so this delete
    // does not reach it.
    delete FPicturePanel;
}

bool TOpenDialogVo::Execute()
{
    // Both are set before the dialog runs, because the preview hook finds its pane through them
    // while the user is still choosing.
    FileDlgCurrent = 0;
    FileDlgOpenDialog = this;
    FFrame->chbxLoadCurrent->setChecked(false);
    ChooseTemplate();
    const bool Accepted = TOpenDialog::Execute();
    // A cancelled dialog leaves the list of the previous choice in place.
    if (Accepted)
        FileDlgFiles = Files();
    return Accepted;
}

// Has to run before the dialog is executed, as the template is what decides whether the pane is
// placed. The old-style option wins over a wanted preview.
void TOpenDialogVo::ChooseTemplate()
{
    SetTemplate(NeedShowPreview() && !(Options() & ofOldStyleDialog)
                    ? QString::fromLatin1(FileDlgPreviewTemplate)
                    : QString());
}

bool TOpenDialogVo::IsLoadOneImage() const
{
    // Asks the registered open dialog, not this object, so any instance gives the same answer. The
    // box can still be read after closing because the pane outlives the window.
    return FileDlgCurrent == 0 && FileDlgOpenDialog &&
           FileDlgOpenDialog->FFrame->chbxLoadCurrent->isChecked();
}

int32_t TOpenDialogVo::SelImgIndex() const
{
    if (FileDlgCurrent != 0 || !FileDlgOpenDialog)
        return 0;
    return FileDlgOpenDialog->FFrame->ScrollBar1->value();
}

void TOpenDialogVo::PlaceTemplate(QFileDialog *Dlg)
{
    FPicturePanel->setParent(Dlg);
    // Adds a new last row across all columns, below the standard controls. With any other layout
    // the cast gives null and the panel merely stays a child of the window.
    if (auto *G = qobject_cast<QGridLayout *>(Dlg->layout()))
        G->addWidget(FPicturePanel, G->rowCount(), 0, 1, G->columnCount());
    FPicturePanel->setMinimumHeight(kPicturePanelHeight - 56);
    // setParent() hides a widget, so the panel has to be shown again explicitly.
    FPicturePanel->show();
    Dlg->resize(Dlg->width(), Dlg->height() + kPicturePanelHeight);
}

void TOpenDialogVo::DoOnShow()
{
    FFrame->ParentHandle = FHandle.data();
    // Without this, selecting the same file as in the previous showing would count as no change
    // and the preview would not be read again.
    FSavedFilename.clear();
    FFrame->chbxAviCompress->setText(LngTranslate(QStringLiteral("<$Compressed$>")));
    FFrame->chbxSaveRelative->setText(
        LngTranslate(QStringLiteral("<$Save with realtive paths to images$>")));
    FFrame->chbxBurnTool->setText(LngTranslate(QStringLiteral("<$Burn tools$>")));
    FFrame->chbxBurnScale->setText(LngTranslate(QStringLiteral("<$Burn scale$>")));
    FFrame->chkBurnMicroscopeInfo->setText(LngTranslate(QStringLiteral("<$Burn EM info$>")));
    FFrame->show();
    TOpenDialog::DoOnShow();
}

void TOpenDialogVo::DoOnSelectionChange()
{
    if (!FHandle)
        return;
    const QString Name = FileName();
    // Repeated notifications for one name read the file once. The name is remembered even with the
    // preview off, and the base class hears of the change in both cases.
    if (Name != FSavedFilename) {
        FSavedFilename = Name;
        if (NeedShowPreview() && OnFileSelect)
            OnFileSelect(Name);
    }
    TOpenDialog::DoOnSelectionChange();
}

void TOpenDialogVo::DoOnTypeChange()
{
    // The hook gets the whole mask of the chosen entry, which can be "*.*" or several masks joined
    // by ";", not a bare extension.
    if (OnFileTypeChange)
        OnFileTypeChange(Mask());
}

void TOpenDialogVo::DoOnClose()
{
    TOpenDialog::DoOnClose();
    QToolTip::hideText();
    // The panel outlives the dialog window.
    if (FPicturePanel->parent()) {
        FPicturePanel->hide();
        // A panel still parented to the window would be deleted with it, and the frame too,
        // leaving FPicturePanel and FFrame dangling at the next showing.
        FPicturePanel->setParent(nullptr);
    }
}

// ---------------------------------------------------------------------------
// TSaveDialogVo

TSaveDialogVo::TSaveDialogVo(QObject *AOwner) : TOpenDialogVo(AOwner, true)
{
    FOnShowBalloon = [this] { ShowBurnScaleBalloon(); };
    FOnHideBalloon = [this] { HideBurnScaleBalloon(); };
    // The clicks are stored in fields of the dialog, so the burn options can still be asked for
    // after the window has closed.
    connect(FFrame->chbxBurnTool, &QCheckBox::clicked, this,
            [this](bool On) { SetIsBurningTools(On); });
    connect(FFrame->chbxBurnScale, &QCheckBox::clicked, this, [this](bool On) {
        SetIsBurningScale(On);
        if (!On)
            HideBurnScaleBalloon();
    });
    connect(FFrame->chkBurnMicroscopeInfo, &QCheckBox::clicked, this,
            [this](bool On) { SetIsBurningMicroscopeInfo(On); });
    FileDlgSaveDialog = this;
}

TSaveDialogVo::~TSaveDialogVo() { FBurnScaleBalloon.reset(); }

// Out-of-range values are moved to the nearest limit: 0 becomes 1 and 250 becomes 100.
void TSaveDialogVo::SetJpgQuality(int32_t Value) { FJpgQuality = std::clamp(Value, 1, 100); }

// Keeps the rate positive and finite: -25 becomes 25, while infinity gives 18 just as NaN does.
void TSaveDialogVo::SetAviFramesPerSec(double Value)
{
    const double A = std::fabs(Value);
    FAviFramesPerSec = (!std::isfinite(A) || A < 1.5E-45) ? 18.0 : A;
}

// The flag itself survives an open dialog. It reads as false while that dialog is the last one
// run, and has its old value again once a save dialog has run.
bool TSaveDialogVo::IsBurningTools() const { return FileDlgCurrent == 1 && FIsBurningTools; }
bool TSaveDialogVo::IsBurningScale() const { return FileDlgCurrent == 1 && FIsBurningScale; }
bool TSaveDialogVo::IsBurningMicroscopeInfo() const
{
    return FileDlgCurrent == 1 && FIsBurningMicroscopeInfo;
}

// Changes the box and not the flag, so a flag can be true while its disabled box is unchecked.
// Execute applies the flags again, which ticks the box once it is enabled.
void TSaveDialogVo::ApplyBurnBox(QCheckBox *Box, bool Value)
{
    // setChecked runs no click handler.
    Box->setChecked(Box->isEnabled() && Value);
}

void TSaveDialogVo::SetIsBurningTools(bool Value)
{
    FIsBurningTools = Value;
    ApplyBurnBox(FFrame->chbxBurnTool, Value);
}

void TSaveDialogVo::SetIsBurningScale(bool Value)
{
    FIsBurningScale = Value;
    ApplyBurnBox(FFrame->chbxBurnScale, Value);
}

void TSaveDialogVo::SetIsBurningMicroscopeInfo(bool Value)
{
    FIsBurningMicroscopeInfo = Value;
    ApplyBurnBox(FFrame->chkBurnMicroscopeInfo, Value);
}

// There is no field behind this one: the box is the state, and Execute does not reset it between
// saves.
bool TSaveDialogVo::IsRelativePath() const
{
    return FileDlgCurrent == 1 && FFrame->chbxSaveRelative->isChecked();
}

// Only stores the texts. A balloon already on screen keeps its old ones until it is shown again.
void TSaveDialogVo::SetBurnScaleBalloonText(const QString &stTitle, const QString &stDesc,
                                            int32_t nImage)
{
    FBurnScaleBalloonTitle = stTitle;
    FBurnScaleBalloonDesc = stDesc;
    FBurnScaleBalloonImage = nImage;
}

// isHidden() tells whether the panel itself was hidden, whereas isVisible() would also be false
// while the window around it is not yet on screen.
void TSaveDialogVo::ShowBurnScaleBalloon()
{
    // The warning belongs to the box: a save that offers no burn options
    // shows neither.
    if (FBurnScaleBalloonTitle.isEmpty() || !FFrame->chbxBurnScale->isChecked() || FFrame->pnlBurnTools->isHidden())
        return;
    if (!FBurnScaleBalloon)
        FBurnScaleBalloon = std::make_unique<TToolTipVo>();
    FBurnScaleBalloon->SetTitle(FBurnScaleBalloonTitle);
    FBurnScaleBalloon->SetDescription(FBurnScaleBalloonDesc);
    FBurnScaleBalloon->SetIcon(FBurnScaleBalloonImage);
    FBurnScaleBalloon->Show(FFrame->chbxBurnScale);
}

void TSaveDialogVo::HideBurnScaleBalloon()
{
    if (FBurnScaleBalloon)
        FBurnScaleBalloon->Hide();
}

// WParam names the option and LParam carries its value. The frame rate travels as the raw bits of
// a double, so the sender must pack it with a bit cast, not a numeric conversion. For the compress
// flag just the low byte counts: 0x100 means false. Unknown options change nothing here but still
// reach the base class.
void TSaveDialogVo::DoOnUserMessage(TWndMessageEvent &Message)
{
    switch (Message.WParam()) {
    case FileDlgOptJpegQuality: SetJpgQuality(int32_t(Message.LParam())); break;
    case FileDlgOptAviCompress: FIsAviCompress = (Message.LParam() & 0xFF) != 0; break;
    case FileDlgOptFramesPerSec:
        SetAviFramesPerSec(std::bit_cast<double>(Message.LParam()));
        break;
    default: break;
    }
    TOpenDialogVo::DoOnUserMessage(Message);
}

void TSaveDialogVo::DoOnClose()
{
    TOpenDialogVo::DoOnClose();
    HideBurnScaleBalloon();
}

bool TSaveDialogVo::Execute()
{
    FileDlgCurrent = 1;
    FileDlgSaveDialog = this;
    // Passing the flags through their own setters brings the boxes in line with them, as a box may
    // have been enabled or disabled since the last run.
    SetIsBurningTools(FIsBurningTools);
    SetIsBurningScale(FIsBurningScale);
    SetIsBurningMicroscopeInfo(FIsBurningMicroscopeInfo);
    // The pane shows the options as they are now, also those a caller set.
    {
        // Filling the controls must not look like input by the user. As the blocked slider reports
        // no change, its label is written by hand.
        const QSignalBlocker B1(FFrame->tbQuality), B2(FFrame->edFramesPerSecond);
        FFrame->tbQuality->setValue(FJpgQuality);
        FFrame->lQuality->setText(QString::number(FJpgQuality));
        FFrame->edFramesPerSecond->setText(FormatFrameRate(FAviFramesPerSec));
        FFrame->chbxAviCompress->setChecked(FIsAviCompress);
    }
    ChooseTemplate();

    // Taken before the dialog runs, since afterwards FileName() gives what the dialog chose.
    const QString BaseName = BaseNameOf(FileName());
    const TOpenOptions CallerOptions = Options();
    const bool Prompt = CallerOptions & ofOverwritePrompt;
    // The program asks its own question below.
    SetOptions(CallerOptions & ~ofOverwritePrompt);

    // Calls DoExecute directly: TOpenDialogVo::Execute would make the open dialog current and
    // register this object as it.
    bool Result = DoExecute(true);
    if (Result && !CanRename() && !BaseName.isEmpty()) {
        // The user chose folder and type only.
        const QString Chosen = FileName();
        // Folder and extension come from the dialog, the name from the caller: "scan.tif" with
        // "/out/x.jpg" chosen gives "/out/scan.jpg".
        SetFileName(FileDirOf(Chosen) + BaseName + ExtOf(Chosen));
    }
    // Comes after the name was put together, because that final name is the one that may exist
    // already. A refusal makes the result false, the same as a cancelled dialog.
    if (Result && Prompt && QFileInfo::exists(FileName())) {
        Result = MsgConfirmPrm(
            {LngTranslate(QStringLiteral(
                 "<$There is already a file with the same name in this location.$>")),
             FileName(), LngTranslate(QStringLiteral("<$Click the action you want to do$>"))},
            {LngTranslate(QStringLiteral("<$Save and replace$>")),
             LngTranslate(QStringLiteral("<$Don't save$>"))},
            {LngTranslate(QStringLiteral("<$Replace the file in the folder with the new one.$>")),
             LngTranslate(QStringLiteral("<$No files will be changed or saved.$>"))});
    }
    // Only a save that goes ahead is logged as one.
    if (Result)
        Logger.AddLineToLog(FileName(), LogLineType::Normal, LogMsgSaveDlg);

    // The folder-and-type mode lasts for one execution, cancelled or not. It may be reset only
    // here, after the test above has used it.
    SetCanRename(true);
    // The caller's own choice, not a forced prompt.
    const TOpenOptions Now = Options();
    // Puts back the prompt bit alone; the other options stay as the dialog left them.
    SetOptions(Prompt ? (Now | ofOverwritePrompt) : (Now & ~ofOverwritePrompt));
    return Result;
}

// ---------------------------------------------------------------------------
// Module functions

bool FileDlgSetPreviewKind(int32_t Kind)
{
    if (!NumInRange(0, 5, Kind))
        return false;
    auto Apply = [Kind](TFramePreview *F, bool Save) {
        if (!F)
            return;
        // Counts the images the pane holds at this moment, so the call has to be repeated when the
        // list changes.
        const bool Several = F->ilPreview.Images.size() > 1;
        F->pnlImagePreview->setVisible(Kind == FilePreviewImage);
        F->ScrollBar1->setVisible(Several);
        F->lbImgIndex->setVisible(Several);
        F->pnlGalleryMode->setVisible(Save && Kind == FilePreviewGallery);
        F->pnlBurnTools->setVisible(Save && Kind == FilePreviewImage);
        if (!Save)
            F->chbxLoadCurrent->setVisible(Several);
    };
    // Both panes are set, whichever dialog ran last, so the kind can be chosen before either is
    // executed.
    Apply(FileDlgOpenDialog ? FileDlgOpenDialog->FFrame : nullptr, false);
    Apply(FileDlgSaveDialog ? FileDlgSaveDialog->FFrame : nullptr, true);
    return true;
}

bool FileDlgShowSaveOptions(int32_t Which, bool Visible)
{
    // True here too, so the result does not tell whether a row was changed.
    if (!FileDlgSaveDialog)
        return true;
    TFramePreview *F = FileDlgSaveDialog->FFrame;
    if (Which == 0)
        F->pnlSaveJpegOptions->setVisible(Visible);
    else if (Which == 1)
        F->pnlSaveAviOptions->setVisible(Visible);
    return true;
}

bool FileDlgIsSaveCurrent() { return FileDlgCurrent == 1; }

bool FileDlgGetPreviewImage(QLabel *&Out)
{
    return Get(Out, [](TFramePreview *F) { return F->ImagePreview; });
}

bool FileDlgGetPreviewMemo(QTextEdit *&Out)
{
    return Get(Out, [](TFramePreview *F) { return F->memPreview; });
}

// The pointer leads into the frame itself: the caller does not own it and must not keep it beyond
// the life of the dialog.
bool FileDlgGetPreviewImageList(TImageList *&Out)
{
    return Get(Out, [](TFramePreview *F) { return &F->ilPreview; });
}

bool FileDlgGetPreviewScrollBar(QScrollBar *&Out)
{
    return Get(Out, [](TFramePreview *F) { return F->ScrollBar1; });
}

bool FileDlgGetPreviewInfoList(QStringList *&Out)
{
    return Get(Out, [](TFramePreview *F) { return &F->FImgInfo; });
}

bool FileDlgGetPreviewIndexLabel(QLabel *&Out)
{
    return Get(Out, [](TFramePreview *F) { return F->lbImgIndex; });
}

bool FileDlgGetBurnToolsBox(QCheckBox *&Out)
{
    return Get(Out, [](TFramePreview *F) { return F->chbxBurnTool; });
}

bool FileDlgGetBurnScaleBox(QCheckBox *&Out)
{
    return Get(Out, [](TFramePreview *F) { return F->chbxBurnScale; });
}

bool FileDlgGetBurnInfoBox(QCheckBox *&Out)
{
    return Get(Out, [](TFramePreview *F) { return F->chkBurnMicroscopeInfo; });
}

// Unlike the getters above, this one works on the open dialog even when the save dialog ran last.
bool FileDlgGetLoadOneBox(QCheckBox *&Out)
{
    Out = FileDlgOpenDialog ? FileDlgOpenDialog->FFrame->chbxLoadCurrent : nullptr;
    return Out != nullptr;
}

bool FileDlgGetFramesEdit(QLineEdit *&Out, int32_t Which)
{
    TFramePreview *F = nullptr;
    if (Which == 0)
        F = FileDlgOpenDialog ? FileDlgOpenDialog->FFrame : nullptr;
    else if (Which == 1)
        F = FileDlgSaveDialog ? FileDlgSaveDialog->FFrame : nullptr;
    else if (Which == -1)
        F = CurrentFrame();
    Out = F ? F->edFramesPerSecond : nullptr;
    return Out != nullptr;
}

bool FileDlgUpdatePreview()
{
    TFramePreview *F = CurrentFrame();
    if (!F)
        return false;
    F->UpdateDlgState();
    return true;
}

// Without a dialog the returned function is empty, and calling an empty std::function throws, so
// test it first.
tOnFileTypeChange FileDlgGetTypeChangeHook()
{
    if (FileDlgCurrent == 0)
        return FileDlgOpenDialog ? FileDlgOpenDialog->OnFileTypeChange : tOnFileTypeChange();
    return FileDlgSaveDialog ? FileDlgSaveDialog->OnFileTypeChange : tOnFileTypeChange();
}

// ---------------------------------------------------------------------------
// The preview that Qt's image readers give

bool FileDlgQtImagePreview(const QString &FileName)
{
    TFramePreview *F = CurrentFrame();
    if (!F)
        return false;
    // Done before the checks, so that a folder or an unreadable file does not leave the previous
    // file's preview behind.
    F->ClearPreview();
    const QFileInfo Info(FileName);
    if (!Info.isFile())
        return false;
    QImageReader Reader(FileName);
    if (!Reader.canRead())
        return false;
    // Qt reports 0 for formats that cannot hold several images and a negative count on error; the
    // lower limit still tries one read. A file of 500 images is cut to 100.
    const int Count = std::clamp(Reader.imageCount(), 1, FilePreviewMaxImages);
    const QString Format = QString::fromLatin1(QImageReader::imageFormat(FileName).toUpper());
    for (int i = 0; i < Count; ++i) {
        // Each read moves on to the next image of the file.
        const QImage Img = Reader.read();
        // A damaged image ends the reading, but those read before it are kept.
        if (Img.isNull())
            break;
        // Centred on a 128 x 128 picture, never enlarged.
        QImage Pic(FilePreviewSize, FilePreviewSize, QImage::Format_ARGB32);
        // A new QImage has undefined pixels, and the margins around a smaller picture would show
        // them.
        Pic.fill(Qt::transparent);
        // 512 x 256 shrinks to 128 x 64 and is drawn at (0, 32); 40 x 30 keeps its size and lands
        // at (44, 49).
        const QImage Small =
            Img.width() > FilePreviewSize || Img.height() > FilePreviewSize
                ? Img.scaled(FilePreviewSize, FilePreviewSize, Qt::KeepAspectRatio,
                             Qt::SmoothTransformation)
                : Img;
        QPainter P(&Pic);
        P.drawImage((FilePreviewSize - Small.width()) / 2, (FilePreviewSize - Small.height()) / 2,
                    Small);
        // The painter has to let go of the picture before it is copied into the list.
        P.end();
        // Picture and text are added in step, so one index serves both lists.
        F->ilPreview.Images.push_back(Pic);
        // One arg() call: a chained one would fill a "%3" of the file name.
        F->FImgInfo << QStringLiteral("%1\n%2\n%3 x %4, %5 bits")
                           .arg(Info.fileName(), Format, QString::number(Img.width()),
                                QString::number(Img.height()), QString::number(Img.depth()));
    }
    if (F->FImgInfo.isEmpty())
        return false;
    {
        // Blocked so that no handler runs on a half-set bar; the single update follows below.
        // Three images give the range 0 to 2, matching the 0-based SelImgIndex.
        const QSignalBlocker B(F->ScrollBar1);
        F->ScrollBar1->setRange(0, int(F->FImgInfo.size()) - 1);
        F->ScrollBar1->setValue(0);
    }
    return FileDlgUpdatePreview();
}
