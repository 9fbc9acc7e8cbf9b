// The property grid's painting, its mouse and keyboard handling, its editor
// buttons and the placing of the rows' push buttons.
#include "services/PropEditor.h"

#include "platform/Messages.h"
#include "services/ColorQt_L.h"
#include "services/GridForm_F.h"
#include "services/MsgReceiver_F.h"
#include "services/ServiceFunctions.h"
#include "services/VarBoolean.h"
#include "services/VariableImpl.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyledItemDelegate>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>

namespace {

// Every cell of the grid is painted by the grid itself.
class TPropGridDelegate : public QStyledItemDelegate {
public:
    // The parent owns the delegate, while the editor pointer is only borrowed for the painting
    // calls.
    TPropGridDelegate(TPropEditor *PropEditor, QObject *Parent)
        : QStyledItemDelegate(Parent), FPropEditor(PropEditor)
    {
    }
    // The base class painting is not called, so none of the style's own selection or focus look
    // appears. What the grid draws is the whole look of the cell.
    void paint(QPainter *Painter, const QStyleOptionViewItem &Option, const QModelIndex &Index) const override
    {
        FPropEditor->GridDrawCell(Painter, Index.column(), Index.row(), Option.rect);
    }

private:
    TPropEditor *FPropEditor;
};

} // namespace

// Meant to run once for each new grid: a second run on the same grid would connect every handler
// twice. The editor is the context of each connection, so they end with it.
void TPropEditor::HookUpInput()
{
    QTableWidget *G = PropertyEditor;
    G->setItemDelegate(new TPropGridDelegate(this, G));
    // A rebuild moves the current cell as a side effect, and FRebuilding keeps that from counting
    // as a selection. The signal gives the row first, while the handlers here take the column
    // first.
    connect(G, &QTableWidget::currentCellChanged, this, [this](int Row, int Col, int, int) {
        if (!FRebuilding)
            OnSelectCell(Col, Row);
    });
    connect(G, &QTableWidget::cellClicked, this, [this] {
        if (!FTT.IsReadOnly(PropertyEditor->currentRow()))
            FieldClick();
    });
    // Editors and push buttons lie over the cells and do not follow the contents. A scroll
    // therefore closes the open editor and places the buttons of the rows anew.
    const auto Scrolled = [this] {
        if (FVarList.Count() > 0 && FPrevListIndex >= 0)
            HidePrevEditor();
        PlaceButtons();
    };
    connect(G->verticalScrollBar(), &QScrollBar::valueChanged, this, Scrolled);
    connect(G->horizontalScrollBar(), &QScrollBar::valueChanged, this, Scrolled);
    // The two buttons are shared by all rows, so a click acts on the variable selected last.
    // FPrevListIndex counts in the variable list and has to be turned into a grid row before the
    // editor can be placed.
    for (QToolButton *B : {FfmGrid->bnArrow, FfmGrid->bnPoints})
        connect(B, &QToolButton::clicked, this, [this] {
            if (FVarList.Count() > 0 && FPrevListIndex >= 0)
                FVarList.Get(FPrevListIndex)->ShowEditor(PropertyEditor, 1, FTT.GetGridID(FPrevListIndex));
        });
    // Widths set by the program raise FSettingWidths and are ignored. Only a drag by the user
    // leaves the mark that the mouse release on the header looks for.
    connect(G->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!FSettingWidths)
            FUserSizedColumn = true;
    });
    // Mouse events arrive at the viewport of the grid, keys, focus and size changes at the grid
    // itself, and the release that ends a column drag at the viewport of the header.
    FWatched = {G, G->viewport(), G->horizontalHeader()->viewport()};
    for (QObject *W : FWatched)
        W->installEventFilter(this);
}

