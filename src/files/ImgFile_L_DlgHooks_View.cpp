// The image file dialogs' hooks: the preview pane of a selected file and
// the save options that follow the chosen file type.
#include "files/ImgFile_L.h"

#include "core/File_L.h"
#include "services/FileDlgWin_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/PreviewFrame_F.h"
#include "services/ScaleFormUtils_L.h"
#include "tools/ImgTool_L.h"
#include "services/Mouse_L.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTextEdit>

// The reader stops at the first limit and its pictures go straight into the preview pane's list,
// so the two limits have to agree.
static_assert(ImgFilePreviewMaxPages == FilePreviewMaxImages);

namespace {

// Pointers to the parts of the current dialog's preview pane, filled by FindDlgPane. They are
// borrowed: nothing here deletes them, and they are looked up anew for each selected file.
struct TDlgPane {
    QTextEdit *Memo = nullptr;
    QLabel *Picture = nullptr;
    TImageList *Pictures = nullptr;
    QScrollBar *Bar = nullptr;
    QStringList *Texts = nullptr;
    QLabel *Index = nullptr;
    QCheckBox *LoadOne = nullptr; // the open dialog's only
};

// Succeeds only if every part the current dialog needs is there. After a false result some
// pointers may be set and others not, so P must not be used then.
bool FindDlgPane(TDlgPane &P)
{
    if (!FileDlgGetPreviewMemo(P.Memo) || !FileDlgGetPreviewImage(P.Picture) ||
        !FileDlgGetPreviewImageList(P.Pictures) || !FileDlgGetPreviewScrollBar(P.Bar) ||
        !FileDlgGetPreviewInfoList(P.Texts) || !FileDlgGetPreviewIndexLabel(P.Index))
        return false;
    // The save dialog passes without a "load one" box, so LoadOne stays null there and is tested
    // before each use.
    return FileDlgIsSaveCurrent() || FileDlgGetLoadOneBox(P.LoadOne);
}

void ClearDlgPane(TDlgPane &P)
{
    P.Pictures->Images.clear();
    P.Texts->clear();
    P.Memo->clear();
    P.Picture->clear();
    P.Bar->hide();
    P.Index->hide();
    if (P.LoadOne)
        P.LoadOne->hide();
}

} // namespace

// Fills the pane for the selected file. The result is true on every path, also when the pane is
// not there or the file cannot be shown.
bool ImgFileDlgSelectPreview(const QString &FileName)
{
    TDlgPane P;
    if (!FindDlgPane(P))
        return true;
    if (FileSizeOfName(FileName) <= 0) {
        ClearDlgPane(P);
        return true;
    }
    FileDlgSetPreviewKind(FilePreviewImage);
    // The save options follow the selected file's type as if it had been
    // chosen. The open dialog's type hook would clear the name just picked.
    if (FileDlgIsSaveCurrent()) {
        // The suffix is passed on in the form ".TIF"; ImgFileDlgTypeChange accepts this and puts
        // the star in front itself.
        const QString Suffix = QFileInfo(FileName).suffix();
        if (const tOnFileTypeChange Hook = FileDlgGetTypeChangeHook(); Hook && !Suffix.isEmpty())
            Hook(QStringLiteral(".") + Suffix.toUpper());
    }
    if (P.LoadOne)
        P.LoadOne->setText(LngTranslate(QStringLiteral("<$Load one image$>")));
    TImgFileDlgPreview Preview;
    bool Shown = false;
    {
        // The inner block limits the hourglass to the reading, which is the slow part.
        const auto Wait = MouseHourGlass();
        Shown = ImgFileDlgReadPreview(FileName, Preview);
    }
    // Cleared only after the reading, so the previous preview stays visible meanwhile, and a file
    // that cannot be read leaves an empty pane.
    ClearDlgPane(P);
    if (!Shown)
        return true;
    P.Pictures->Width = FilePreviewSize;
    P.Pictures->Height = FilePreviewSize;
    P.Pictures->Images = std::move(Preview.Pictures);
    *P.Texts = Preview.Texts;
    // Only library pictures are stretched, and only if the first image is at least as wide as the
    // preview. Pictures shown with own headers keep their size.
    P.Picture->setScaledContents(!Preview.OwnHeaders && Preview.Stretch);
    const bool Several = Preview.Count > 1;
    if (P.LoadOne)
        P.LoadOne->setVisible(Several);
    {
        // Setting range and value would otherwise signal a change while the pane is half filled;
        // FileDlgUpdatePreview below does the one update needed.
        const QSignalBlocker B(P.Bar);
        // The range follows the texts actually loaded, not Preview.Count, which can be larger for
        // long series or skipped pages. With 3 texts the bar runs from 0 to 2.
        P.Bar->setRange(0, int(P.Texts->size()) - 1);
        P.Bar->setValue(0);
    }
    P.Bar->setVisible(Several);
    P.Index->setVisible(Several);
    FileDlgUpdatePreview();
    P.Memo->moveCursor(QTextCursor::Start);
    return true;
}

