// The edits the image information window makes to the image it shows.
#include "gallery/ImgInfo_U.h"

#include "core/String_L.h"
#include "gallery/ImgInfo_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgMetric_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/Img_L.h"
#include "platform/CodePage.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "print/Spreadsheet_L.h"

bool ImgInfoEditable = true;

namespace {

const QString InfoSection = QStringLiteral("ImgInfoForm");

// A null buffer is tested first, so the index is compared with the list's size only when there is
// a list.
bool ValidImage(PImgBuffer B, int32_t I) { return B && I >= 0 && I < int32_t(B->ImgArr.size()); }

// Text to the active image, or to every selected one when the user agrees.
bool ApplyToChosen(PImgBuffer B, const QString &Text, const char *Wrong, const char *Question,
                   void (*Set)(PImgBuffer, int32_t, const QString &))
{
    if (!B)
        return false;
    // The text is checked before the question is asked, so a bad value never gets as far as the
    // confirmation and no image has changed.
    if (!StrIsInteger(Text)) {
        MsgError({LngTranslate(QString::fromLatin1(Wrong), InfoSection)});
        return false;
    }
    int32_t Count = ImgBuffCountSelected(B, 0);
    // Declining is not a cancel: the count drops to 0 and the active image alone gets the text,
    // just as when nothing is selected.
    if (Count > 0 && !MsgConfirm({LngTranslate(QString::fromLatin1(Question), InfoSection)}))
        Count = 0;
    if (Count == 0) {
        Set(B, ImgBuffGetActive(B), Text);
        return true;
    }
    for (int32_t i = 0; i < int32_t(B->ImgArr.size()); ++i)
        if (ImgIsSelected(B, i))
            Set(B, i, Text);
    return true;
}

} // namespace

bool ImgInfoApplyName(PImgBuffer B, int32_t I, const QString &Text)
{
    // An unchanged name also returns false, so false does not always mean that the text was
    // refused.
    if (!ValidImage(B, I) || Text == ImgGetName(B, I))
        return false;
    // The image keeps naming its file's folder; a bare name must not move
    // the next save elsewhere.
    const QString Target = ImgInfoRenameTarget(B->ImgArr[size_t(I)].OprHdrImg.FilePath, Text);
    if (Target.isEmpty())
        return false;
    // The name goes in with the folder joined to it, and only this image's list item is redrawn
    // afterwards.
    ImgSetName(B, I, Target);
    ImgBuffInvalidateListItem(B, I);
    return true;
}

bool ImgInfoApplyMagnification(PImgBuffer B, const QString &Text)
{
    return ApplyToChosen(B, Text, "<$Wrong Magnification value$>",
                         "<$Change Magnification value for all selected images?$>", ImgSetMagnification);
}

bool ImgInfoApplyCameraLength(PImgBuffer B, const QString &Text)
{
    return ApplyToChosen(B, Text, "<$Wrong CameraLength value$>",
                         "<$Change CemaraLength value for all selected images?$>", ImgSetCamLenName);
}

bool ImgInfoApplyHighVoltage(PImgBuffer B, int32_t I, double Kv)
{
    int32_t Volts = 0;
    // Both tests come before the setter, so a refused value leaves the header as it was. The limit
    // lies at 2147483.647 kV, the largest signed 32-bit count of volts.
    if (!ValidImage(B, I) || !ImgInfoKvToVolts(Kv, Volts))
        return false;
    return ImgSetHighVoltage(B, I, Volts);
}

void ImgInfoApplyAuthor(PImgBuffer B, int32_t I, const QString &Text)
{
    // The author is stored as narrow text, while the specimen below keeps the QString. An invalid
    // index is ignored without a message.
    if (ValidImage(B, I))
        B->ImgArr[size_t(I)].DataHdrImg.AuthorCreator = PlatStringToAnsi(Text);
}

void ImgInfoApplySpecimen(PImgBuffer B, int32_t I, const QString &Text)
{
    if (ValidImage(B, I))
        B->ImgArr[size_t(I)].DataHdrImg.Specimen = Text;
}

void ImgInfoApplyComment(PImgBuffer B, int32_t I, const QString &Text)
{
    if (ValidImage(B, I))
        ImgInfoStoreComment(B->ImgArr[size_t(I)].DataHdrImg, Text);
}

void ImgInfoTableToExcel(const TStrGridTable &T)
{
    bool Visible = false;
    // Three cases follow: a spreadsheet already held is reused when visible and replaced when not;
    // one that can be attached to is left alone and another is started; otherwise a new one is
    // started. Each failed start returns before a cell is written.
    if (ExcelGetVisible(Visible)) {
        if (!Visible) {
            // An invisible one is the program's own: start afresh.
            ExcelQuit();
            if (!ExcelStart(false))
                return;
        }
    } else if (ExcelConnect()) {
        // The only spreadsheet one can attach to is the program's own; it
        // stays as it is, with its workbooks.
        if (!ExcelStart(true))
            return;
    } else if (!ExcelStart(false)) {
        return;
    }
    ExcelAddWorksheet();
    for (int32_t r = 0; r < T.nLenY; ++r)
        for (int32_t c = 0; c < T.nLenX; ++c) {
            // StrArray is indexed by column, then row. Columns may be shorter than nLenY, so a
            // missing entry is written as an empty cell.
            const QString S = size_t(c) < T.StrArray.size() && size_t(r) < T.StrArray[size_t(c)].size()
                                  ? T.StrArray[size_t(c)][size_t(r)]
                                  : QString();
            // Sheet cells count from 1, so StrArray[0][0] goes to column 1, row 1.
            ExcelSetCell(c + 1, r + 1, S);
        }
    // A newly started spreadsheet is shown only once its cells are filled.
    ExcelSetVisible(true);
}
