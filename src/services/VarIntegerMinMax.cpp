#include "services/VarIntegerMinMax.h"

#include "core/Format_L.h"
#include "services/DataModule.h"
#include "services/StrGrid_L.h"

#include <QtCore/QEvent>
#include <QtCore/QSignalBlocker>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <algorithm>

namespace {

bool CanFocus(const QWidget *W)
{
    return W != nullptr && W->isVisible() && W->isEnabled() && W->focusPolicy() != Qt::NoFocus;
}

void FocusEdit(QLineEdit *Edit)
{
    if (CanFocus(Edit)) {
        Edit->setFocus(Qt::OtherFocusReason);
        Edit->deselect();
    }
}

int32_t DefaultRowHeight(const QTableWidget *Grid)
{
    return Grid->verticalHeader()->defaultSectionSize();
}

} // namespace

// ---------------------------------------------------------------------------
// The row.

TVarIntegerMinMax::TVarIntegerMinMax(const QString &varName, const QString &varIdent, int32_t varVal,
                                     int32_t varMin, int32_t varMax, bool isWithButton)
    : TVarInteger(varName, varIdent), FMin(varMin), FMax(varMax), FIsWithButton(isWithButton)
{
    // Both tests look at the given value, so with the bounds the wrong way
    // round a value between them ends at the maximum.
    if (varVal < varMin)
        SetVariableVal(varMin);
    if (varMax < varVal)
        SetVariableVal(varMax);
    if (varMin <= varVal && varVal <= varMax)
        SetVariableVal(varVal);
}

TVarIntegerMinMax::~TVarIntegerMinMax()
{
    delete FEd;
}

void TVarIntegerMinMax::ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow)
{
    if (sgVarEditor == nullptr)
        return;
    FPropEd = sgVarEditor;
    if (FEd != nullptr)
        HideEditor();
    FEd = new TVarIntegerMinMaxEditor(this);
    FEd->Init();
    FEd->FStartValue = FVal;
    if (FIsWithButton)
        FEd->LayoutWithButton(sgVarEditor, ACol, ARow);
    else
        FEd->LayoutInline(sgVarEditor, ACol, ARow);
    {
        const QSignalBlocker Quiet(FEd->FTrack);
        FEd->FTrack->setRange(FMin / Coeff(), FMax / Coeff());
        FEd->FTrack->setValue(FVal / Coeff());
        FEd->FTrack->setPageStep(1);
    }
    FEd->FEdit->setText(ToString());
    FocusEdit(FEd->FEdit);
}

void TVarIntegerMinMax::HideEditor()
{
    if (FEd == nullptr)
        return;
    const std::shared_ptr<TVariable> Keep = weak_from_this().lock();
    // The drop-down panel still open: what was typed is kept.
    if (FEd->FVisible)
        FEd->ApplyValue(true);
    // Storing the value may have told a client who closed the editor.
    if (FEd == nullptr)
        return;
    TVarIntegerMinMaxEditor *Ed = FEd;
    FEd = nullptr;
    delete Ed;
}

void TVarIntegerMinMax::DrawValue(QTableWidget *, int32_t, int32_t, QPainter *) {}

void TVarIntegerMinMax::PropKeyPress(QChar) {}

void TVarIntegerMinMax::PropMouseDown(int32_t, int32_t) {}

void TVarIntegerMinMax::ChangeFieldName(const QString &stNewName)
{
    FName = stNewName;
}

// ---------------------------------------------------------------------------
// The editor.

TVarIntegerMinMaxEditor::TVarIntegerMinMaxEditor(TVarIntegerMinMax *VarInst) : FVarInst(VarInst) {}

TVarIntegerMinMaxEditor::~TVarIntegerMinMaxEditor()
{
    // Hidden now, freed later: the editor may be closed from inside a key
    // handler of its own edit box.
    for (QWidget *W : {static_cast<QWidget *>(FBtnDown), static_cast<QWidget *>(FTrack),
                       static_cast<QWidget *>(FPanel), static_cast<QWidget *>(FEdit)})
        if (W != nullptr) {
            W->removeEventFilter(this);
            W->hide();
            W->deleteLater();
        }
}

