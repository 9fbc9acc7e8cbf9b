/*
 * Keeps the palette selection and carries it to the active image. LutSyncToImage records what the
 * image had when the window was shown, LutSelectPalette applies choices directly to the image, and
 * LutCloseApply either applies the final choice or writes the recorded state back. Import and
 * delete change the shared palette list and then call LutFillList, which rebuilds the rows and
 * applies the selection again. Most steps rely on LUTForm and ActImgBuff, so these are checked
 * before use.
 */
#include "imagewindow/LUTSelect_U.h"

#include "core/Img_H.h"
#include "core/RangePalette_H.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "imagewindow/LUTSelect_F.h"
#include "imagewindow/PaletteEdit_U.h"
#include "imagewindow/SelectPalette_F.h"
#include "render/Palette_L.h"
#include "services/EventProc_L.h"
#include "services/FileDlgWin_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>

#include <optional>

// Index into the palette list, used for the marker, the preview and what is applied to the image.
int32_t LutSelIndex = 0;
int32_t LutOrigIndex = -1;
// The image that closing acts on, set when the window is shown; the active image may have changed
// since.
int32_t LutImgIndex = -1;

namespace {

const QString kLutSection = QStringLiteral("LUTForm");

// What the image had when the window was shown: Cancel gives it back.
struct TShownState {
    // Not owned and only compared with ActImgBuff, not followed.
    PImgBuffer Buff = nullptr;
    int32_t Index = -1;
    int32_t IndexPalette = 0;
    tArrPal ImgPal{};
    // Empty when the image had no range palette at that time; Cancel then leaves the ranges alone.
    std::optional<tShortPalette> Range0;
};
TShownState g_shown;

bool IsLutListIndex(int32_t i) { return i >= 0 && i < PalListCount(); }

int32_t ActiveImage() { return ActImgBuff ? ActImgBuff->iActImg : -1; }

QString XmlFilter() { return LngTranslate(QStringLiteral("<$XML files$> (*.xml)|*.xml|"), kLutSection); }

} // namespace

// Asks until the name is not in the list. Name is both the first default and the result, and it
// stays unchanged when the user cancels. A null DefaultAgain makes the rejected answer the next
// default.
bool PalAskNewName(QString &Name, const QString &Prompt, const QString &DefaultAgain)
{
    const QString Caption = LngTranslate(QStringLiteral("<$Name of palette$>"), kLutSection);
    QString Answer;
    if (!MsgDefineValue(Answer, {LngTranslate(Prompt, kLutSection)}, QString(), Name, QString(), nullptr, true, Caption))
        return false;
    while (PalListNameExists(Answer)) {
        QString Again;
        if (!MsgDefineValue(Again,
                            {LngTranslate(QStringLiteral("<$Palette with such name is already exist. Please, enter "
                                                         "new name of palette$>"),
                                          kLutSection)},
                            QString(), DefaultAgain.isNull() ? Answer : DefaultAgain, QString(), nullptr, true,
                            Caption))
            return false;
        Answer = Again;
    }
    Name = Answer;
    return true;
}

QWidget *LutFormCreate()
{
    if (!LUTForm)
        LUTForm = new TLUTForm;
    return LUTForm;
}

void LutShow()
{
    // Read before LutFormCreate, after which LUTForm is set in any case.
    const bool New = !LUTForm;
    QWidget *F = LutFormCreate();
    // A first show without a stored place goes below the main window, not
    // over it.
    if (New)
        WndPlaceNewForm(F, QPoint(ImgWndDefaultLeft, ImgWndDefaultTop));
    SvcBringUpForm(F);
}

void LutRegisterCreator() { WndRegisterCreator([] { return LutFormCreate(); }, QString::fromLatin1(LutFormGUID)); }

