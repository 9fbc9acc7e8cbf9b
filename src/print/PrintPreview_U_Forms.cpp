// The print object's windows: made on first use, every event of theirs
// answered here.
#include "print/PrintPreview_U.h"

#include "print/PrintSettingsChange_F.h"
#include "print/PrintSettings_F.h"
#include "print/PrintView_F.h"
#include "services/LanguageTranslator_L.h"
#include "services/Service_L_Ctrl.h"

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>

#include <algorithm>

TPrintObject::~TPrintObject()
{
    // Both windows are made without a parent, so this object owns them and deletes them itself; a
    // window never made is null here and delete does nothing.
    delete FViewForm;
    delete FSettingsForm;
}

TPrintViewForm *TPrintObject::ViewForm()
{
    if (!FViewForm)
        ConnectForms();
    return FViewForm;
}

TPrintSettingsForm *TPrintObject::SettingsForm()
{
    if (!FSettingsForm)
        ConnectForms();
    return FSettingsForm;
}

void TPrintObject::ConnectForms()
{
    // The windows are made as a pair and either accessor may ask first, so a second call must
    // leave the existing pair alone.
    if (FViewForm)
        return;
    FSettingsForm = new TPrintSettingsForm;
    FViewForm = new TPrintViewForm;
    // Kept at 1 or more because UpdatePrinterInfo divides the printer's resolution by it.
    FScreenPpi = std::max(1, FViewForm->logicalDpiX());
    TPrintViewForm &V = *FViewForm;
    TPrintSettingsForm &S = *FSettingsForm;
    V.move(PreviewLeft, PreviewTop);
    V.resize(PreviewWidth, PreviewHeight);
    S.move(SettingsLeft, SettingsTop);
    V.SetWrapComments(FWrapComment);
    for (int32_t Side = pmLeft; Side <= pmBottom; ++Side)
        S.SetMarginPosition(Side, FPrintMargin[size_t(Side)]);

    V.PreviewPaintBox->OnPaint = [this](QPainter &P, const QRect &Clip) { PaintPreview(P, Clip); };
    const auto Relayout = [this] {
        LayoutPreview(FViewForm->PreviewPaintBox->width(), FViewForm->PreviewPaintBox->height());
        FViewForm->PreviewPaintBox->update();
    };
    V.OnFormResize = Relayout;
    V.OnSplitterMove = Relayout;
    V.OnCommentApply = [this] {
        for (int32_t I = 0; I < MaxObjects; ++I)
            FComments[size_t(I)] = FViewForm->arrCommentsMemo[size_t(I)]->toPlainText();
        Invalidate();
    };
    // The bar runs backwards: its highest position means no reduction. With a maximum of 10 and a
    // value of 7 the coefficient becomes 3.
    V.OnObjSizeChange = [this] {
        FObjDecCoeff = FViewForm->tbarObjSize->maximum() - FViewForm->tbarObjSize->value();
        Invalidate();
    };
    V.OnSettingsClick = [this] { ShowSettings(); };
    V.OnPrinterSetupExecute = [this] {
        if (PrintPrinterSetup())
            PrinterChanged();
    };
    V.OnPrintClick = [this] { PrintPage(); };
    V.OnSavePreview = [this] { SaveAsMetafile(); };
    // Keeps the window's last place and size in the members, drops the callers' pointers without
    // deleting what they point to, and takes the settings window down too.
    V.OnFormHide = [this] {
        PreviewLeft = FViewForm->x();
        PreviewTop = FViewForm->y();
        PreviewWidth = FViewForm->width();
        PreviewHeight = FViewForm->height();
        // Hiding empties the comments and the callers' data.
        for (auto &C : FComments)
            C.clear();
        FUserData.fill(nullptr);
        FVisible = false;
        if (FSettingsForm->isVisible())
            FSettingsForm->hide();
    };

    // Copies the list's check marks into FFieldChecked, except that the last field goes through
    // SetFieldChecked: with 4 fields, rows 0 to 2 are written directly and row 3 by that call.
    S.OnCheckBoxCheck = [this] {
        const int32_t Last = FFieldsNum - 1;
        for (int32_t F = 0; F < Last && F < FSettingsForm->chlbFields->count(); ++F)
            FFieldChecked[size_t(F)] = FSettingsForm->chlbFields->item(F)->checkState() == Qt::Checked;
        if (Last < FSettingsForm->chlbFields->count())
            SetFieldChecked(Last, FSettingsForm->chlbFields->item(Last)->checkState() == Qt::Checked);
        BuildFieldGroups();
        // isVisible() is false for a box inside a closed window, so the comparison counts only
        // while the preview is open. The box can change the room left for the paper; a width of -1
        // matches no real width and makes the next paint lay the page out again.
        if (FViewForm->grbxComments->isVisible() != CommentsChecked() && FVisible) {
            FViewForm->grbxComments->setVisible(CommentsChecked());
            FLaidW = -1;
        }
        if (!FVisible)
            FViewForm->grbxComments->setVisible(CommentsChecked());
        Invalidate();
    };
    S.OnCheckBoxClick = [this] {
        const int32_t F = FSettingsForm->chlbFields->currentRow();
        if (F >= 0 && F < FFieldsNum)
            FSettingsForm->stSample->setFont(FFieldFont[size_t(F)]);
    };
    S.OnFontChange = [this](const QFont &Font, const std::vector<int32_t> &Items) {
        for (const int32_t F : Items)
            SetFieldFont(F, Font);
        Invalidate();
    };
    S.OnChangeMargin = [this](int32_t Side, int32_t Value) {
        if (!MarginAllowed(TPrintMargin(Side), Value))
            return false;
        FPrintMargin[size_t(Side)] = Value;
        Invalidate();
        return true;
    };
    S.OnTitleChange = [this] {
        for (int32_t I = 0; I < FObjNum; ++I)
            FTitles[size_t(I)] = FSettingsForm->GetTitle(I);
        Invalidate();
    };
    SyncSettingsForm();
    SyncObjNum();
}

