#pragma once
// The property-grid rows edited in a one-line edit box: integer, string,
// character and floating-point. In the edit box Enter stores the typed value
// and Esc puts back the value the row had when the editor opened; closing
// the editor stores what was typed. Keys that cannot form a value are
// dropped as they are typed.
#include "services/VarCustomEnum.h"
#include "services/VarInteger.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLineEdit>

#include <functional>

enum TEditKeys {
    ekAll,     // every key
    ekInteger, // digits and "-"
    ekFloat,   // digits, "-", and "," or "." as the decimal separator
    ekChar,    // one character: each key replaces the text
};

class TVarLineEditor : public QLineEdit {
public:
    explicit TVarLineEditor(TEditKeys Keys);
    // False when the typed character is dropped; it may be replaced.
    bool FilterKey(QChar &Key) const;

    std::function<void()> OnCommit;
    std::function<void()> OnCancel;

protected:
    void keyPressEvent(QKeyEvent *Event) override;

private:
    TEditKeys FKeys;
};

// One row's edit box while it is open.
class TLineEditSession {
public:
    using TCommit = std::function<void(const QString &Text)>;
    ~TLineEditSession();

    // Closes an open editor first (as Hide).
    void Show(QTableWidget *Grid, int32_t ACol, int32_t ARow, TEditKeys Keys, const QString &Text,
              TCommit Commit, std::function<void()> Cancel);
    // Stores the text when the editor is on view, then frees it.
    void Hide();
    TVarLineEditor *Editor() const { return FEd; }

private:
    void Commit();
    void Cancel();
    void Free();

    QPointer<QTableWidget> FGrid;
    QPointer<TVarLineEditor> FEd;
    TCommit FCommit;
    std::function<void()> FCancel;
};

class TVarIntegerSimple : public TVarInteger {
public:
    TVarIntegerSimple(const QString &varName, const QString &varIdent, int32_t varVal);
    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override;
    void HideEditor() override { FEdS.Hide(); }
    void DrawValue(QTableWidget *, int32_t, int32_t, QPainter *) override {}
    void PropKeyPress(QChar) override {}
    void PropMouseDown(int32_t, int32_t) override {}
    void ChangeFieldName(const QString &stNewName) override { FName = stNewName; }
    TVarLineEditor *Editor() const { return FEdS.Editor(); }

private:
    TLineEditSession FEdS;
    int32_t FStartValue = 0;
};

// The common part of the other edit-box rows.
class TVarEditBoxRow : public TVarPlain {
public:
    using TVarPlain::TVarPlain;
    void HideEditor() override { FEdS.Hide(); }
    TVarLineEditor *Editor() const { return FEdS.Editor(); }

protected:
    TLineEditSession FEdS;
};

class TVarString : public TVarEditBoxRow {
public:
    TVarString(const QString &varName, const QString &varIdent, const QString &varVal);
    QString GetVariableVal() const { return FVal; }
    // Compared exactly, letter case included.
    void SetVariableVal(const QString &val);
    QString ToString() override { return FVal; }
    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override;

private:
    QString FVal;
    QString FStartValue;
};

class TVarChar : public TVarEditBoxRow {
public:
    TVarChar(const QString &varName, const QString &varIdent, QChar varVal);
    QChar GetVariableVal() const { return FVal; }
    void SetVariableVal(QChar val);
    // 'A'  ( # 65 )
    QString ToString() override;
    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override;

private:
    QChar FVal;
    QChar FStartValue;
};

class TVarDouble : public TVarEditBoxRow {
public:
    TVarDouble(const QString &varName, const QString &varIdent, double varVal, int32_t Precision, int32_t Digits);
    double GetVariableVal() const { return FVal; }
    // A NaN on either side counts as a change.
    void SetVariableVal(double val);
    void SetDoubleFormat(int32_t Precision, int32_t Digits);
    // Fixed-point with the locale's separator, trailing zeros cut.
    QString ToString() override;
    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override;

protected:
    double FVal = 0;
    int32_t FPrecision;
    int32_t FDigits;

private:
    double FStartValue = 0;
};