// The filter only observes: each path returns false, also the one through GridKeyPress, so the
// grid still handles every event itself afterwards.
bool TPropEditor::eventFilter(QObject *Watched, QEvent *Event)
{
    // Only the events used here reach the grid: the filter also sees the
    // events of a grid being destroyed, which is a grid no more.
    switch (Event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::FocusIn:
    case QEvent::Resize:
        break;
    default:
        return false;
    }
    QTableWidget *G = PropertyEditor;
    if (G == nullptr)
        return false;
    if (Watched == G->viewport()) {
        if (Event->type() == QEvent::MouseButtonPress) {
            const QPoint Pos = static_cast<QMouseEvent *>(Event)->position().toPoint();
            const QModelIndex Ix = G->indexAt(Pos);
            // A press on the current cell changes no cell, yet selects it again.
            if (Ix.isValid() && Ix == G->currentIndex())
                OnSelectCell(Ix.column(), Ix.row());
            MouseDown(Pos);
        } else if (Event->type() == QEvent::MouseButtonDblClick) {
            // The click position is renewed first, because the group test below reads the row from
            // it.
            MouseDown(static_cast<QMouseEvent *>(Event)->position().toPoint());
            if (FTT.IsGroup(FClickPos.y()))
                ToggleGroup(FClickPos.y());
        }
    } else if (Watched == G) {
        switch (Event->type()) {
        case QEvent::KeyPress:
            return GridKeyPress(static_cast<QKeyEvent *>(Event));
        case QEvent::FocusIn:
            // With the mark cleared, the next selection of the same value cell is no longer
            // skipped by OnSelectCell and shows the editor again.
            FIsEditorShow = false;
            break;
        case QEvent::Resize:
            ResizeColumns();
            break;
        default:
            break;
        }
    } else if (Watched == G->horizontalHeader()->viewport() && Event->type() == QEvent::MouseButtonRelease) {
        // The columns are fitted once, when the drag ends, and not at every step of it. A release
        // without a drag changes nothing.
        if (FUserSizedColumn) {
            FUserSizedColumn = false;
            ResizeColumns();
        }
    }
    return false;
}

void TPropEditor::MouseDown(const QPoint &Pos)
{
    QTableWidget *G = PropertyEditor;
    // A cell position, not a pixel position: x holds the column and y the row, each -1 where the
    // press hit no cell.
    FClickPos = QPoint(G->columnAt(Pos.x()), G->rowAt(Pos.y()));
    GridSetPressPos(G, Pos);
    const int32_t Row = FClickPos.y();
    // Only a press on the sign itself opens or closes the group here. Row 0 is left out, as it is
    // in the painting.
    if (Row > 0 && FTT.IsGroup(Row) &&
        FSign.IsClickSign(G->visualRect(G->model()->index(Row, 0)), Pos.x(), Pos.y()))
        ToggleGroup(Row);
}

bool TPropEditor::GridKeyPress(QKeyEvent *Event)
{
    // The fields take characters, not key codes, so the editing keys are turned into their control
    // characters. Any other key must yield exactly one character; arrows and the like yield none
    // and stay with the grid.
    QChar Key;
    switch (Event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Key = QChar(13);
        break;
    case Qt::Key_Escape:
        Key = QChar(27);
        break;
    case Qt::Key_Backspace:
        Key = QChar(8);
        break;
    default:
        if (Event->text().size() != 1)
            return false;
        Key = Event->text()[0];
    }
    QTableWidget *G = PropertyEditor;
    if (Key == QChar(13)) {
        // Enter opens the editor of the row from whichever column is current, hence the forced
        // show. On a group header it opens or closes the group instead.
        SelectField(1, G->currentRow(), true);
        if (FTT.IsGroup(G->currentRow()))
            ToggleGroup(G->currentRow());
    }
    // The current row is asked for again because toggling a group rebuilds the rows. Group headers
    // that get this far are dropped by FieldAction.
    if (!FTT.IsReadOnly(G->currentRow()))
        FieldKeyPress(Key);
    return false;
}

void TPropEditor::OnSelectCell(int32_t ACol, int32_t ARow)
{
    // Selecting the value cell whose editor is already up would close that editor and open it
    // again, so this one case is passed over.
    if (!(ACol == 1 && ARow == FCurRow && FIsEditorShow))
        SelectField(ACol, ARow, false);
}

// Makes a row current in three steps: close the old editor, record the new field or group, then
// show an editor if the row allows one. ForceShow replaces the condition that the value column was
// chosen.
void TPropEditor::SelectField(int32_t ACol, int32_t ARow, bool ForceShow)
{
    if (FVarList.Count() == 0)
        return;
    // Must come before FPrevListIndex takes its new value, which is how the old editor is found.
    HidePrevEditor();
    FCurRow = ARow;
    PVariable Var;
    int32_t G = -1;
    const bool IsGroup = FTT.IsGroup(ARow);
    if (IsGroup) {
        FIsGroupCurrent = true;
        FCurrentIdent = FTT.GetGroupIdent(ARow);
    } else {
        const int32_t L = FTT.GetListID(ARow);
        G = FTT.GetGridID(L);
        Var = FVarList.Get(L);
        // A row without a variable ends here with FPrevListIndex at -1, so later scrolls and
        // button clicks find nothing to act on.
        if (L < 0 || G < 0 || !Var)
            return;
        FPrevListIndex = L;
        FIsGroupCurrent = false;
        FCurrentIdent = Var->GetIdent();
    }
    // The listener hears of every valid selection, including groups, read-only rows and the name
    // column, for which no editor follows.
    if (FUserOnEditorEvents)
        FUserOnEditorEvents->ChangeField(FCurrentIdent, FIsGroupCurrent);
    if (IsGroup || FTT.IsReadOnly(ARow) || !(ForceShow || ACol == 1))
        return;
    // A custom editor opens at once. The other types first get a button in the cell, and the click
    // on that button opens the editor.
    if (Var->GetEditorType() == etCustom)
        Var->ShowEditor(PropertyEditor, 1, G);
    else
        ShowEditorButton(Var->GetEditorType(), 1, G);
    FIsEditorShow = true;
}