void TVarIntegerMinMaxEditor::Init()
{
    FEdit = new QLineEdit();
    FBtnDown = new QToolButton();
    FPanel = new QFrame();
    FTrack = new QSlider(Qt::Horizontal, FPanel);
    FVal = FVarInst->GetVariableVal();
    FEdit->installEventFilter(this);
    QObject::connect(FBtnDown, &QToolButton::clicked, this, [this] { BtnDownClick(); });
    FTrack->setValue(FVal);
    QObject::connect(FTrack, &QSlider::valueChanged, this, [this] { TrackChange(); });
    FTrack->installEventFilter(this);
    IsTrackShow = false;
}

QRect TVarIntegerMinMaxEditor::PlaceCommon(QTableWidget *Grid, int32_t ACol, int32_t ARow)
{
    QWidget *Host = GridHost(Grid);
    const QRect Cell = GridCellRectInHost(Grid, ACol, ARow);
    FEdit->setParent(Host);
    FBtnDown->setParent(Host);
    FPanel->setParent(Host);
    for (QWidget *W : {static_cast<QWidget *>(FEdit), static_cast<QWidget *>(FBtnDown),
                       static_cast<QWidget *>(FPanel), static_cast<QWidget *>(FTrack)})
        W->hide();
    FEdit->setFont(Grid->font());
    FPanel->setFont(Grid->font());
    QPalette Pal = FPanel->palette();
    Pal.setColor(QPalette::Window, Pal.color(QPalette::Dark));
    FPanel->setPalette(Pal);
    FPanel->setAutoFillBackground(true);
    FPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    FTrack->setTickPosition(QSlider::NoTicks);
    return Cell;
}

void TVarIntegerMinMaxEditor::LayoutInline(QTableWidget *Grid, int32_t ACol, int32_t ARow)
{
    const QRect Cell = PlaceCommon(Grid, ACol, ARow);
    const int32_t RowH = DefaultRowHeight(Grid);
    const int32_t EditW =
        QFontMetrics(Grid->font()).horizontalAdvance(QString::number(FVarInst->FMax) + QLatin1Char('0')) + 6;
    FEdit->setGeometry(Cell.left(), Cell.top(), EditW, RowH);
    const int32_t PanelLeft = Cell.left() + EditW;
    FPanel->setGeometry(PanelLeft, Cell.top(), std::max(0, Cell.left() + Cell.width() - PanelLeft), RowH);
    FTrack->setGeometry(2, 0, std::max(0, FPanel->width() - 4), RowH);
    ControlSetAnchors(FEdit, akLeft | akTop | akRight);
    ControlSetAnchors(FPanel, akLeft | akTop | akRight);
    FPanel->show();
    FTrack->show();
    FEdit->show();
    FBtnDown->hide();
}

void TVarIntegerMinMaxEditor::LayoutWithButton(QTableWidget *Grid, int32_t ACol, int32_t ARow)
{
    const QRect Cell = PlaceCommon(Grid, ACol, ARow);
    const int32_t RowH = DefaultRowHeight(Grid);
    FEdit->setGeometry(Cell.left(), Cell.top(), Cell.width(), RowH);

    const TDataMod *Glyphs = DataModNeeded();
    if (!Glyphs->ImageList1.Images.empty()) {
        const QImage &Arrow = Glyphs->ImageList1.Images[0];
        FBtnDown->setIcon(QIcon(QPixmap::fromImage(Arrow)));
        FBtnDown->setIconSize(Arrow.size());
    }
    FBtnDown->setText(QString());
    FBtnDown->setFont(Grid->font());
    const QRect E = FEdit->geometry();
    FBtnDown->setGeometry(E.left() + E.width() - 18 - 2, E.top() + 2, 18, E.height() - 4);

    const int32_t PanelH = RowH > 28 ? RowH : 30;
    FPanel->setGeometry(E.left(), E.top() + E.height(), E.width(), PanelH);
    // No room below the cell inside the grid: the panel opens above it.
    const int32_t GridBottom = GridHost(Grid) == Grid ? Grid->height() : Grid->y() + Grid->height();
    if (Cell.top() + Cell.height() + PanelH > GridBottom)
        FPanel->move(E.left(), Cell.top() - PanelH);
    FTrack->setGeometry(2, 0, std::max(0, FPanel->width() - 4), 22);
    ControlSetAnchors(FEdit, akLeft | akTop | akRight);
    ControlSetAnchors(FPanel, akLeft | akTop | akRight);

    FPanel->hide();
    FTrack->hide();
    FEdit->show();
    FBtnDown->show();
    FBtnDown->raise();
}

