/*
 * Runs Qt's own file dialog modally on behalf of an open or save component and turns its outcome
 * into file names. Settings are kept in fields between runs; DoExecute translates them into a
 * dialog on its stack, publishes it through FHandle while it is up, and reads the result back
 * before it is destroyed. Events of that dialog come through eventFilter to DialogWndProc, which
 * places the window on first show and serves the posted messages. Acceptance is put to FileOk
 * first, so a hook can keep the dialog open. Filter text, mask list and the dialog's type box
 * share one order of entries, counted from 1.
 */
#include "services/FileDlgWin_L.h"

#include "core/Number_L.h"
#include "services/Log_L.h"
#include "services/Logs_H.h"
#include "services/MailLog_H.h"
#include "services/PreviewFrame_F.h"
#include "services/WndFunc_L.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTreeView>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QSizeGrip>

// The dialog window: its accept asks the owner first.
class TFileDlgWindow : public QFileDialog {
public:
    TFileDlgWindow(TOpenDialog *Owner, QWidget *Parent) : QFileDialog(Parent), FOwner(Owner) {}
    void done(int Result) override
    {
        // Returning without the base call leaves exec() running, so the dialog stays open after a
        // refusal. Cancelling is not put to the owner.
        if (Result == QDialog::Accepted && FOwner && !FOwner->FileOk())
            return;
        QFileDialog::done(Result);
    }

private:
    TOpenDialog *FOwner;
};

namespace {

struct TFilterEntry {
    QString Desc;
    QString Mask;
};

// The entries of a filter text: a description up to the next "|", then the
// masks up to the following "|" or the end. A lone ";" ending the masks of
// an entry closed by "|" is dropped.
std::vector<TFilterEntry> ParseFilter(const QString &Text)
{
    // "PNG|*.png;|All|*.*" gives {PNG, *.png} and {All, *.*}. A final "|" adds no empty entry,
    // because the next search finds no bar; text without any "|" gives an empty list.
    std::vector<TFilterEntry> R;
    qsizetype P = 0;
    for (;;) {
        const qsizetype Bar = Text.indexOf(QLatin1Char('|'), P);
        if (Bar < 0)
            break;
        const qsizetype Bar2 = Text.indexOf(QLatin1Char('|'), Bar + 1);
        QString Mask = Bar2 < 0 ? Text.mid(Bar + 1) : Text.mid(Bar + 1, Bar2 - Bar - 1);
        if (Bar2 >= 0) {
            // The first ";" must also be the last character, so "*.a;" loses it while "*.a;*.b;"
            // keeps both. Code that splits masks has to skip empty parts.
            const qsizetype Semi = Mask.indexOf(QLatin1Char(';'));
            if (Semi >= 0 && Semi == Mask.size() - 1)
                Mask.chop(1);
        }
        R.push_back({Text.mid(P, Bar - P), Mask});
        if (Bar2 < 0)
            break;
        P = Bar2 + 1;
    }
    return R;
}

bool IsDelimiter(QChar C) { return C == QLatin1Char('/') || C == QLatin1Char('\\'); }

// The extension of a path's last part, dot included; empty when it has none.
QString FileExt(const QString &Path)
{
    // Scanning backwards stops at the folder delimiter, so "/a.b/c" has no extension. A final dot
    // counts as one: "name." gives ".", which keeps callers from appending another.
    for (qsizetype i = Path.size() - 1; i >= 0; --i) {
        if (Path[i] == QLatin1Char('.'))
            return Path.mid(i);
        if (IsDelimiter(Path[i]))
            break;
    }
    return {};
}

// The names the dialog holds now. The file-name box is what the user sees
// and accepts (quoted names when there are several), relative names are in
// the dialog's folder and get the default suffix; with the box empty or
// hidden, the files selected in the list.
QStringList DialogNames(QFileDialog *D)
{
    // The box is found by the object name Qt gives it. isHidden() is true only for a box hidden on
    // purpose; isVisible() would also fail once the dialog has closed, and DoExecute reads the
    // names at that point.
    const auto *Edit = D->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const QString Text = Edit && !Edit->isHidden() ? Edit->text() : QString();
    QStringList Typed;
    if (Text.contains(QLatin1Char('"'))) {
        // Splitting at the quotes puts the names at odd positions: "a" "b" in quotes becomes
        // empty, a, blank, b, empty. The step of 2 skips the text between names.
        const QStringList Parts = Text.split(QLatin1Char('"'));
        for (qsizetype i = 1; i < Parts.size(); i += 2)
            if (!Parts[i].isEmpty())
                Typed << Parts[i];
    } else if (!Text.isEmpty()) {
        Typed << Text;
    }
    if (Typed.isEmpty())
        return D->selectedFiles();
    const QDir Dir = D->directory();
    const QString Suffix = D->defaultSuffix();
    QStringList R;
    for (const QString &T : Typed) {
        // An absolute name passes through absoluteFilePath unchanged, so the dialog's folder
        // applies to relative ones only. The suffix is not added to an existing folder, which
        // would otherwise turn into a file name.
        QString Path = QDir::cleanPath(Dir.absoluteFilePath(T));
        if (!Suffix.isEmpty() && FileExt(Path).isEmpty() && !QFileInfo(Path).isDir())
            Path += QLatin1Char('.') + Suffix;
        R << Path;
    }
    return R;
}

// The path the dialog shows now, or its folder when it shows none.
QString DialogPath(QFileDialog *D)
{
    const QString First = DialogNames(D).value(0);
    return First.isEmpty() ? D->directory().absolutePath() : First;
}

QWidget *FindMainForm()
{
    for (QWidget *W : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(W))
            return W;
    return nullptr;
}

} // namespace

