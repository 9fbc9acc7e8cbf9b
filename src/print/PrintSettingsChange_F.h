#pragma once
// The title window: the titles of the objects on the page, editable up to
// their number.
#include <QtWidgets/QWidget>

#include <array>
#include <functional>

class QLineEdit;
class QPushButton;

class TPrintSettingsChangeForm : public QWidget {
    Q_OBJECT
public:
    explicit TPrintSettingsChangeForm(QWidget *Parent = nullptr);
    std::array<QLineEdit *, 6> TitleCtrl{};
    QPushButton *btnOk, *btnCancel;
    std::function<void()> OnOkClose;
};