void TPrintObject::SyncSettingsForm()
{
    if (!FSettingsForm)
        return;
    QListWidget *L = FSettingsForm->chlbFields;
    // Must be in place before the rows are touched. Otherwise the first row's change would run
    // OnCheckBoxCheck, which would read rows not yet filled and write their marks over
    // FFieldChecked.
    const QSignalBlocker Quiet(L);
    while (L->count() > FFieldsNum)
        delete L->takeItem(L->count() - 1);
    while (L->count() < FFieldsNum)
        L->addItem(QString());
    for (int32_t F = 0; F < FFieldsNum; ++F) {
        QListWidgetItem *It = L->item(F);
        It->setFlags(It->flags() | Qt::ItemIsUserCheckable);
        It->setText(FFieldName[size_t(F)]);
        It->setCheckState(FFieldChecked[size_t(F)] ? Qt::Checked : Qt::Unchecked);
    }
    for (int32_t I = 0; I < MaxObjects; ++I)
        FSettingsForm->SetTitle(I, FTitles[size_t(I)]);
}

void TPrintObject::SyncObjNum()
{
    // FViewForm alone is tested, since ConnectForms makes the settings window before it and so
    // both exist.
    if (!FViewForm)
        return;
    for (int32_t I = 0; I < MaxObjects; ++I)
        FViewForm->arrCommentsMemo[size_t(I)]->setVisible(I < FObjNum);
    FViewForm->RealignCommentsMemo(MaxObjects, FObjNum);
    FSettingsForm->SetTitleNum(FObjNum);
}