// An index outside the list is ignored and the earlier selection kept, so a failed search can be
// passed in directly.
void LutSetSelIndex(int32_t Index)
{
    if (IsLutListIndex(Index))
        LutSelIndex = Index;
}
int32_t LutGetSelIndex() { return LutSelIndex; }
void LutSetOrigIndex(int32_t Index)
{
    if (IsLutListIndex(Index))
        LutOrigIndex = Index;
}
int32_t LutGetOrigIndex() { return LutOrigIndex; }
void LutSetImageIndex(int32_t Index)
{
    if (ImgIndexValid(ActImgBuff, Index))
        LutImgIndex = Index;
}
int32_t LutGetImageIndex() { return LutImgIndex; }

void LutShowPreview()
{
    if (!LUTForm)
        return;
    QImage Bmp(LUTForm->imgPalette->size(), QImage::Format_RGB32);
    // A label without an area gives a null image, which is skipped; the name is set regardless.
    if (!Bmp.isNull() && PalListDrawToBitmap(LutSelIndex, Bmp))
        LUTForm->imgPalette->setPixmap(QPixmap::fromImage(Bmp));
    LUTForm->lblPaletteName->setText(PalListGetName(LutSelIndex));
}

void LutRepaintList()
{
    if (LUTForm)
        LUTForm->lstPaletteList->viewport()->update();
}

// Takes the snapshot for Cancel before anything is applied, then looks the image's palette up in
// the list. If it is not there, the previous selection stays.
void LutSyncToImage()
{
    const int32_t A = ActiveImage();
    if (!LUTForm || !ImgIndexValid(ActImgBuff, A))
        return;
    const tImg &Img = ImgSlot(ActImgBuff, A);
    g_shown = TShownState{ActImgBuff, A, Img.DataHdrImg.IndexPalette, Img.DataHdrImg.ImgPal, std::nullopt};
    tRangePalette *R = nullptr;
    if (ImgGetRangePalette(ActImgBuff, A, R) && R && !R->SubItems.empty())
        g_shown.Range0 = R->SubItems[0].ShortPal;
    const int32_t K = PalListFindTable(Img.DataHdrImg.ImgPal);
    LutSetImageIndex(A);
    LutSetOrigIndex(K);
    LutSetSelIndex(K);
    LutShowPreview();
    LutRepaintList();
}

void LutSelectPalette(int32_t Index)
{
    if (!LUTForm)
        return;
    LutSetSelIndex(Index);
    LutShowPreview();
    // Passes LutSelIndex rather than Index, so an index outside the list applies the current
    // selection again. Range 0 is the target here, whereas OK uses the active range.
    PalApplyToImage(ActImgBuff, ActiveImage(), 0, LutSelIndex);
    LutRepaintList();
}

void LutFillList()
{
    if (!LUTForm)
        return;
    QListWidget *L = LUTForm->lstPaletteList;
    L->clear();
    for (int32_t i = 0; i < PalListCount(); ++i)
        L->addItem(QString());
    L->viewport()->update();
    // After the list has shrunk the selection falls back to the last entry, or to -1 if the list
    // is empty.
    if (!IsLutListIndex(LutSelIndex))
        LutSelIndex = PalListCount() - 1;
    L->setCurrentRow(LutSelIndex);
    // Called directly because setCurrentRow does not emit itemClicked, the signal that the window
    // listens to.
    LutSelectPalette(LutSelIndex);
}

void LutImportPalette()
{
    TOpenDialogVo Dlg;
    Dlg.SetNeedShowPreview(false);
    Dlg.SetTitle(LngTranslate(QStringLiteral("<$Open$>"), kLutSection));
    Dlg.SetFilter(XmlFilter());
    if (!Dlg.Execute() || Dlg.FilterIndex() != 1 || !QFileInfo(Dlg.FileName()).isFile())
        return;
    tPalette P;
    if (!PalReadFile(Dlg.FileName(), P))
        return;
    PalCompleteByType(P);
    QString Name = P.stName;
    if (!PalAskNewName(Name, QStringLiteral("<$Enter name of palette$>"), P.stName))
        return;
    P.stName = Name;
    PalListAppend(P, true);
    PalListBuild();
    // Found by name after the rebuild instead of assuming a position; PalAskNewName has made sure
    // that the name was free.
    LutSetSelIndex(PalListFindName(Name));
    LutFillList();
}

