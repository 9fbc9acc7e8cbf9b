#pragma once
// Date rows: the date in the locale's short format, edited with a date picker
// whose calendar drops down. Esc leaves the value, Enter or picking a day in
// the calendar stores the picked date.
#include "platform/FormatSettings.h"
#include "services/VarCustomEnum.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDateEdit>

class TVarDateTimeEditor : public QDateEdit {
public:
    std::function<void()> OnCommit;
    std::function<void()> OnCancel;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
};

// The program's date format letters as a Qt display format (days and months
// and years only).
QString DateFormatToQt(const QString &Format);

class TVarDateTime : public TVarPlain {
public:
    TVarDateTime(const QString &varName, const QString &varIdent, TDateTime varVal);
    ~TVarDateTime() override;

    TDateTime GetVariableVal() const { return FValue; }
    void SetVariableVal(TDateTime val);

    QString ToString() override;
    void ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow) override;
    void HideEditor() override;
    TVarDateTimeEditor *Editor() const { return FEd; }

private:
    void Commit();
    void Cancel();
    void FreeEditor();

    QPointer<QTableWidget> FPropEd;
    TDateTime FValue;
    QDate FShownDate;
    QPointer<TVarDateTimeEditor> FEd;
};
