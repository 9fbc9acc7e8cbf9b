#pragma once
// The window in which a multi-line text row is edited: modeless, on top of
// the other windows, "Ok" stores the text, "Cancel" only closes.
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class QPlainTextEdit;
class QPushButton;
class QTableWidget;

class TTextEditor : public QWidget {
public:
    explicit TTextEditor(QWidget *Parent = nullptr);

    QString Text() const;
    void SetText(const QString &Value);
    // Called with the text on "Ok".
    std::function<void(const QString &)> OnOk;
    // Below cell (ACol, ARow), as wide as it, shown without blocking.
    void ShowBelowCell(QTableWidget *Grid, int32_t ACol, int32_t ARow);

    QPlainTextEdit *edText;
    QPushButton *Button2; // "Ok"
    QPushButton *Button1; // "Cancel"

private:
    void Button2Click();
    void Button1Click();
};
