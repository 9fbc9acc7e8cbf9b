/*
 * Shows a pop-up list of tool types with check marks and carries each change of a mark over to
 * images. ToolVisShowAt makes the form when needed, fills the list from a buffer, sizes it, keeps
 * it on the screen and shows it. The buffer and the types behind the rows are kept in ToolVisBuff
 * and ToolVisTypes, so a row number is also an index into ToolVisTypes. FFilling is set while code
 * changes the marks, so that ItemChanged reacts only to the user.
 */
#include "tools/ImgWndToolVis_F.h"

#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgView_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/ScaleFormUtils_L.h"
#include "tools/ImgTool_L.h"
#include "tools/ImgWndToolVis_U.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QScreen>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <algorithm>

// A QPointer turns null by itself when the form is destroyed, so the null tests here hold however
// it goes.
QPointer<TImgWndToolVisForm> ImgWndToolVisForm;

TImgWndToolVisForm::TImgWndToolVisForm(QWidget *Parent) : QWidget(Parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("ImgWndToolVisForm"));
    setWindowTitle(QStringLiteral("Tool visibility"));
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    resize(171, 287);
    auto *L = new QVBoxLayout(this);
    L->setContentsMargins(0, 0, 0, 4);
    L->setSpacing(4);
    clbToolVisList = new QListWidget(this);
    clbToolVisList->setObjectName(QStringLiteral("clbToolVisList"));
    L->addWidget(clbToolVisList, 1);
    auto *Row = new QHBoxLayout;
    Row->setContentsMargins(6, 0, 5, 0);
    btnCheckAll = new QPushButton(QStringLiteral("Check all"), this);
    btnCheckAll->setObjectName(QStringLiteral("btnCheckAll"));
    btnUncheckAll = new QPushButton(QStringLiteral("Uncheck all"), this);
    btnUncheckAll->setObjectName(QStringLiteral("btnUncheckAll"));
    Row->addWidget(btnCheckAll);
    Row->addStretch(1);
    Row->addWidget(btnUncheckAll);
    L->addLayout(Row);
    ScaleApplyFontGrowth(this);
    connect(clbToolVisList, &QListWidget::itemChanged, this, [this](QListWidgetItem *I) { ItemChanged(I); });
    connect(btnCheckAll, &QPushButton::clicked, this, [] { ToolVisApplyAll(true); });
    connect(btnUncheckAll, &QPushButton::clicked, this, [] { ToolVisApplyAll(false); });
}

void TImgWndToolVisForm::ItemChanged(QListWidgetItem *Item)
{
    if (FFilling || !Item)
        return;
    const bool On = Item->checkState() == Qt::Checked;
    if (!ToolVisApplyOne(clbToolVisList->row(Item), On)) {
        // Nothing took the change: the mark goes back.
        FFilling = true;
        // This emits itemChanged again; without the flag the rollback would be applied as a new
        // change.
        Item->setCheckState(On ? Qt::Unchecked : Qt::Checked);
        FFilling = false;
    }
}

// The width is the widest text or both buttons plus 10, then 30 more. With texts up to 120 and
// buttons of 70 and 80 it is max(120, 160) + 30 = 190.
void TImgWndToolVisForm::FitToList()
{
    const QFontMetrics M(clbToolVisList->font());
    int32_t W = 0;
    for (int32_t I = 0; I < clbToolVisList->count(); ++I)
        W = std::max(W, int32_t(M.horizontalAdvance(clbToolVisList->item(I)->text())));
    W = std::max(W, int32_t(btnCheckAll->sizeHint().width() + btnUncheckAll->sizeHint().width() + 10));
    const int32_t RowH = clbToolVisList->count() > 0 ? clbToolVisList->sizeHintForRow(0) : 17;
    // The room below the list as laid out now, also before a first showing.
    layout()->activate();
    const int32_t Below = height() - clbToolVisList->height();
    resize(W + 30, RowH * clbToolVisList->count() + 5 + std::max(Below, btnCheckAll->sizeHint().height() + 8));
}

void TImgWndToolVisForm::showEvent(QShowEvent *Event)
{
    QWidget::showEvent(Event);
    FitToList();
}