void TPropEditor::ShowEditorButton(tEditorType EditorType, int32_t ACol, int32_t ARow)
{
    // Both are hidden first, since the previous row may have used the other one. Every type but
    // etBtnArrow gets bnPoints.
    FfmGrid->bnArrow->hide();
    FfmGrid->bnPoints->hide();
    QToolButton *B = EditorType == etBtnArrow ? FfmGrid->bnArrow : FfmGrid->bnPoints;
    PlaceEditorInCell(B, PropertyEditor, ACol, ARow);
}

// May be called at any time: without a previous field it only resets the two marks. The variable
// can be gone from the list by now, so it is tested before use.
void TPropEditor::HidePrevEditor()
{
    if (FPrevListIndex >= 0) {
        if (const PVariable V = FVarList.Get(FPrevListIndex))
            V->HideEditor();
        if (FfmGrid) {
            FfmGrid->bnArrow->hide();
            FfmGrid->bnPoints->hide();
        }
    }
    FPrevListIndex = -1;
    FIsEditorShow = false;
}

void TPropEditor::ToggleGroup(int32_t ARow)
{
    // The editor is closed and the identifier read while the row numbers still hold; Rebuild at
    // the end lays the rows out anew.
    HidePrevEditor();
    TPropEditorMsgRcvrForm *R = PropEditorMsgRcvrForm;
    const QString Ident = FTT.GetGroupIdent(ARow);
    // Messages go out only for a client that has set a handler for group changes; the group itself
    // opens or closes in either case.
    const bool Hooked = R && R->GetUserOnGroupStateChange(FMsgReceiverClientID);
    if (FTT.IsOpened(ARow)) {
        FTT.CloseGroupRow(ARow);
        if (Hooked) {
            // The identifier is handed over before posting, because the message carries only the
            // client's number and is handled later.
            R->SetGroupClose(FMsgReceiverClientID, Ident);
            PlatPostMessage(R, EM_GROUPCLOSE, 0, FMsgReceiverClientID);
        }
    } else {
        FTT.OpenGroupRow(ARow, QString());
        if (Hooked) {
            R->SetGroupOpen(FMsgReceiverClientID, Ident);
            PlatPostMessage(R, EM_GROUPOPEN, 0, FMsgReceiverClientID);
        }
    }
    Rebuild();
}

void TPropEditor::FieldClick()
{
    FieldAction([this](IVariable *Var, int32_t Row) { Var->PropMouseDown(PropertyEditor->currentColumn(), Row); });
}

void TPropEditor::FieldKeyPress(QChar Key)
{
    FieldAction([Key](IVariable *Var, int32_t) { Var->PropKeyPress(Key); });
}

// Common path of clicks and keys: finds the variable of the current row, makes it the current
// field, runs the action and then tells the listener. Group headers and rows without a variable
// are ignored.
void TPropEditor::FieldAction(const std::function<void(IVariable *Var, int32_t Row)> &Action)
{
    if (FVarList.Count() == 0)
        return;
    const int32_t Row = PropertyEditor->currentRow();
    const PVariable Var = FVarList.Get(FTT.GetListID(Row));
    if (FTT.IsGroup(Row) || !Var)
        return;
    FPrevListIndex = FTT.GetListID(Row);
    FIsGroupCurrent = false;
    FCurrentIdent = Var->GetIdent();
    Action(Var.get(), Row);
    if (FUserOnEditorEvents)
        FUserOnEditorEvents->ChangeField(FCurrentIdent, false);
}

void TPropEditor::PlaceButtons()
{
    // Table entries count from 1. An entry whose Grid_ID is -1 has no row in the grid at present,
    // so its button is masked instead of being left where it was last drawn.
    for (int32_t t = 1; t <= FTT.GetCount(); ++t) {
        const RTableRow &E = FTT.Entry(t);
        if (E.Kind == -1)
            continue;
        if (const PVariable V = FVarList.Get(E.List_ID)) {
            if (E.Grid_ID != -1)
                V->DrawButton(PropertyEditor, E.Grid_ID);
            else
                V->MaskButton();
        }
    }
}

