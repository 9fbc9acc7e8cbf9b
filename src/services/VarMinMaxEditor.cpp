/*
 * Builds, places and drives the controls shared by the bounded-row editors. Init must run first,
 * then one of the two layouts, which give the controls their parent and position. After that,
 * eventFilter and the signal connections turn user input into calls to the virtual methods through
 * which a row kind checks keys and stores values. FVisible tells MinMaxClose whether closing
 * should store the text. Storing may delete the editor, so code that runs after ApplyValue has to
 * allow for that.
 */
#include "services/VarMinMaxEditor.h"

#include "services/DataModule.h"
#include "services/ServiceFunctions.h"
#include "services/StrGrid_L.h"

#include <QtCore/QEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>
#include <algorithm>

void MinMaxFocusEdit(QLineEdit *Edit)
{
    if (Edit != nullptr && Edit->isVisible() && Edit->isEnabled() && Edit->focusPolicy() != Qt::NoFocus) {
        Edit->setFocus(Qt::OtherFocusReason);
        Edit->deselect();
    }
}

bool MinMaxIntegerKey(QChar Key)
{
    return (Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) || Key == QLatin1Char('-') || Key == QChar(8);
}

TMinMaxEditor::~TMinMaxEditor()
{
    // Hidden now, freed later: the editor may be closed from inside a key
    // handler of its own edit box.
    for (QWidget *W : {static_cast<QWidget *>(FBtnDown), static_cast<QWidget *>(FTrack),
                       static_cast<QWidget *>(FPanel), static_cast<QWidget *>(FEdit)})
        if (W != nullptr) {
            // Taken off before hiding, since the derived part of the editor is already gone and
            // must receive no more events.
            W->removeEventFilter(this);
            W->hide();
            W->deleteLater();
        }
}

void TMinMaxEditor::Init()
{
    FEdit = new QLineEdit();
    FBtnDown = new QToolButton();
    FPanel = new QFrame();
    FTrack = new QSlider(Qt::Horizontal, FPanel);
    FEdit->installEventFilter(this);
    QObject::connect(FBtnDown, &QToolButton::clicked, this, [this] { BtnDownClick(); });
    // Connected from here on, so code that sets the track without meaning a user move has to block
    // its signals.
    QObject::connect(FTrack, &QSlider::valueChanged, this, [this] { TrackChange(); });
    FTrack->installEventFilter(this);
    IsTrackShow = false;
}

