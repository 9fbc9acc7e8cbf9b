#pragma once
// What the property grid sees of its rows, and how it talks to its clients.
// The grid is a two-column table: column 0 the row's name, column 1 its value.
// Rows are held by counted references (std::shared_ptr), so a row lives as
// long as anyone holds it.
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;
class QPainter;
class QTableWidget;

// How a row's in-place editor is reached.
enum tEditorType : uint8_t {
    etCustom = 0,    // the row opens its editor itself
    etBtnPoints = 1, // through a dots button
    etBtnArrow = 2,  // through an arrow button
};

// A click handler; Sender is the control clicked.
using TNotifyEvent = std::function<void(QObject *Sender)>;

class IOnValueChange;

class IVariable {
public:
    virtual ~IVariable() = default;

    virtual QString Name() = 0;
    virtual QString ToString() = 0;
    virtual QString ToDisplayStr() = 0;
    virtual QString GetIdent() = 0;
    virtual QString GetType() = 0;
    virtual QString GetVarUnit() = 0;
    virtual tEditorType GetEditorType() = 0;
    virtual void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) = 0;
    // Canvas is the painter the grid draws the cell with, in the coordinates
    // of the grid's viewport.
    virtual void DrawValue(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow, QPainter *Canvas) = 0;
    virtual void HideEditor() = 0;
    virtual void PropKeyPress(QChar Key) = 0;
    virtual void PropMouseDown(int32_t ACol, int32_t ARow) = 0;
    virtual void ChangeFieldName(const QString &stNewName) = 0;
    virtual void InitEvents(const std::shared_ptr<IOnValueChange> &pOnValueChange) = 0;
    virtual void SetVarUnit(const QString &varUnit) = 0;
    virtual bool IsDrawable() = 0;
    virtual void AddButton(QTableWidget *sgVarEditor, const QString &Caption, const TNotifyEvent &OnClickEvent,
                           int32_t Width) = 0;
    virtual void DrawButton(QTableWidget *sgVarEditor, int32_t ARow) = 0;
    virtual void ShowButton() = 0;
    virtual void MaskButton() = 0;
    virtual void HideButton() = 0;
};

using PVariable = std::shared_ptr<IVariable>;

// A client told of every real change of a row's value: Before just before
// the row stores it, After just after.
class IOnValueChange {
public:
    virtual ~IOnValueChange() = default;
    virtual void BeforeValueChange(const PVariable &pVar) = 0;
    virtual void AfterValueChange(const PVariable &pVar) = 0;
};

// A client that hands the ident of every changed row to one handler, after
// the row stored its value.
class TIdentValueChange : public IOnValueChange {
public:
    explicit TIdentValueChange(std::function<void(const QString &Ident)> Handler) : FHandler(std::move(Handler)) {}
    void BeforeValueChange(const PVariable &) override {}
    void AfterValueChange(const PVariable &pVar) override
    {
        if (pVar && FHandler)
            FHandler(pVar->GetIdent());
    }

private:
    std::function<void(const QString &Ident)> FHandler;
};

// The grid tells its client that a group of rows was opened or closed.
class IOnGroupStateChange {
public:
    virtual ~IOnGroupStateChange() = default;
    virtual void OpenGroup(const QString &GroupIdent) = 0;
    virtual void CloseGroup(const QString &GroupIdent) = 0;
};

// The grid tells its client the ident of the row (or, with isGroup, the
// group) that has become current or has just taken a key.
class IOnEditorEvents {
public:
    virtual ~IOnEditorEvents() = default;
    virtual void ChangeField(const QString &ident, bool isGroup) = 0;
};