// For the formats png and jpg the result is "All (*.png;*.jpg)|*.png;*.jpg|PNG (*.png)|*.png|JPG
// (*.jpg)|*.jpg|". The closing bar is harmless to ParseFilter. No formats give an empty filter.
QString FileDlgPictureFilter()
{
    QStringList All, Entries;
    for (const QByteArray &F : QImageReader::supportedImageFormats()) {
        const QString Ext = QString::fromLatin1(F).toLower();
        All << QStringLiteral("*.") + Ext;
        Entries << QStringLiteral("%1 (*.%2)|*.%2|").arg(Ext.toUpper(), Ext);
    }
    if (All.isEmpty())
        return {};
    const QString Masks = All.join(QLatin1Char(';'));
    return QStringLiteral("All (%1)|%1|").arg(Masks) + Entries.join(QString());
}

int32_t FileDlgCurrent = 0;
QStringList FileDlgFiles;
QPointer<TOpenDialogVo> FileDlgOpenDialog;
QPointer<TSaveDialogVo> FileDlgSaveDialog;

// ---------------------------------------------------------------------------
// TCommonDialog

TCommonDialog::TCommonDialog(QObject *AOwner) : QObject(AOwner) {}

TCommonDialog::~TCommonDialog() = default;

bool TCommonDialog::eventFilter(QObject *Watched, QEvent *Event)
{
    // Only events of the dialog window itself are examined, not those of its child widgets. A true
    // result swallows the event; the dialog then never sees it.
    if (Watched == FHandle.data() && DialogWndProc(Event))
        return true;
    return QObject::eventFilter(Watched, Event);
}

bool TCommonDialog::DialogWndProc(QEvent *Event)
{
    if (PlatIsMessage(Event, WM_FILEDLG_OPTION)) {
        DoOnUserMessage(*static_cast<TWndMessageEvent *>(Event));
        return true;
    }
    return false;
}

bool TCommonDialog::RunModalDialog(QDialog *Dlg)
{
    // Must be taken before exec(), which makes the dialog the active window. The value serves
    // twice: DialogWndProc picks the screen from it, and it is activated again afterwards.
    FActiveForm = QApplication::activeWindow();
    // Guarded, since the widget may be destroyed while the modal loop runs; it is then null and no
    // focus is set.
    const QPointer<QWidget> Focus = QApplication::focusWidget();
    const int Result = Dlg->exec();
    if (FActiveForm)
        FActiveForm->activateWindow();
    if (Focus)
        Focus->setFocus();
    return Result == QDialog::Accepted;
}