// Shows which tools a tools file holds. If the file, the memo, the records or the counts cannot be
// had, it returns false before the memo is touched.
bool ImgFileDlgSelectTools(const QString &FileName)
{
    QTextEdit *Memo = nullptr;
    tToolsImgFile Records;
    std::vector<TToolTypeCount> Counts;
    if (!QFileInfo(FileName).isFile() || !FileDlgGetPreviewMemo(Memo) || !ImgToolReadFileRecords(FileName, Records) ||
        !ImgToolCountTypes(Records, Counts))
        return false;
    std::vector<std::pair<int32_t, int32_t>> Pairs;
    for (const TToolTypeCount &C : Counts)
        Pairs.emplace_back(C.X, C.Y);
    Memo->setPlainText(ImgFileDlgToolsText(FileName, FileDateTimeOfName(FileName), Pairs));
    Memo->moveCursor(QTextCursor::Start);
    return true;
}

// Adapts the save options to a file type. An empty Mask stands for the dialog's current one, and a
// bare ".JPG" is completed to "*.JPG" before the comparison.
bool ImgFileDlgTypeChange(const QString &Mask)
{
    FileDlgSetPreviewKind(FilePreviewImage);
    bool Jpeg = false;
    if (FileDlgIsSaveCurrent()) {
        if (TSaveDialogVo *D = FileDlgSaveDialog) {
            QString M = Mask.isEmpty() ? D->Mask() : Mask;
            if (!M.startsWith(QLatin1Char('*')))
                M.prepend(QLatin1Char('*'));
            const QString Up = M.toUpper();
            Jpeg = Up == QLatin1String("*.JPG") || Up == QLatin1String("*.JPEG");
            bool ToolsAndInfo = true, Scale = true;
            ImgFileDlgBurnBoxes(D->Filter(), D->FilterIndex(), ToolsAndInfo, Scale);
            // One pointer serves for the three boxes in turn. Each is used only if its own lookup
            // succeeds, so a missing box does not keep the others from being set.
            QCheckBox *Box = nullptr;
            if (FileDlgGetBurnToolsBox(Box))
                Box->setEnabled(ToolsAndInfo);
            if (FileDlgGetBurnInfoBox(Box))
                Box->setEnabled(ToolsAndInfo);
            if (FileDlgGetBurnScaleBox(Box))
                Box->setEnabled(Scale);
            // Runs each setter once more with the option's present value, now that the boxes have
            // been enabled or disabled.
            D->SetIsBurningTools(D->IsBurningTools());
            D->SetIsBurningScale(D->IsBurningScale());
            D->SetIsBurningMicroscopeInfo(D->IsBurningMicroscopeInfo());
        }
    } else if (FileDlgOpenDialog) {
        FileDlgOpenDialog->SetFileName(QString());
    }
    FileDlgShowSaveOptions(0, Jpeg);
    return true;
}
