#pragma once
// The base of every row class of the property grid: name, ident, unit text,
// tag, editor kind, the value-change notifications and the row's push button.
// Rows are made with std::make_shared, so that a row can hand itself to its
// client as a counted reference. Main thread only.
#include "core/Errors_L.h"
#include "services/VariableMain.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <cstdint>
#include <memory>

class QPushButton;

// An operation a row class does not provide was called.
class EAbstractError : public EPictoraError {
public:
    EAbstractError() : EPictoraError("Abstract Error") {}
};

class TVariable : public IVariable, public std::enable_shared_from_this<TVariable> {
public:
    TVariable(const QString &varName, const QString &varIdent);
    ~TVariable() override;
    TVariable(const TVariable &) = delete;
    TVariable &operator=(const TVariable &) = delete;

    // Provided by the row classes; here they raise EAbstractError.
    QString ToString() override;
    QString ToDisplayStr() override;
    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override;
    void HideEditor() override;
    void DrawValue(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow, QPainter *Canvas) override;
    void PropKeyPress(QChar Key) override;
    void PropMouseDown(int32_t ACol, int32_t ARow) override;
    void ChangeFieldName(const QString &stNewName) override;

    QString Name() override { return FName; }
    QString GetIdent() override { return FIdent; }
    QString GetType() override { return FType; }
    virtual intptr_t GetTag() { return FTag; }
    virtual void SetTag(intptr_t Value) { FTag = Value; }
    bool IsDrawable() override { return FIsDrawable; }
    void InitEvents(const std::shared_ptr<IOnValueChange> &pOnValueChange) override;
    tEditorType GetEditorType() override { return FEdType; }
    // Tell the client, when there is one, with this row.
    virtual void BeforeValueChange();
    virtual void AfterValueChange();
    QString GetVarUnit() override { return FUnit; }
    void SetVarUnit(const QString &varUnit) override { FUnit = varUnit; }

    // The first call makes a push button owned by the grid (Width applies
    // unless it is -1) and puts it over the right end of the value cell of
    // row 1; every call sets the caption and the click handler. The mouse
    // entering the button gives it the keyboard focus.
    void AddButton(QTableWidget *sgVarEditor, const QString &Caption, const TNotifyEvent &OnClickEvent,
                   int32_t Width) override;
    // Called whenever the grid draws row ARow: while the row's value cell is
    // in view the button stands 1 pixel below the cell's top and shows when
    // it is wanted; out of view it is hidden.
    void DrawButton(QTableWidget *sgVarEditor, int32_t ARow) override;
    // Wanted and shown.
    void ShowButton() override;
    // Hidden until the next DrawButton; whether it is wanted stays.
    void MaskButton() override;
    // Not wanted, hidden.
    void HideButton() override;
    // The button's tag is its dynamic property "Tag".
    virtual void SetButtonTag(intptr_t nTag);
    virtual void SetButtonEnabled(bool bEnabled);

    intptr_t Tag() { return GetTag(); }
    QPushButton *Button() const;
    bool ButtonWanted() const { return FButtonVis; }

protected:
    // This row as the client sees it. A row not held by a counted reference
    // hands out one that does not own it.
    PVariable Self();
    // The value-change protocol: nothing when Value equals what Field holds
    // (a NaN never does); otherwise BeforeValueChange, store, AfterValueChange,
    // with the row kept alive should a client let go of it meanwhile.
    template <class T>
    void StoreValue(T &Field, const T &Value)
    {
        if (Field == Value)
            return;
        const std::shared_ptr<TVariable> Keep = weak_from_this().lock();
        BeforeValueChange();
        Field = Value;
        AfterValueChange();
    }

    QString FName;
    QString FIdent;
    QString FUnit;
    QString FType;
    bool FIsDrawable = false;
    std::shared_ptr<IOnValueChange> FOnValueChange;
    tEditorType FEdType = etCustom;
    intptr_t FTag = 0;
    // Owned by the grid: gone with it.
    QPointer<QPushButton> FButton;
    bool FButtonVis = false;
    QMetaObject::Connection FButtonClick;
};
