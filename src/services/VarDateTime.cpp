/*
 * Edits a date value with a calendar picker placed over the cell. ShowEditor notes the date it
 * shows; Enter, a picked day or HideEditor on a visible picker leads to Commit, which stores only
 * a date that differs from the noted one. Commit and Cancel just hide the picker, and FreeEditor
 * detaches it and has it deleted later. A hidden picker counts as finished and is not committed
 * again.
 */
#include "services/VarDateTime.h"

#include "services/ServiceFunctions.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QCalendarWidget>
#include <QtWidgets/QTableWidget>

#include <cmath>

void TVarDateTimeEditor::keyPressEvent(QKeyEvent *Event)
{
    if (!EditorKeyAction(Event, OnCommit, OnCancel))
        QDateEdit::keyPressEvent(Event);
}

// In a Qt format M is the month and m the minute, so the month letter is raised: dd/mm/yyyy
// becomes dd.MM.yyyy when the date separator is a dot. Other letters are quoted so that Qt does
// not read, say, h as the hour.
QString DateFormatToQt(const QString &Format)
{
    QString R;
    for (QChar C : Format) {
        const QChar L = C.toLower();
        if (L == QLatin1Char('m'))
            R += QLatin1Char('M');
        else if (L == QLatin1Char('d') || L == QLatin1Char('y'))
            R += L;
        else if (C == QLatin1Char('/'))
            R += FormatSettings.DateSeparator;
        else if (C.isLetter())
            R += QLatin1Char('\'') + C + QLatin1Char('\'');
        else
            R += C;
    }
    return R;
}

TVarDateTime::TVarDateTime(const QString &varName, const QString &varIdent, TDateTime varVal)
    : TVarPlain(varName, varIdent), FValue(varVal)
{
}

TVarDateTime::~TVarDateTime()
{
    // Frees without committing, so a date still being edited is dropped with the row.
    FreeEditor();
}

void TVarDateTime::SetVariableVal(TDateTime val)
{
    StoreValue(FValue, val);
}

QString TVarDateTime::ToString()
{
    return PlatFormatDateTime(FormatSettings.ShortDateFormat, FValue);
}

void TVarDateTime::ShowEditor(QTableWidget *sgVarEditor, int32_t ACol, int32_t ARow)
{
    if (sgVarEditor == nullptr)
        return;
    FPropEd = sgVarEditor;
    HideEditor();
    FEd = new TVarDateTimeEditor();
    FEd->setCalendarPopup(true);
    FEd->setDisplayFormat(DateFormatToQt(FormatSettings.ShortDateFormat));
    FShownDate = PlatDateTimeToQt(FValue).date();
    FEd->setDate(FShownDate);
    FEd->OnCommit = [this] { Commit(); };
    FEd->OnCancel = [this] { Cancel(); };
    // Picking a day closes the calendar; the date is stored once the picker
    // has taken it.
    const auto Picked = [Ed = FEd.data()] {
        if (Ed->OnCommit)
            Ed->OnCommit();
    };
    // calendarWidget() needs the calendar popup switched on and a format with a date part, so both
    // are set above. If one pick sends both signals, the second finds the picker hidden and stores
    // nothing.
    QObject::connect(FEd->calendarWidget(), &QCalendarWidget::clicked, FEd, Picked, Qt::QueuedConnection);
    QObject::connect(FEd->calendarWidget(), &QCalendarWidget::activated, FEd, Picked, Qt::QueuedConnection);
    PlaceDatePickerInCell(FEd, sgVarEditor, ACol, ARow);
}

void TVarDateTime::HideEditor()
{
    if (FEd && !FEd->isHidden())
        Commit();
    FreeEditor();
}

void TVarDateTime::Commit()
{
    if (!FEd || FEd->isHidden())
        return;
    // The picker holds a date: a new date drops the time of day, the same
    // date keeps the value whole.
    const TDateTime Picked = PlatDateTimeFromQt(FEd->date().startOfDay());
    // Compared with the date shown at the start, not with FValue, so an untouched picker does not
    // overwrite a value set meanwhile.
    const bool Same = FEd->date() == FShownDate;
    // Hidden before the value is stored, so that a HideEditor call during the notification does
    // not commit again.
    FEd->hide();
    const QPointer<QTableWidget> Grid = FPropEd;
    if (!Same)
        SetVariableVal(Picked);
    GridFocusBack(Grid);
}

// The picker stores nothing before Commit, so there is no value to put back.
void TVarDateTime::Cancel()
{
    if (!FEd)
        return;
    FEd->hide();
    GridFocusBack(FPropEd);
}

void TVarDateTime::FreeEditor()
{
    if (!FEd)
        return;
    TVarDateTimeEditor *Ed = FEd;
    FEd = nullptr;
    Ed->OnCommit = nullptr;
    Ed->OnCancel = nullptr;
    Ed->hide();
    Ed->deleteLater();
}
