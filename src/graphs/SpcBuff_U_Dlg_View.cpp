// The open and save dialogs of the graph buffer's spectrum files.
#include "graphs/SpcBuff_U.h"

#include "graphs/SpcFileFormat_L.h"
#include "services/FileDlgWin_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Resource_F.h"

#include <QtWidgets/QTextEdit>

// Shows the shared open and save dialogs for spectrum files and fills their text pane with a
// preview of the selected file. Each ask function takes the dialog from the resource module, sets
// it up, runs it, then puts the former selection handler back for the dialog's other users. The
// two filter indices carry the chosen file type from one call to the next.
int32_t SpcOpenFilterIndex = 0;
int32_t SpcSaveFilterIndex = 0;

namespace {

// The text pane of the spectrum dialogs: neither image preview nor gallery.
constexpr int32_t SpcFilePreviewKind = 4;

} // namespace

bool SpcFileDlgSelectPreview(const QString &FileName)
{
    QTextEdit *Memo = nullptr;
    if (!FileDlgGetPreviewMemo(Memo) || !Memo)
        return true;
    // Cleared before reading, so a file that yields no preview lines shows an empty pane instead
    // of the previous file's text.
    Memo->clear();
    const QStringList Lines = SpcFilePreviewLines(FileName);
    if (!Lines.isEmpty())
        Memo->setPlainText(Lines.join(QLatin1Char('\n')));
    return true;
}

QStringList SpcFileDlgAskOpen()
{
    TOpenDialogVo *D = ResourceModuleNeeded()->OpenDialogVo;
    if (!D)
        return {};
    FileDlgOpenDialog = D;
    const tOnFileDlgSelect FormerSelect = D->OnFileSelect;
    const TOpenOptions FormerOptions = D->Options();
    D->SetTitle(LngTranslate(QStringLiteral("<$Open graph$>")));
    D->SetFileName(QString());
    D->SetFilter(SpcFileOpenFilter());
    D->SetOptions(D->Options() | ofAllowMultiSelect);
    D->OnFileSelect = SpcFileDlgSelectPreview;
    FileDlgSetPreviewKind(SpcFilePreviewKind);
    D->SetFilterIndex(SpcOpenFilterIndex);
    QStringList Files;
    // Cancelling leaves Files empty and the remembered filter as it was.
    if (D->Execute()) {
        Files = D->Files();
        SpcOpenFilterIndex = D->FilterIndex();
    }
    D->OnFileSelect = FormerSelect;
    D->SetOptions(FormerOptions);
    D->SetTitle(LngTranslate(QStringLiteral("<$Open$>")));
    return Files;
}

QString SpcFileDlgAskSave(bool Several, const QString &Proposed)
{
    TSaveDialogVo *D = ResourceModuleNeeded()->SaveDialogVo;
    if (!D)
        return {};
    FileDlgSaveDialog = D;
    const tOnFileDlgSelect FormerSelect = D->OnFileSelect;
    D->SetTitle(LngTranslate(QStringLiteral("<$Save graph$>")));
    D->SetFilter(SpcFileSaveFilter(Several));
    D->SetFileName(Proposed);
    D->OnFileSelect = SpcFileDlgSelectPreview;
    FileDlgSetPreviewKind(SpcFilePreviewKind);
    D->SetFilterIndex(SpcSaveFilterIndex);
    // An empty name means cancelled; SpcBuffSaveFile and its siblings then return 0 without a
    // message.
    const QString Name = D->Execute() ? D->FileName() : QString();
    SpcSaveFilterIndex = D->FilterIndex();
    D->OnFileSelect = FormerSelect;
    D->SetTitle(LngTranslate(QStringLiteral("<$Open$>")));
    return Name;
}