void TPropEditor::RepaintRow(int32_t)
{
    // The whole viewport is marked, whatever the row. Qt merges such requests, so several calls in
    // a row cost one painting.
    PropertyEditor->viewport()->update();
}

// The first match decides: group header, read-only field, field in a group, single field. A
// read-only field inside a group thus has the read-only colours but keeps the name margin of its
// group. Columns after 1 take the unit colours.
TPropEditor::TCellLook TPropEditor::CellLook(int32_t ACol, int32_t ARow) const
{
    if (FTT.IsGroup(ARow))
        return FTT.IsOpened(ARow)
                   ? TCellLook{F_GroupField_Opened_BgColor, F_GroupField_Opened_TextColor, FMarginGroup}
                   : TCellLook{F_GroupField_Closed_BgColor, F_GroupField_Closed_TextColor, FMarginGroup};
    const bool InGroup = FTT.IsGroupField(ARow);
    const int32_t NameMargin = InGroup ? FMarginFieldInGroup : FMarginSingleField;
    if (FTT.IsReadOnly(ARow)) {
        if (ACol == 0)
            return {F_NameField_ReadOnly_BgColor, F_NameField_ReadOnly_TextColor, NameMargin};
        if (ACol == 1)
            return {F_ValueField_ReadOnly_BgColor, F_ValueField_ReadOnly_TextColor, FMarginValue};
        return {F_UnitField_ReadOnly_BgColor, F_UnitField_ReadOnly_TextColor, FMarginValue};
    }
    if (InGroup) {
        if (ACol == 0)
            return {F_NameField_InGroup_BgColor, F_NameField_InGroup_TextColor, NameMargin};
        if (ACol == 1)
            return {F_ValueField_InGroup_BgColor, F_ValueField_InGroup_TextColor, FMarginValue};
        return {F_UnitField_InGroup_BgColor, F_UnitField_InGroup_TextColor, FMarginValue};
    }
    if (ACol == 0)
        return {F_NameField_Single_BgColor, F_NameField_Single_TextColor, NameMargin};
    if (ACol == 1)
        return {F_ValueField_Single_BgColor, F_ValueField_Single_TextColor, FMarginValue};
    return {F_UnitField_Single_BgColor, F_UnitField_Single_TextColor, FMarginValue};
}

void TPropEditor::GridDrawCell(QPainter *Canvas, int32_t ACol, int32_t ARow, const QRect &Rect)
{
    QTableWidget *G = PropertyEditor;
    if (ARow <= 0 || G == nullptr)
        return;
    const TCellLook Look = CellLook(ACol, ARow);
    if (FTT.IsGroup(ARow)) {
        // The header's cells join into one band over the grid lines.
        QRect Band = Rect;
        // One pixel more covers the vertical grid line to the right. Column 1 needs this only when
        // the unit column follows it.
        if (ACol == 0 || (ACol == 1 && FIsUnitFieldShow))
            Band.setWidth(Band.width() + 1);
        Canvas->fillRect(Band, QColorOf(Look.Bg));
        if (ACol == 1) {
            const QRect R0 = G->visualRect(G->model()->index(ARow, 0));
            if (!R0.isEmpty())
                Band = R0;
        }
        const QTableWidgetItem *Item = G->item(ARow, 0);
        Canvas->save();
        Canvas->setPen(QColorOf(Look.Text));
        Canvas->setFont(G->font());
        // The caption starts at the left of the viewport, not of the cell, and is drawn again for
        // each cell, since the fill of the next cell would otherwise cut off a long one. The
        // vertical position is the baseline: with a top of 40 and an ascent of 12 it is 54.
        Canvas->drawText(FMarginGroup + 2, Band.top() + 2 + Canvas->fontMetrics().ascent(),
                         Item ? Item->text() : QString());
        Canvas->restore();
        // The sign belongs to the first column and is drawn after the band, which would cover it.
        if (ACol == 0) {
            Canvas->save();
            if (FTT.IsOpened(ARow))
                FSign.DrawMinus(Canvas, Rect);
            else
                FSign.DrawPlus(Canvas, Rect);
            Canvas->restore();
        }
        return;
    }
    if (!FTT.IsFieldShow(ARow))
        return;
    DrawGridCell(G, Canvas, Look.Bg, Look.Text, ACol, ARow, Rect, Look.Indent);
    // A variable that draws its own value does so after the ordinary cell, so that its drawing
    // lies on top.
    if (ACol == 1) {
        const PVariable Var = FVarList.Get(FTT.GetListID(ARow));
        if (Var && Var->IsDrawable())
            Var->DrawValue(G, 1, ARow, Canvas);
    }
}
