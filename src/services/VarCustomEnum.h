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

// Frees a combo editor out of harm's way: hidden now, deleted later.
void ComboEditorFree(QPointer<TVarComboEditor> &Ed);

class TVarCustEnum : public TVariable {
public:
    // The items are copied; an index outside -1 .. count - 1 leaves the last
    // item selected.
    TVarCustEnum(const QString &varName, const QString &varIdent, int32_t varInd, const QStringList &varVal);
    ~TVarCustEnum() override;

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
    QString ToDisplayStr() override { return ToString(); }
    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override;
    void HideEditor() override;
    void DrawValue(QTableWidget *, int32_t, int32_t, QPainter *) override {}
    void PropKeyPress(QChar) override {}
    void PropMouseDown(int32_t, int32_t) override {}
    void ChangeFieldName(const QString &stNewName) override { FName = stNewName; }
    tEditorType GetEditorType() override { return etCustom; }
    TVarComboEditor *Editor() const { return FEd; }

private:
    void Commit();
    void Cancel();

    QPointer<QTableWidget> FPropEd;
    QStringList FValues;
    int32_t FIndex = -1;
    QPointer<TVarComboEditor> FEd;
    int32_t FStartIndex = -1;
};