void LutDeletePalette(int32_t Index)
{
    // The first PalStandardCount entries cannot be deleted.
    if (Index < PalStandardCount || Index >= PalListCount())
        return;
    const QString Question =
        LngTranslateFmt(QStringLiteral("<$Are you sure to delete palette \"%s\" from list?$>"),
                        {PalListGetName(Index)}, kLutSection);
    if (!MsgConfirm({Question}))
        return;
    const QString Path = PalList[size_t(Index)].stFilePath;
    if (!Path.isEmpty() && QFileInfo(Path).isFile())
        QFile::remove(Path);
    // With 12 entries, deleting index 11 moves the selection to 10. Deleting an earlier selected
    // entry keeps the number, which then stands for the entry that followed it.
    if (Index == PalListCount() - 1)
        LutSelIndex = Index - 1;
    PalList.erase(PalList.begin() + Index);
    LutFillList();
    LutShowPreview();
}

void LutExportPalette()
{
    tPalette P;
    if (!PalListGet(LutSelIndex, P))
        return;
    TSaveDialogVo Dlg;
    Dlg.SetNeedShowPreview(false);
    Dlg.SetTitle(LngTranslate(QStringLiteral("<$Save$>"), kLutSection));
    Dlg.SetFilter(XmlFilter());
    Dlg.SetFileName(P.stName);
    if (!Dlg.Execute() || Dlg.FileName().isEmpty() || Dlg.FilterIndex() != 1)
        return;
    // The palette is saved under the name of the chosen file, so "a.b.xml" gives "a.b". Only the
    // local P is renamed, not the list entry.
    P.stName = QFileInfo(Dlg.FileName()).completeBaseName();
    try {
        PalWriteFile(P, Dlg.FileName());
    } catch (const std::exception &E) {
        MsgError({QString::fromLocal8Bit(E.what())});
    }
}

void LutCloseApply(bool Apply)
{
    const int32_t A = LutImgIndex;
    // Cancel restores only if the same buffer is active and the recorded image is still valid, so
    // another image does not receive this palette.
    if (!Apply) {
        // The image gets back exactly what it had at show time, whatever the
        // clicks in between gave it.
        if (g_shown.Buff != ActImgBuff || g_shown.Index != A || !ImgIndexValid(ActImgBuff, A))
            return;
        tImg &Img = ImgSlot(ActImgBuff, A);
        Img.DataHdrImg.IndexPalette = g_shown.IndexPalette;
        Img.DataHdrImg.ImgPal = g_shown.ImgPal;
        tRangePalette *R = nullptr;
        // Clicks apply to range 0, so its short palette is put back too, provided that it was
        // recorded and the range still exists.
        if (g_shown.Range0 && ImgGetRangePalette(ActImgBuff, A, R) && R && !R->SubItems.empty())
            R->SubItems[0].ShortPal = *g_shown.Range0;
        ImgPostDataChanged(ActImgBuff, A, 0);
        EvtPostWnd(ActImgBuff, EvtWndRender, A);
        return;
    }
    // OK applies the selection to the image's active range, or passes -1 if the image is no longer
    // valid.
    const int32_t S = ImgIndexValid(ActImgBuff, A) ? ImgGetActRange(ActImgBuff, A) : -1;
    PalApplyToImage(ActImgBuff, A, S, LutSelIndex);
}

void LutEditPalette(int32_t Index) { PalEdOpen(Index); }

// Deleting a null pointer does nothing, so this also works if neither window was opened. The
// QPointers clear themselves, and resetting g_shown drops its buffer pointer.
void LutDone()
{
    delete LUTForm.data();
    delete SelectPaletteForm.data();
    LutSelIndex = 0;
    LutOrigIndex = -1;
    LutImgIndex = -1;
    g_shown = TShownState();
}