void TCommonDialog::DoOnClose()
{
    if (OnClose)
        OnClose(this);
}

void TCommonDialog::DoOnShow()
{
    // With the name box hidden here, DialogNames falls back on the files selected in the list.
    if (!FCanRename && FHandle) {
        for (const char *Name : {"fileNameEdit", "fileNameLabel"})
            if (auto *W = FHandle->findChild<QWidget *>(QString::fromLatin1(Name)))
                W->hide();
    }
    if (OnShow)
        OnShow(this);
    // Posted rather than called, so the balloon hook runs from the event loop after the show
    // handling is over.
    PlatPostMessage(FHandle, WM_FILEDLG_SHOWBALLOON);
}

void TCommonDialog::DoOnUserMessage(TWndMessageEvent &Message)
{
    if (OnUserMessage)
        OnUserMessage(Message);
}

// ---------------------------------------------------------------------------
// TOpenDialog

TOpenDialog::TOpenDialog(QObject *AOwner)
    : TCommonDialog(AOwner), FFrame(new TFramePreview),
      FOptions(ofOverwritePrompt | ofHideReadOnly | ofEnableSizing)
{
}

TOpenDialog::~TOpenDialog() { delete FFrame; }

void TOpenDialog::SetFilter(const QString &Value)
{
    FFilter = Value;
    FMaskList.clear();
    for (const TFilterEntry &E : ParseFilter(FFilter))
        FMaskList << E.Mask;
    // A leading "*.*" is replaced in the filter text by the masks of the other entries, while
    // FMaskList keeps it. "All|*.*|PNG|*.png|JPG|*.jpg" becomes
    // "All|*.png;*.jpg;|PNG|*.png|JPG|*.jpg", yet Mask() still answers "*.*" for entry 1. When it
    // is the sole entry its mask becomes empty, which QtNameFilters turns into "*".
    if (!FMaskList.isEmpty() && FMaskList[0] == QLatin1String("*.*")) {
        QString Joined;
        for (qsizetype i = 1; i < FMaskList.size(); ++i)
            Joined += FMaskList[i] + QLatin1Char(';');
        const qsizetype At = FFilter.indexOf(QLatin1String("|*.*"));
        if (At >= 0)
            FFilter.replace(At + 1, 3, Joined);
    }
    FCurrentFilterIndex = 1;
}

void TOpenDialog::SetFilterIndex(int32_t Value)
{
    if (NumInRange(1, int32_t(FMaskList.size()), Value))
        FCurrentFilterIndex = Value;
}

QString TOpenDialog::Mask() const
{
    if (FCurrentFilterIndex < 1)
        return QStringLiteral("*.*");
    return FMaskList.value(FCurrentFilterIndex - 1);
}

QString TOpenDialog::FilterExt() const
{
    // Entries with "*.*" are passed over in favour of the next one that names something: with
    // "*.*", "*.png" and entry 1 chosen, the result is ".png". A single star gives its extension
    // ("*.tif;" gives ".tif"); several masks, as in "*.png;*.jpg", give none because the choice
    // would be ambiguous.
    qsizetype i = FCurrentFilterIndex < 1 ? 0 : FCurrentFilterIndex - 1;
    while (i < FMaskList.size() && FMaskList[i].contains(QLatin1String("*.*")))
        ++i;
    QString M = i < FMaskList.size() ? FMaskList[i] : QString();
    const qsizetype Stars = M.count(QLatin1Char('*'));
    M.remove(QLatin1Char('*'));
    if (Stars == 1)
        M.remove(QLatin1Char(';'));
    else if (Stars > 1)
        M.clear();
    // Only a plain extension: a mask like "IMG*.tif" names no extension.
    if (!M.startsWith(QLatin1Char('.')) || M.contains(QLatin1Char('?')))
        return {};
    return M;
}

