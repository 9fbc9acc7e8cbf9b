/*
 * Declares a dialog that a caller fills with typed rows through the Add methods and then reads or
 * changes through the Get and Set methods of the same kind. These calls name the row again by Name
 * and GroupName, so no row handle has to be kept between them. The dialog holds one table and one
 * property editor for its rows, and is reached through a shared guarded pointer.
 */
#pragma once
// A small modal dialog of typed rows in named groups, addressed by the row's
// name, its value kind and its group's name; rows once added stay for every
// later showing.
#include "core/Colors_L.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtWidgets/QDialog>

#include <memory>

class QPushButton;
class QTableWidget;
class TPropEditor;

inline constexpr char SelectPrmsGUID[] = "1248C420-63C1-437F-A145-797BAED63C42";

class TSelectPrmsForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectPrmsForm(QWidget *Parent = nullptr);
    // Must be defined where TPropEditor is a complete type: the unique_ptr member deletes it, and
    // here the class is only forward-declared, so a destructor defaulted in this header would not
    // compile.
    ~TSelectPrmsForm() override;

    // The grid's ident of a row: "grp" + group (nothing for no group), "_",
    // the kind word and the name.
    static QString Ident(const QString &Name, const char *Kind, const QString &GroupName);

    int32_t AddBoolean(const QString &Name, const QString &nameTrue, const QString &nameFalse, bool Value,
                       const QString &GroupName);
    int32_t AddBooleanCheck(const QString &Name, const QString &nameTrue, const QString &nameFalse, bool Value,
                            const QString &GroupName);
    int32_t AddColor(const QString &Name, TColor Value, const QString &GroupName);
    int32_t AddCustomEnum(const QString &Name, int32_t DefInd, const QStringList &ValueList,
                          const QString &GroupName);
    int32_t AddFont(const QString &Name, const QFont &Value, const QString &GroupName);
    int32_t AddInteger(const QString &Name, int32_t Value, const QString &GroupName);
    int32_t AddIntegerMinMax(const QString &Name, int32_t Value, int32_t varMin, int32_t varMax, bool isWithButton,
                             const QString &GroupName);
    int32_t AddString(const QString &Name, const QString &Value, const QString &GroupName);

    // The getters return a bare value with no success flag, so a caller cannot tell from the
    // result alone whether it came from the row or is DefVal.
    bool GetBoolean(const QString &Name, bool DefVal, const QString &GroupName);
    bool GetBooleanCheck(const QString &Name, bool DefVal, const QString &GroupName);
    TColor GetColor(const QString &Name, TColor DefVal, const QString &GroupName);
    QString GetCustomEnum(const QString &Name, const QString &DefVal, const QString &GroupName);
    int32_t GetCustomEnumInd(const QString &Name, int32_t DefVal, const QString &GroupName);
    QFont GetFont(const QString &Name, const QFont &DefVal, const QString &GroupName);
    int32_t GetInteger(const QString &Name, int32_t DefVal, const QString &GroupName);

    void SetBoolean(const QString &Name, bool Value, const QString &GroupName);
    void SetBooleanCheck(const QString &Name, bool Value, const QString &GroupName);
    void SetColor(const QString &Name, TColor Value, const QString &GroupName);
    // The type of the second argument picks the overload: an integer names the entry by its index,
    // a string by its text.
    void SetCustomEnum(const QString &Name, int32_t indVal, const QString &GroupName);
    void SetCustomEnum(const QString &Name, const QString &strVal, const QString &GroupName);
    void SetFont(const QString &Name, const QFont &Value, const QString &GroupName);
    void SetInteger(const QString &Name, int32_t Value, const QString &GroupName);
    // Takes the limits together with the value, unlike SetInteger, so one call can move both.
    void SetIntegerMinMax(const QString &Name, int32_t Value, int32_t varMin, int32_t varMax,
                          const QString &GroupName);
    void OpenAllGroups();

    QTableWidget *sgParameters = nullptr;
    QPushButton *btnOk = nullptr, *btnCancel = nullptr;
    std::unique_ptr<TPropEditor> FPropEditor;
};

// Does not own the dialog and turns null when the dialog is deleted, so test it before use.
extern QPointer<TSelectPrmsForm> SelectPrmsForm;
