/*
 * Gives four kinds of grid row (integer, string, character, double) a one-line edit box that lives
 * only while the row is being edited. A row's ShowEditor notes its start value and hands
 * TLineEditSession the text to show with two callbacks, one storing typed text and one restoring
 * the start value. TVarLineEditor filters keys and turns Enter and Esc into OnCommit and OnCancel,
 * which the session passes on to those callbacks. The session hides the box before it runs either
 * callback, and Hide takes a hidden box to mean that the value is already settled.
 */
#include "services/VarEditBox.h"

#include "core/Format_L.h"
#include "core/String_L.h"
#include "platform/FormatSettings.h"
#include "services/ServiceFunctions.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QTableWidget>

// ---------------------------------------------------------------------------
// The edit box.

TVarLineEditor::TVarLineEditor(TEditKeys Keys) : FKeys(Keys)
{
    // The limit also holds for pasted text, which does not pass through FilterKey.
    if (Keys == ekChar)
        setMaxLength(1);
}

// Judges single characters, not their order: "1-2" can be typed into an integer box and is only
// turned down when the text is parsed on commit.
bool TVarLineEditor::FilterKey(QChar &Key) const
{
    const bool Digit = Key >= QLatin1Char('0') && Key <= QLatin1Char('9');
    switch (FKeys) {
    case ekInteger:
        return Digit || Key == QLatin1Char('-');
    case ekFloat:
        if (Key == QLatin1Char(',') || Key == QLatin1Char('.')) {
            // Either key types the separator that the commit parses with: where that is a comma,
            // "." arrives as ",".
            Key = FormatSettings.DecimalSeparator;
            return true;
        }
        // Rows show large and small values with an exponent ("2.56E8"): a
        // shown value must type back, not lose its "E" and turn into 256.
        return Digit || Key == QLatin1Char('-') || Key == QLatin1Char('+') || Key == QLatin1Char('e') ||
               Key == QLatin1Char('E');
    default:
        return true;
    }
}

void TVarLineEditor::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Escape) {
        if (OnCancel)
            OnCancel();
        return;
    }
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        if (OnCommit)
            OnCommit();
        return;
    }
    // Only typed characters are filtered; editing keys and shortcuts (copy,
    // paste, undo) reach the edit box.
    const QString T = Event->text();
    // Backspace and similar keys carry unprintable text, so isPrint lets them through to
    // QLineEdit.
    if (T.size() == 1 && T[0].isPrint() && !(Event->modifiers() & Qt::ControlModifier)) {
        QChar Key = T[0];
        if (!FilterKey(Key))
            return;
        if (FKeys == ekChar) {
            // With a length limit of 1 a full box would refuse another key, so the text is
            // replaced: "B" typed over "A" leaves "B".
            setText(QString(Key));
            return;
        }
        // FilterKey swapped the character, so the new one is inserted by hand and the event, which
        // still carries the old one, goes no further.
        if (Key != T[0]) {
            insert(QString(Key));
            return;
        }
    }
    QLineEdit::keyPressEvent(Event);
}

// ---------------------------------------------------------------------------
// The session.

TLineEditSession::~TLineEditSession()
{
    // Frees without storing: the callbacks point into the row that owns this session, and that row
    // is already being destroyed.
    Free();
}

void TLineEditSession::Free()
{
    if (!FEd)
        return;
    // Hidden now, freed later: the editor may be closed from inside its own
    // key handler.
    TVarLineEditor *Ed = FEd;
    // Cleared first, so that a call coming back in while the box is being hidden finds no editor.
    // The handlers are dropped because they hold this session, which may be gone before the box is
    // deleted.
    FEd = nullptr;
    Ed->OnCommit = nullptr;
    Ed->OnCancel = nullptr;
    Ed->hide();
    Ed->deleteLater();
}

void TLineEditSession::Show(QTableWidget *Grid, int32_t ACol, int32_t ARow, TEditKeys Keys, const QString &Text,
                            TCommit Commit, std::function<void()> Cancel)
{
    if (Grid == nullptr)
        return;
    // Must come before the members below are replaced: an editor still open stores its text
    // through the old FCommit.
    Hide();
    FGrid = Grid;
    FCommit = std::move(Commit);
    FCancel = std::move(Cancel);
    FEd = new TVarLineEditor(Keys);
    FEd->setFrame(false);
    FEd->OnCommit = [this] { this->Commit(); };
    FEd->OnCancel = [this] { this->Cancel(); };
    FEd->setText(Text);
    PlaceEditorInCell(FEd, Grid, ACol, ARow);
}

