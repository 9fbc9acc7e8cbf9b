/*
 * Runs the drop-down editing that list-like rows share, and the row that picks one text from a
 * list. A session creates the box; Enter, Esc or the closing list leads to Done, which hides the
 * box, calls the row's handler and returns the focus. The hidden box stays until Hide, the next
 * Open or the end of the session frees it. Being hidden marks the edit as finished, so a late
 * commit is dropped.
 */
#include "services/VarCustomEnum.h"

#include "services/ServiceFunctions.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QTableWidget>

void TVarComboEditor::showPopup()
{
    if (OnPopup)
        OnPopup(true);
    QComboBox::showPopup();
}

void TVarComboEditor::hidePopup()
{
    QComboBox::hidePopup();
    if (OnPopup)
        OnPopup(false);
    // An item picked in the list becomes the box's choice only after the
    // list has closed.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Enter or Esc may have ended the edit, or Free may have cleared the handler, before
            // this queued call runs.
            if (OnCommit && !isHidden())
                OnCommit();
        },
        Qt::QueuedConnection);
}

// A key without a handler is not consumed, so a box detached by Free passes Enter and Esc on to
// its base class.
bool EditorKeyAction(QKeyEvent *Event, const std::function<void()> &OnCommit,
                     const std::function<void()> &OnCancel)
{
    if (Event->key() == Qt::Key_Escape && OnCancel) {
        OnCancel();
        return true;
    }
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && OnCommit) {
        OnCommit();
        return true;
    }
    return false;
}

void TVarComboEditor::keyPressEvent(QKeyEvent *Event)
{
    if (!EditorKeyAction(Event, OnCommit, OnCancel))
        QComboBox::keyPressEvent(Event);
}

TVarComboEditor *TComboEditSession::Open(QTableWidget *Grid, int32_t ACol, int32_t ARow, THandler Commit,
                                         THandler Cancel)
{
    // This must come first: it commits the old box through the old handlers, which the lines below
    // replace.
    Hide();
    FGrid = Grid;
    FCommit = std::move(Commit);
    FCancel = std::move(Cancel);
    FEd = new TVarComboEditor();
    FEd->OnCommit = [this] { Done(FCommit); };
    FEd->OnCancel = [this] { Done(FCancel); };
    PlaceComboInCell(FEd, Grid, ACol, ARow);
    return FEd;
}

void TComboEditSession::Hide()
{
    if (FEd && !FEd->isHidden())
        Done(FCommit);
    Free();
}

void TComboEditSession::Done(const THandler &Handler)
{
    if (!FEd)
        return;
    // Hidden before the handler runs, so that a Hide called from within the handler does not
    // commit a second time.
    FEd->hide();
    // A local copy, since the handler may lead to the end of this session and of FGrid with it.
    const QPointer<QTableWidget> Grid = FGrid;
    if (Handler)
        Handler(FEd);
    GridFocusBack(Grid);
}

void TComboEditSession::Free()
{
    if (!FEd)
        return;
    // Hidden now, freed later: the box may be closed from inside its own
    // handlers.
    TVarComboEditor *E = FEd;
    FEd = nullptr;
    // The first two handlers capture the session, which may be gone before the box is deleted.
    E->OnCommit = nullptr;
    E->OnCancel = nullptr;
    E->OnPopup = nullptr;
    E->hide();
    E->deleteLater();
}

TVarCustEnum::TVarCustEnum(const QString &varName, const QString &varIdent, int32_t varInd,
                           const QStringList &varVal)
    : TVarPlain(varName, varIdent), FValues(varVal)
{
    // The last index is set first and stays when SetVariableVal refuses varInd: with three items,
    // 7 leaves 2, while -1 selects nothing.
    FIndex = static_cast<int32_t>(FValues.size()) - 1;
    SetVariableVal(varInd);
}

QString TVarCustEnum::GetVariableVal() const
{
    // The index is checked: a list replaced under it selects nothing.
    if (FIndex < 0 || FIndex >= FValues.size())
        return QString();
    return FValues[FIndex];
}

// Spaces at the ends and letter case are ignored, and the first of several equal items wins.
int32_t TVarCustEnum::GetIndexOf(const QString &Value) const
{
    const QString Key = Value.trimmed().toUpper();
    for (qsizetype i = 0; i < FValues.size(); ++i)
        if (FValues[i].trimmed().toUpper() == Key)
            return static_cast<int32_t>(i);
    return -1;
}

void TVarCustEnum::SetVariableVal(const QString &strVal)
{
    SetVariableVal(GetIndexOf(strVal));
}

void TVarCustEnum::SetVariableVal(int32_t ind)
{
    if (ind == FIndex)
        return;
    // Holds a row owned by a shared pointer until the method ends, in case the last other
    // reference goes during the notifications.
    const std::shared_ptr<TVariable> Keep = weak_from_this().lock();
    BeforeValueChange();
    if (ind >= -1 && ind < FValues.size()) {
        FIndex = ind;
        TVarComboEditor *Ed = FEdS.Editor();
        if (Ed && Ed->currentIndex() != ind) {
            const QSignalBlocker Quiet(Ed);
            Ed->setCurrentIndex(ind);
        }
    }
    AfterValueChange();
}

void TVarCustEnum::ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow)
{
    if (sgVarEditor == nullptr)
        return;
    FStartIndex = FIndex;
    TVarComboEditor *Ed = FEdS.Open(
        sgVarEditor, ACol, ARow, [this](TVarComboEditor *Box) { SetVariableVal(Box->currentIndex()); },
        [this](TVarComboEditor *Box) {
            const QSignalBlocker Quiet(Box);
            Box->setCurrentIndex(FStartIndex);
            FIndex = FStartIndex;
        });
    Ed->addItems(FValues);
    // addItems selects item 0 by itself, so an index that a shorter list has left out of range is
    // set to no choice here.
    Ed->setCurrentIndex(FIndex >= 0 && FIndex < FValues.size() ? FIndex : -1);
}