void TOpenDialog::SetInitialDir(const QString &Value)
{
    FInitialDir = Value;
    const qsizetype N = FInitialDir.size();
    // One final delimiter is cut, so "/a/" becomes "/a". Roots keep theirs: "/" by the length
    // test, "C:\" by the colon test, as without it they would name something else.
    if (N > 1 && IsDelimiter(FInitialDir[N - 1]) && FInitialDir[N - 2] != QLatin1Char(':'))
        FInitialDir.chop(1);
}

QString TOpenDialog::FileName() const
{
    // While the dialog is up the answer is what it shows at the moment, not the stored name; hooks
    // rely on this.
    if (FHandle)
        return DialogPath(FHandle);
    return FFileName;
}

void TOpenDialog::SetFileName(const QString &Value)
{
    FFileName = Value;
    if (FHandle)
        if (auto *Edit = FHandle->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            Edit->setText(Value);
}

QRect TOpenDialog::StandardControlsRect() const
{
    if (!FHandle)
        return {};
    if (FOptions & ofOldStyleDialog)
        return FHandle->rect();
    // The union of the visible direct children, in the dialog's coordinates. Child windows, the
    // size grip and a child holding the preview frame are left out, so the result covers Qt's own
    // controls.
    QRect R;
    for (QWidget *W : FHandle->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (!W->isWindow() && !W->isHidden() && !qobject_cast<QSizeGrip *>(W) &&
            !W->isAncestorOf(FFrame))
            R |= W->geometry();
    return R;
}

// Yields one string per filter entry in the same order, so that row n of the type box is filter
// index n + 1. Dropping or merging entries here would break that. "Images|*.png;*.jpg" becomes
// "Images (*.png *.jpg)".
QStringList TOpenDialog::QtNameFilters() const
{
    QStringList R;
    for (const TFilterEntry &E : ParseFilter(FFilter)) {
        QStringList Patterns;
        for (QString P : E.Mask.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            P = P.trimmed();
            // "*.*" means every file, also those without a dot.
            Patterns << (P == QLatin1String("*.*") ? QStringLiteral("*") : P);
        }
        if (Patterns.isEmpty())
            Patterns << QStringLiteral("*");
        R << E.Desc.trimmed() + QStringLiteral(" (") + Patterns.join(QLatin1Char(' ')) +
                 QLatin1Char(')');
    }
    return R;
}

bool TOpenDialog::Execute() { return DoExecute(false); }

bool TOpenDialog::DoExecute(bool Save)
{
    // Cleared at the start, so a cancelled run leaves no files, whereas FFileName keeps its
    // earlier value.
    FFiles.clear();
    FFrame->ClearPreview();

    QWidget *Parent = QApplication::activeWindow();
    TFileDlgWindow D(this, Parent);
    // The named child widgets looked up throughout exist only in Qt's widget dialog; a native one
    // would leave those lookups empty.
    D.setOption(QFileDialog::DontUseNativeDialog);
    // The descriptions already show their masks.
    D.setOption(QFileDialog::HideNameFilterDetails);
    D.setOption(QFileDialog::DontConfirmOverwrite, !(FOptions & ofOverwritePrompt));
    D.setOption(QFileDialog::DontResolveSymlinks, FOptions & ofNoDereferenceLinks);
    D.setAcceptMode(Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving overrules the selection options, and multiple selection implies existing files even
    // without ofFileMustExist.
    if (Save)
        D.setFileMode(QFileDialog::AnyFile);
    else if (FOptions & ofAllowMultiSelect)
        D.setFileMode(QFileDialog::ExistingFiles);
    else if (FOptions & ofFileMustExist)
        D.setFileMode(QFileDialog::ExistingFile);
    else
        D.setFileMode(QFileDialog::AnyFile);
    if (FOptions & ofForceShowHidden)
        D.setFilter(D.filter() | QDir::Hidden);
    D.setSizeGripEnabled(FOptions & ofEnableSizing);
    if (!FTitle.isEmpty())
        D.setWindowTitle(FTitle);
    QString DefExt = FDefaultExt;
    if (DefExt.isEmpty() && (FOptions & ofOldStyleDialog))
        DefExt = FileExt(FFileName).mid(1);
    D.setDefaultSuffix(DefExt);
    const QStringList NameFilters = QtNameFilters();
    if (!NameFilters.isEmpty()) {
        D.setNameFilters(NameFilters);
        D.selectNameFilter(NameFilters.value(FCurrentFilterIndex - 1));
    }
    if (!FInitialDir.isEmpty())
        D.setDirectory(FInitialDir);
    if (!FFileName.isEmpty()) {
        // A name in a folder that is not there would land in the box with
        // its folder; the box gets the bare name then.
        const QFileInfo Name(FFileName);
        D.selectFile(Name.dir().exists() ? FFileName : Name.fileName());
    }
    // FHandle is not set yet, so a template has to be placed through the argument.
    if (!FTemplate.isEmpty())
        PlaceTemplate(&D);
    // The size, type and date columns of the detail view as wide as their
    // texts ("45.6 KiB" is never cut); the name column keeps the rest.
    if (auto *Tree = D.findChild<QTreeView *>(QStringLiteral("treeView")))
        for (int C = 1; C < Tree->header()->count(); ++C)
            Tree->header()->setSectionResizeMode(C, QHeaderView::ResizeToContents);

    // Queued, so the hook runs after the dialog code that emitted the signal has returned.
    connect(&D, &QFileDialog::currentChanged, this, [this] { DoOnSelectionChange(); },
            Qt::QueuedConnection);
    connect(&D, &QFileDialog::directoryEntered, this, [this] { DoOnFolderChange(); });
    // Connected after selectNameFilter, so the initial choice does not arrive as a change by the
    // user. The box counts rows from 0, filter indexes from 1.
    if (auto *Types = D.findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        connect(Types, &QComboBox::currentIndexChanged, this,
                [this](int Index) { TypeChanged(Index + 1); });

    FCentred = false;
    // FHandle has to be set before the event filter can work, since eventFilter compares the
    // watched object with it. It must also precede the type hook, which may ask for FileName().
    FHandle = &D;
    D.installEventFilter(this);
    // The type hook sees the initial filter.
    DoOnTypeChange();
    const bool Accepted = RunModalDialog(&D);
    // The close hook runs while FHandle still points to the dialog, so it can read the final
    // state. Afterwards FHandle is cleared and FileName() returns the stored name; the rest of
    // this method uses D directly.
    DoOnClose();
    D.removeEventFilter(this);
    FHandle = nullptr;

    if (Accepted) {
        const QStringList Names = DialogNames(&D);
        if ((FOptions & ofAllowMultiSelect) && !Save) {
            FFiles = Names;
        } else if (!Names.isEmpty()) {
            FFiles = QStringList{Names.first()};
        }
        if (!FFiles.isEmpty())
            FFileName = FFiles.first();
        if (auto *Types = D.findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            SetFilterIndex(Types->currentIndex() + 1);

        // A name typed without extension takes the one of the chosen filter;
        // names that have one keep it.
        const QString Ext = FilterExt();
        // The stored name and the list hold separate strings, so both are completed. With "*.png"
        // chosen, "photo" becomes "photo.png" but "photo.v2" stays. A default suffix already added
        // by DialogNames wins over the filter's extension.
        if (!Ext.isEmpty()) {
            if (FileExt(FFileName).isEmpty())
                FFileName += Ext;
            for (QString &F : FFiles)
                if (FileExt(F).isEmpty())
                    F += Ext;
        }
        // The default extension is compared without its dot and regardless of case: for "jpg",
        // "a.JPG" matches and "a.png" sets the flag. Without a default extension the flag is
        // cleared.
        const bool Different =
            !FDefaultExt.isEmpty() &&
            FileExt(FFileName).mid(1).compare(FDefaultExt, Qt::CaseInsensitive) != 0;
        FOptions = Different ? (FOptions | ofExtensionDifferent) : (FOptions & ~ofExtensionDifferent);

        Logger.AddLineToLog(FFileName, LogLineType::Normal, LogMsgOpenDlg);
    }
    FNeedShowPreview = true;
    return Accepted;
}

bool TOpenDialog::DialogWndProc(QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::Show:
        // Set before DoOnShow so that a further show event during the hooks does not repeat this.
        // The hooks run before the frame is measured, so a size they set is taken into account.
        if (!FCentred) {
            FCentred = true;
            DoOnShow();
            QScreen *S = FActiveForm ? FActiveForm->screen() : nullptr;
            if (!S)
                if (QWidget *M = FindMainForm())
                    S = M->screen();
            if (!S && !QGuiApplication::screens().isEmpty())
                S = QGuiApplication::screens().first();
            if (S) {
                // Centred across, but with a third of the free height above: an 800 x 600 frame on
                // a 1920 x 1080 screen at 0,0 goes to 560,160.
                const QRect M = S->geometry();
                const QSize Sz = FHandle->frameGeometry().size();
                WndMoveFrame(FHandle, QPoint(M.left() + (M.width() - Sz.width()) / 2,
                                             M.top() + (M.height() - Sz.height()) / 3));
            }
        }
        return false;
    case QEvent::Move:
    case QEvent::Resize:
        if (OnSizeChanged) {
            const QRect G = FHandle->geometry();
            OnSizeChanged(G.x(), G.y(), G.width(), G.height());
        }
        return false;
    default:
        break;
    }
    if (PlatIsMessage(Event, WM_FILEDLG_SHOWBALLOON)) {
        // Shown only once the window is on the screen.
        if (FHandle->isVisible()) {
            if (FOnShowBalloon)
                FOnShowBalloon();
        } else {
            PlatPostMessage(FHandle, WM_FILEDLG_SHOWBALLOON);
        }
        return true;
    }
    return TCommonDialog::DialogWndProc(Event);
}

void TOpenDialog::DoOnShow()
{
    if ((FOptionsEx & ofExNoPlacesBar) && FHandle)
        if (auto *W = FHandle->findChild<QWidget *>(QStringLiteral("sidebar")))
            W->hide();
    TCommonDialog::DoOnShow();
}

// FFiles is filled just for the duration of the hook, and DoExecute fills it anew after the dialog
// has closed. The hook sees names before the filter's extension is added, so a typed "photo" may
// still lack it here.
bool TOpenDialog::FileOk()
{
    if (auto *D = FHandle.data())
        FFiles = DialogNames(D);
    const bool CanClose = DoOnCanClose();
    FFiles.clear();
    return CanClose;
}

bool TOpenDialog::DoOnCanClose()
{
    // Stays true without a hook, so acceptance goes through.
    bool CanClose = true;
    if (OnCanClose)
        OnCanClose(this, CanClose);
    return CanClose;
}

void TOpenDialog::DoOnSelectionChange()
{
    if (OnSelectionChange)
        OnSelectionChange(this);
}

void TOpenDialog::DoOnFolderChange()
{
    if (OnFolderChange)
        OnFolderChange(this);
}

void TOpenDialog::DoOnTypeChange()
{
    if (OnFileTypeChange)
        OnFileTypeChange(Mask());
    if (OnTypeChange)
        OnTypeChange(this);
}

void TOpenDialog::TypeChanged(int32_t NewIndex)
{
    if (NewIndex == FCurrentFilterIndex)
        return;
    // The index changes before the hooks run, as DoOnTypeChange passes them the mask of the new
    // entry. The old balloon is hidden before the message that brings up the next one is posted.
    SetFilterIndex(NewIndex);
    DoOnTypeChange();
    if (FOnHideBalloon)
        FOnHideBalloon();
    PlatPostMessage(FHandle, WM_FILEDLG_SHOWBALLOON);
}

// Places nothing by default; called while the dialog is set up, before it is shown, and only when
// FTemplate is not empty.
void TOpenDialog::PlaceTemplate(QFileDialog *) {}