QRect TMinMaxEditor::PlaceCommon(QTableWidget *Grid, int32_t ACol, int32_t ARow)
{
    QWidget *Host = GridHost(Grid);
    const QRect Cell = GridCellRectInHost(Grid, ACol, ARow);
    // The host now owns the controls and may delete them with itself; the QPointer members then
    // turn null, which the destructor checks for.
    FEdit->setParent(Host);
    FBtnDown->setParent(Host);
    FPanel->setParent(Host);
    for (QWidget *W : {static_cast<QWidget *>(FEdit), static_cast<QWidget *>(FBtnDown),
                       static_cast<QWidget *>(FPanel), static_cast<QWidget *>(FTrack)})
        W->hide();
    // As children of the host the controls would otherwise take its font, which may differ from
    // the grid's.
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

void TMinMaxEditor::LayoutInline(QTableWidget *Grid, int32_t ACol, int32_t ARow)
{
    const QRect Cell = PlaceCommon(Grid, ACol, ARow);
    const int32_t RowH = GridDefRowHeight(Grid);
    const int32_t EditW =
        QFontMetrics(Grid->font()).horizontalAdvance(InlineEditWidthText()) + 6;
    FEdit->setGeometry(Cell.left(), Cell.top(), EditW, RowH);
    const int32_t PanelLeft = Cell.left() + EditW;
    // With a cell at 100 that is 120 wide and an edit box of 40, the panel starts at 140 and is 80
    // wide. Should the edit box be wider than the cell, the width stops at 0.
    FPanel->setGeometry(PanelLeft, Cell.top(), std::max(0, Cell.left() + Cell.width() - PanelLeft), RowH);
    FTrack->setGeometry(2, 0, std::max(0, FPanel->width() - 4), RowH);
    ControlSetAnchors(FEdit, akLeft | akTop | akRight);
    ControlSetAnchors(FPanel, akLeft | akTop | akRight);
    // FVisible stays false although the track is on view, so closing this layout drops text not
    // confirmed with Enter.
    FPanel->show();
    FTrack->show();
    FEdit->show();
    FBtnDown->hide();
}

void TMinMaxEditor::LayoutWithButton(QTableWidget *Grid, int32_t ACol, int32_t ARow)
{
    const QRect Cell = PlaceCommon(Grid, ACol, ARow);
    const int32_t RowH = GridDefRowHeight(Grid);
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
    // The button is 18 wide and set in by 2: in an edit box from 100 to 180 it covers 160 to 178.
    FBtnDown->setGeometry(E.left() + E.width() - 18 - 2, E.top() + 2, 18, E.height() - 4);

    // Rows of up to 28 get a panel of 30, taller ones a panel of their own height, so the track's
    // 22 always fits.
    const int32_t PanelH = RowH > 28 ? RowH : 30;
    FPanel->setGeometry(E.left(), E.top() + E.height(), E.width(), PanelH);
    // No room below the cell inside the grid: the panel opens above it.
    const int32_t GridBottom = GridHost(Grid) == Grid ? Grid->height() : Grid->y() + Grid->height();
    // With a cell top of 180, a height of 20 and a panel of 30, the panel would end at 230; if the
    // grid ends at 220 it moves up to 150.
    if (Cell.top() + Cell.height() + PanelH > GridBottom)
        FPanel->move(E.left(), Cell.top() - PanelH);
    FTrack->setGeometry(2, 0, std::max(0, FPanel->width() - 4), 22);
    ControlSetAnchors(FEdit, akLeft | akTop | akRight);
    ControlSetAnchors(FPanel, akLeft | akTop | akRight);

    FPanel->hide();
    FTrack->hide();
    FEdit->show();
    FBtnDown->show();
    // The button lies over the right end of the edit box and must stay on top to be seen and
    // clicked.
    FBtnDown->raise();
}

bool TMinMaxEditor::eventFilter(QObject *Watched, QEvent *Event)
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
            // The key press has already changed the text by now, so an edit box just emptied is
            // seen as empty.
            EditKeyUp();
        }
    } else if (Watched == FTrack && Event->type() == QEvent::MouseButtonRelease) {
        TrackMouseUp();
    }
    // Not swallowed, so the slider still gets the mouse release and ends its drag.
    return false;
}

bool TMinMaxEditor::EditKeyPress(QChar Key)
{
    if (Key == QChar(27)) {
        // The editor may be deleted when this returns, so no member is read afterwards.
        CancelEdit();
        return false;
    }
    if (Key == QChar(13)) {
        ApplyValue(true);
        return true;
    }
    QChar K = Key;
    if (!AcceptKey(K))
        return true;
    if (K != Key && FEdit) {
        // AcceptKey replaced the character: the new one is inserted here and the typed one is
        // swallowed.
        FEdit->insert(QString(K));
        return true;
    }
    return false;
}

void TMinMaxEditor::BtnDownClick()
{
    if (IsTrackShow)
        HideTrack();
    else
        ShowTrack();
    // The click may have moved the focus to the button; typing should go on in the edit box.
    MinMaxFocusEdit(FEdit);
}

void TMinMaxEditor::ShowTrack()
{
    FVisible = true;
    if (FWithButton) {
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

void TMinMaxEditor::HideTrack()
{
    // The layout with button keeps its edit box on view, so editing can go on with the panel
    // closed; the other layout hides everything.
    FVisible = false;
    if (FWithButton) {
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

void TMinMaxEditor::CancelTo(const QString &StartText)
{
    // Cleared before storing, so that a client closing the editor during ApplyValue does not cause
    // a second store.
    FVisible = false;
    FEdit->setText(StartText);
    // Turns null if storing the value led to this editor being deleted; the controls are then no
    // longer reachable through it.
    const QPointer<TMinMaxEditor> Alive(this);
    ApplyValue(true);
    if (!Alive)
        return;
    FEdit->hide();
    FBtnDown->hide();
    FTrack->hide();
    FPanel->hide();
}