void TLineEditSession::Hide()
{
    // A box hidden by Commit or Cancel is not stored again; without this test, closing after Esc
    // would store the very text that was cancelled.
    if (FEd && !FEd->isHidden())
        Commit();
    Free();
}

void TLineEditSession::Commit()
{
    if (!FEd)
        return;
    const QString Text = FEd->text();
    // Hidden before the callback runs: a client told of the change may close the editor, and Hide
    // must then not commit a second time.
    FEd->hide();
    // A local copy, because the callback may lead to the row and this session being destroyed; no
    // member is touched after it.
    const QPointer<QTableWidget> Grid = FGrid;
    if (FCommit)
        FCommit(Text);
    GridFocusBack(Grid);
}

void TLineEditSession::Cancel()
{
    if (!FEd)
        return;
    FEd->hide();
    const QPointer<QTableWidget> Grid = FGrid;
    if (FCancel)
        FCancel();
    GridFocusBack(Grid);
}

// ---------------------------------------------------------------------------
// The rows.

TVarIntegerSimple::TVarIntegerSimple(const QString &varName, const QString &varIdent, int32_t varVal)
    : TVarInteger(varName, varIdent)
{
    // Set directly rather than through SetVariableVal, so no change is reported while the row is
    // being built.
    FVal = varVal;
}

void TVarIntegerSimple::ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow)
{
    FStartValue = FVal;
    FEdS.Show(
        sgVarEditor, ACol, ARow, ekInteger, ToString(),
        [this](const QString &Text) {
            int32_t V = FVal;
            TryStrToInt(Text.trimmed(), V); // not a number: the value stays
            SetVariableVal(V);
        },
        [this] { SetVariableVal(FStartValue); });
}

TVarString::TVarString(const QString &varName, const QString &varIdent, const QString &varVal)
    : TVarEditBoxRow(varName, varIdent), FVal(varVal)
{
}

void TVarString::SetVariableVal(const QString &val)
{
    StoreValue(FVal, val);
}

void TVarString::ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow)
{
    FStartValue = FVal;
    FEdS.Show(
        sgVarEditor, ACol, ARow, ekAll, FVal, [this](const QString &Text) { SetVariableVal(Text); },
        [this] { SetVariableVal(FStartValue); });
}

TVarChar::TVarChar(const QString &varName, const QString &varIdent, QChar varVal)
    : TVarEditBoxRow(varName, varIdent), FVal(varVal)
{
}

void TVarChar::SetVariableVal(QChar val)
{
    StoreValue(FVal, val);
}

QString TVarChar::ToString()
{
    // The number is the UTF-16 code unit in decimal, for example 233 for "é".
    return QStringLiteral("'%1'  ( # %2 )").arg(FVal).arg(FVal.unicode());
}

void TVarChar::ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow)
{
    FStartValue = FVal;
    FEdS.Show(
        sgVarEditor, ACol, ARow, ekChar, QString(FVal),
        [this](const QString &Text) {
            // An emptied box has no character: the value stays.
            if (!Text.isEmpty())
                SetVariableVal(Text[0]);
        },
        [this] { SetVariableVal(FStartValue); });
}

TVarDouble::TVarDouble(const QString &varName, const QString &varIdent, double varVal, int32_t Precision,
                       int32_t Digits)
    : TVarEditBoxRow(varName, varIdent), FVal(varVal), FPrecision(Precision), FDigits(Digits)
{
}

void TVarDouble::SetVariableVal(double val)
{
    StoreValue(FVal, val);
}

// Affects only text made from now on; the value stays and no change is reported.
void TVarDouble::SetDoubleFormat(int32_t Precision, int32_t Digits)
{
    FPrecision = Precision;
    FDigits = Digits;
}

QString TVarDouble::ToString()
{
    return StrFloatToText(FVal, FPrecision, FDigits, true);
}

void TVarDouble::ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow)
{
    FStartValue = FVal;
    // Kept by the callback as its own copy, so the comparison holds even if SetDoubleFormat is
    // called while the box is open. If 3.14159 is shown as "3.14", closing an untouched box leaves
    // 3.14159 in place.
    const QString Shown = ToString();
    FEdS.Show(
        sgVarEditor, ACol, ARow, ekFloat, Shown,
        [this, Shown](const QString &Text) {
            // The box shows the value cut to its digits: untouched, it must
            // not round the value.
            if (Text == Shown)
                return;
            double V = FVal;
            TryStrToFloat(Text, V, FormatSettings.DecimalSeparator);
            SetVariableVal(V);
        },
        [this] { SetVariableVal(FStartValue); });
}