bool TVarIntegerMinMaxEditor::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == FEdit) {
        if (Event->type() == QEvent::KeyPress) {
            const auto *K = static_cast<QKeyEvent *>(Event);
            if (K->key() == Qt::Key_Escape)
                return EditKeyPress(QChar(27));
            if (K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter)
                return EditKeyPress(QChar(13));
            // Only typed characters are filtered; editing keys and shortcuts
            // (copy, paste, undo) reach the edit box.
            const QString T = K->text();
            if (T.size() == 1 && T[0].isPrint())
                return EditKeyPress(T[0]);
        } else if (Event->type() == QEvent::KeyRelease) {
            EditKeyUp();
        }
    } else if (Watched == FTrack && Event->type() == QEvent::MouseButtonRelease) {
        TrackMouseUp();
    }
    return false;
}

bool TVarIntegerMinMaxEditor::EditKeyPress(QChar Key)
{
    if (Key == QChar(27)) {
        CancelEdit();
        return false;
    }
    if (Key == QChar(13)) {
        ApplyValue(true);
        return true;
    }
    return !((Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) || Key == QLatin1Char('-') || Key == QChar(8));
}

void TVarIntegerMinMaxEditor::EditKeyUp()
{
    if (FEdit == nullptr || !FEdit->text().isEmpty())
        return;
    FVal = FVarInst->FMin;
    // The track shows the minimum in its own units, and quietly: an emptied
    // edit box stays empty for the next number to be typed.
    const QSignalBlocker Quiet(FTrack);
    FTrack->setValue(FVarInst->FMin / FVarInst->Coeff());
}

void TVarIntegerMinMaxEditor::TrackChange()
{
    FVal = FTrack->value();
    FEdit->setText(QString::number(int64_t(FTrack->value()) * FVarInst->Coeff()));
    FocusEdit(FEdit);
    if (FVarInst->FSmoothApply)
        ApplyValue(false);
}

void TVarIntegerMinMaxEditor::TrackMouseUp()
{
    if (!FVarInst->FSmoothApply)
        ApplyValue(false);
}

void TVarIntegerMinMaxEditor::BtnDownClick()
{
    if (IsTrackShow)
        HideTrack();
    else
        ShowTrack();
    FocusEdit(FEdit);
}

void TVarIntegerMinMaxEditor::ShowTrack()
{
    FVisible = true;
    if (FVarInst->FIsWithButton) {
        FPanel->show();
        FPanel->raise();
        FTrack->show();
        IsTrackShow = true;
    } else {
        FEdit->show();
        FPanel->show();
        FTrack->show();
        FBtnDown->hide();
    }
}

void TVarIntegerMinMaxEditor::HideTrack()
{
    FVisible = false;
    if (FVarInst->FIsWithButton) {
        FPanel->hide();
        FTrack->hide();
        IsTrackShow = false;
    } else {
        FEdit->hide();
        FPanel->hide();
        FTrack->hide();
        FBtnDown->hide();
    }
}

void TVarIntegerMinMaxEditor::ApplyValue(bool bClose)
{
    if (bClose)
        HideTrack();
    int32_t V = 0;
    if (!TryStrToInt(FEdit->text().trimmed(), V))
        V = FVarInst->FMin;
    if (V > FVarInst->FMax)
        V = FVarInst->FMax;
    if (V < FVarInst->FMin)
        V = FVarInst->FMin;
    FVal = V;
    // A client told of the change may close the editor (and with it this
    // object) or drop the row: nothing of either is touched afterwards.
    const QPointer<QTableWidget> Grid = FVarInst->FPropEd;
    FVarInst->SetVariableVal(V);
    if (bClose && Grid && CanFocus(Grid))
        Grid->setFocus(Qt::OtherFocusReason);
}

void TVarIntegerMinMaxEditor::CancelEdit()
{
    FVisible = false;
    FVal = FStartValue;
    FEdit->setText(QString::number(FVal));
    const QPointer<TVarIntegerMinMaxEditor> Alive(this);
    ApplyValue(true);
    if (!Alive)
        return;
    FEdit->hide();
    FBtnDown->hide();
    FTrack->hide();
    FPanel->hide();
}
