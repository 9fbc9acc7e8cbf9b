#pragma once
// A row choosing one item of a list of texts, edited in a drop-down list, and
// the combo-box editor that the list-like rows share: Esc puts back the start
// and closes, Enter or closing the open list stores the choice (the latter
// when the event loop is next reached).
#include "services/VariableImpl.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QComboBox>

#include <functional>

class QKeyEvent;

class TVarComboEditor : public QComboBox {
public:
    TVarComboEditor() = default;
    std::function<void()> OnCommit;
    std::function<void()> OnCancel;
    // Run before the list opens and after it closed (the cursor editor's
    // picture sizes).
    std::function<void(bool Open)> OnPopup;
    void showPopup() override;
    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
};

// Esc and Enter of an in-place editor: true when the key was one of them
// and its handler ran.
bool EditorKeyAction(QKeyEvent *Event, const std::function<void()> &OnCommit,
                     const std::function<void()> &OnCancel);

// One row's drop-down list while it is open. Commit and cancel hide the box,
// hand it to the row's handler and give the grid the focus back.
class TComboEditSession {
public:
    using THandler = std::function<void(TVarComboEditor *Box)>;
    ~TComboEditSession() { Free(); }
    // Closes an open box first (as Hide); the new one stands over the cell.
    TVarComboEditor *Open(QTableWidget *Grid, int32_t ACol, int32_t ARow, THandler Commit, THandler Cancel);
    // Commits when the box is on view, then frees it.
    void Hide();
    TVarComboEditor *Editor() const { return FEd; }

private:
    void Done(const THandler &Handler);
    void Free();

    QPointer<QTableWidget> FGrid;
    QPointer<TVarComboEditor> FEd;
    THandler FCommit;
    THandler FCancel;
};

// A row that paints nothing over its value and takes no keys or clicks.
class TVarPlain : public TVariable {
public:
    using TVariable::TVariable;
    QString ToDisplayStr() override { return ToString(); }
    void DrawValue(QTableWidget *, int32_t, int32_t, QPainter *) override {}
    void PropKeyPress(QChar) override {}
    void PropMouseDown(int32_t, int32_t) override {}
    void ChangeFieldName(const QString &stNewName) override { FName = stNewName; }
};

class TVarCustEnum : public TVarPlain {
public:
    // The items are copied; an index outside -1 .. count - 1 leaves the last
    // item selected.
    TVarCustEnum(const QString &varName, const QString &varIdent, int32_t varInd, const QStringList &varVal);

    const QStringList &GetVariableValues() const { return FValues; }
    QString GetVariableVal() const;
    int32_t GetVariableIndex() const { return FIndex; }
    // Stored as it is, without a notification.
    void SetVariableIndex(int32_t nIndex) { FIndex = nIndex; }
    int32_t GetIndexOf(const QString &Value) const;
    // A text not in the list clears the selection.
    void SetVariableVal(const QString &strVal);
    // Notifies also for an index out of range, which changes nothing.
    void SetVariableVal(int32_t ind);
    // Replaces the items; the index is left as it is.
    void SetValueList(const QStringList &Values) { FValues = Values; }

    QString ToString() override { return GetVariableVal(); }
    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override;
    void HideEditor() override { FEdS.Hide(); }
    tEditorType GetEditorType() override { return etCustom; }
    TVarComboEditor *Editor() const { return FEdS.Editor(); }

private:
    QStringList FValues;
    int32_t FIndex = -1;
    TComboEditSession FEdS;
    int32_t FStartIndex = -1;
};