void TPrintObject::ShowPreview(bool Modal)
{
    TPrintViewForm &V = *ViewForm();
    UpdatePrinterInfo(true);
    // Without a measured printer the margins keep their values.
    if (FMeasures.Measured) {
        const TPrintMeasures &M = FMeasures;
        // Bounds a margin in whole millimetres between the unprintable edge and the paper's size,
        // the edge winning. At 100 pixels per inch a gutter of 20 pixels is 5.08 mm, cut to 5, so
        // a margin of 3 becomes 5.
        const auto Clamp = [](int32_t &V, int32_t Gutter, int32_t Limit, double PerMm) {
            V = std::max(int32_t(Gutter / PerMm), std::min(V, int32_t(Limit / PerMm)));
        };
        Clamp(FPrintMargin[pmLeft], M.GutterLeft, M.PhysicalWidth, M.XPixPrmm);
        Clamp(FPrintMargin[pmRight], M.GutterRight, M.PhysicalWidth, M.XPixPrmm);
        Clamp(FPrintMargin[pmTop], M.GutterTop, M.PhysicalHeight, M.YPixPrmm);
        Clamp(FPrintMargin[pmBottom], M.GutterBottom, M.PhysicalHeight, M.YPixPrmm);
        for (int32_t Side = pmLeft; Side <= pmBottom; ++Side)
            FSettingsForm->SetMarginPosition(Side, FPrintMargin[size_t(Side)]);
    }
    for (int32_t I = 0; I < MaxObjects; ++I)
        V.arrCommentsMemo[size_t(I)]->setPlainText(FComments[size_t(I)]);
    // isVisibleTo tells whether the box would show once the window does, so it works while the
    // window is still closed.
    if (V.grbxComments->isVisibleTo(&V) != CommentsChecked()) {
        V.grbxComments->setVisible(CommentsChecked());
        FLaidW = -1;
    }
    V.UpdateObjSizeBar(FObjNum);
    FObjDecCoeff = 0;
    BuildFieldGroups();
    SyncObjNum();
    // An open window is only refreshed and raised; it keeps the modality it was shown with,
    // whatever Modal says.
    if (V.isVisible()) {
        Invalidate();
        SvcBringUpForm(&V);
        return;
    }
    V.IsModalState = Modal;
    // Set before show(), as Qt ignores a change of modality on a visible window.
    V.setWindowModality(Modal ? Qt::ApplicationModal : Qt::NonModal);
    FVisible = true;
    V.show();
    FLaidW = -1;
    Invalidate();
}

void TPrintObject::HidePreview()
{
    // Hiding an open window leaves the clearing to OnFormHide. Otherwise the data is cleared
    // directly, and no window is made for it.
    if (FViewForm && FViewForm->isVisible()) {
        FViewForm->hide();
        return;
    }
    for (auto &C : FComments)
        C.clear();
    FUserData.fill(nullptr);
    FVisible = false;
}

void TPrintObject::ShowSettings()
{
    TPrintSettingsForm &S = *SettingsForm();
    SyncSettingsForm();
    S.chlbFields->clearSelection();
    S.chlbFields->setCurrentRow(0);
    // Set by hand, because currentRowChanged stays silent when row 0 was the current row already.
    S.stSample->setFont(FFieldFont[0]);
    UpdatePrinterInfo(true);
    S.show();
}

void TPrintObject::ShowSettingsButton(bool Visible) { ViewForm()->btnSettings->setVisible(Visible); }

bool TPrintObject::WrapComment() const { return FViewForm ? FViewForm->WrapComments() : FWrapComment; }

void TPrintObject::SetWrapComment(bool Value)
{
    FWrapComment = Value;
    if (FViewForm)
        FViewForm->SetWrapComments(Value);
}

// Draws nothing itself: it marks the cached page as stale and asks for a repaint, and PaintPreview
// records the page again. Several calls before the next paint cost one recording.
void TPrintObject::Invalidate()
{
    FNeedUpdateMetaFile = true;
    FNeedPaintPaper = true;
    if (FViewForm)
        FViewForm->PreviewPaintBox->update();
}