void ToolVisCreateForm()
{
    if (ImgWndToolVisForm)
        return;
    ImgWndToolVisForm = new TImgWndToolVisForm();
    LngTranslateControl(ImgWndToolVisForm);
}

// Forgets the buffer and the types too, so that no pointer to a buffer outlives the form here.
void ToolVisFormDone()
{
    delete ImgWndToolVisForm.data();
    ImgWndToolVisForm = nullptr;
    ToolVisBuff = nullptr;
    ToolVisTypes.clear();
}

bool ToolVisFormExists() { return !ImgWndToolVisForm.isNull(); }

bool ToolVisShowForm()
{
    if (!ImgWndToolVisForm)
        return false;
    ImgWndToolVisForm->show();
    return true;
}

void ToolVisFillList(PImgBuffer Buff)
{
    // Kept even without a form; ToolVisTypes then stays as it was.
    ToolVisBuff = Buff;
    if (!ImgWndToolVisForm)
        return;
    TImgWndToolVisForm &F = *ImgWndToolVisForm;
    F.FFilling = true;
    F.clbToolVisList->clear();
    ToolVisTypes = ToolVisListTypes(Buff);
    const int32_t N = Buff ? ImgBuffGetActive(Buff) : -1;
    for (int32_t T : ToolVisTypes) {
        auto *Item = new QListWidgetItem(ImgToolTypeName(T), F.clbToolVisList);
        Item->setFlags(Item->flags() | Qt::ItemIsUserCheckable);
        // The marks show the state of the active image only; without a valid one every row is
        // unchecked.
        const bool On = ImgIndexValid(Buff, N) && ImgIsToolBkgVisible(Buff, N, T);
        Item->setCheckState(On ? Qt::Checked : Qt::Unchecked);
    }
    F.FFilling = false;
}

// Marks every row and applies it to the selected images of ToolVisBuff; without a buffer only the
// marks change. As FFilling silences ItemChanged, the images are set directly here, and the
// summary hook runs once at the end instead of per row.
bool ToolVisApplyAll(bool Checked)
{
    if (!ImgWndToolVisForm)
        return false;
    TImgWndToolVisForm &F = *ImgWndToolVisForm;
    const QVector<int32_t> Images = ToolVisBuff ? ImgBuffGetSelectedList(ToolVisBuff) : QVector<int32_t>();
    F.FFilling = true;
    F.clbToolVisList->setUpdatesEnabled(false);
    for (int32_t R = 0; R < F.clbToolVisList->count() && size_t(R) < ToolVisTypes.size(); ++R) {
        F.clbToolVisList->item(R)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
        for (int32_t I : Images)
            ToolVisApplyToImage(ToolVisBuff, I, ToolVisTypes[size_t(R)], Checked);
    }
    if (ToolVisSummaryHook)
        ToolVisSummaryHook();
    F.clbToolVisList->setUpdatesEnabled(true);
    F.FFilling = false;
    return true;
}

bool ToolVisShowAt(PImgBuffer Buff, int32_t X, int32_t Y)
{
    ToolVisCreateForm();
    TImgWndToolVisForm &F = *ImgWndToolVisForm;
    // Filled and sized first, so that the whole pop-up stays on the screen
    // from its first showing on.
    ToolVisFillList(Buff);
    F.FitToList();
    QRect R(X, Y, F.width(), F.height());
    // A point outside every screen falls back to the primary one.
    if (const QScreen *S = QGuiApplication::screenAt(QPoint(X, Y)) ? QGuiApplication::screenAt(QPoint(X, Y))
                                                                     : QGuiApplication::primaryScreen()) {
        const QRect Work = S->availableGeometry();
        // With a work area ending at 1919, X = 1850 and a width of 190, the right edge 2039 is
        // moved to 1919 and the left edge becomes 1730.
        if (R.right() > Work.right())
            R.moveRight(Work.right());
        if (R.bottom() > Work.bottom())
            R.moveBottom(Work.bottom());
        // Left and top come last, so a pop-up larger than the work area keeps its upper left
        // corner visible.
        R.moveLeft(std::max(R.left(), Work.left()));
        R.moveTop(std::max(R.top(), Work.top()));
    }
    F.move(R.topLeft());
    return ToolVisShowForm();
}
