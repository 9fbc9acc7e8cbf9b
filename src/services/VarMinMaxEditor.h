#pragma once
// The in-place editor of the bounded rows: an edit box with a track bar, in
// one of two layouts. Without button the edit box and the track bar stand
// side by side in the cell; with button the edit box fills the cell and a
// drop-down button opens a panel with the track bar below the cell (above it
// when there is no room below). Enter stores the typed value, Esc puts back
// the value the row had when the editor opened.
//
// The controls stand on the grid's parent; closing hides them at once and
// frees them when the event loop is next reached (a key handler of the edit
// box may be what closes the editor). The row kind supplies the number
// format, the track mapping and the storing.
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QTableWidget>

void GridFocusBack(QTableWidget *Grid);

class QFrame;
class QLineEdit;
class QSlider;
class QTableWidget;
class QToolButton;

class TMinMaxEditor : public QObject {
public:
    ~TMinMaxEditor() override;

    // Makes the controls and hooks up their handlers.
    void Init();
    void LayoutInline(QTableWidget *Grid, int32_t ACol, int32_t ARow);
    void LayoutWithButton(QTableWidget *Grid, int32_t ACol, int32_t ARow);

    // Answers whether the key is swallowed.
    bool EditKeyPress(QChar Key);
    void BtnDownClick();
    void ShowTrack();
    void HideTrack();
    bool Visible() const { return FVisible; }

    virtual void EditKeyUp() = 0;
    virtual void TrackChange() = 0;
    virtual void TrackMouseUp() {}
    virtual void ApplyValue(bool bClose) = 0;
    virtual void CancelEdit() = 0;

    QPointer<QFrame> FPanel;
    QPointer<QLineEdit> FEdit;
    QPointer<QToolButton> FBtnDown;
    QPointer<QSlider> FTrack;
    bool IsTrackShow = false;
    bool FVisible = false;

protected:
    explicit TMinMaxEditor(bool WithButton) : FWithButton(WithButton) {}
    // The text whose width the edit box takes in the layout without button.
    virtual QString InlineEditWidthText() const = 0;
    // False drops the typed character; the key may be replaced.
    virtual bool AcceptKey(QChar &Key) const = 0;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // Cancel: the edit box shows the start value, which is stored as on
    // Enter; then every control is hidden.
    void CancelTo(const QString &StartText);

private:
    // The frame both layouts share; answers the cell in the host's
    // coordinates.
    QRect PlaceCommon(QTableWidget *Grid, int32_t ACol, int32_t ARow);

    bool FWithButton;
};

// Shared by the bounded editors: the edit box takes the focus, nothing
// selected, when it can.
void MinMaxFocusEdit(QLineEdit *Edit);
// Digits, "-" and backspace.
bool MinMaxIntegerKey(QChar Key);

// The steps both bounded rows take to open and close their editor. Ed is the
// row's editor pointer. Open answers the new editor laid out over the cell,
// or null when showing it re-laid out the grid, which closed it again.
template <class TEd, class TRow>
TEd *MinMaxOpen(TRow *Row, TEd *&Ed, QTableWidget *Grid, int32_t ACol, int32_t ARow, bool WithButton)
{
    if (Ed != nullptr)
        Row->HideEditor();
    Ed = new TEd(Row);
    Ed->Init();
    Ed->FStartValue = Row->GetVariableVal();
    TEd *Opened = Ed;
    if (WithButton)
        Ed->LayoutWithButton(Grid, ACol, ARow);
    else
        Ed->LayoutInline(Grid, ACol, ARow);
    return Ed == Opened ? Ed : nullptr;
}

// Stores what was typed while the drop-down panel is open, then frees the
// editor. Keep, a counted reference to the row, holds it for the duration.
template <class TEd, class TKeep>
void MinMaxClose(TEd *&Ed, const TKeep &Keep)
{
    (void)Keep;
    if (Ed == nullptr)
        return;
    if (Ed->FVisible)
        Ed->ApplyValue(true);
    // Storing the value may have told a client who closed the editor.
    if (Ed == nullptr)
        return;
    TEd *Closing = Ed;
    Ed = nullptr;
    delete Closing;
}

// Commit of a bounded editor: V held to [Min, Max] becomes the editor's and
// the row's value; with bClose the grid takes the focus back. A client told
// of the change may close the editor or drop the row: nothing of either is
// touched afterwards.
template <class T, class TRow>
void MinMaxStore(TRow *Row, T &FVal, T V, T Min, T Max, bool bClose)
{
    if (V > Max)
        V = Max;
    if (V < Min)
        V = Min;
    FVal = V;
    const QPointer<QTableWidget> Grid = Row->PropEd();
    Row->SetVariableVal(V);
    if (bClose)
        GridFocusBack(Grid);
}
