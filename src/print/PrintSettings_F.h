#pragma once
// The print settings window: which fields print and in which font, the
// page margins in millimetres, and the titles through the title window.
#include <QtWidgets/QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class TPrintSettingsChangeForm;

class TPrintSettingsForm : public QWidget {
    Q_OBJECT
public:
    explicit TPrintSettingsForm(QWidget *Parent = nullptr);
    ~TPrintSettingsForm() override;

    QListWidget *chlbFields;
    QToolButton *btnChangeTitle;
    QPushButton *btnCheckAll, *btnCheckInvert, *btnFontSettings;
    std::array<QLineEdit *, 4> ledMargin{}; // left, top, right, bottom
    QLabel *stSample;
    TPrintSettingsChangeForm *SettingsChangeForm;

    // Asked before a margin's up-down moves: (side 0..3, new value).
    std::function<bool(int32_t, int32_t)> OnChangeMargin;
    std::function<void()> OnCheckBoxCheck, OnCheckBoxClick, OnFormHide, OnTitleChange;
    std::function<void(const QFont &Font, const std::vector<int32_t> &Items)> OnFontChange;
    // The font dialog; tests answer it. True with Font chosen.
    std::function<bool(QFont &Font)> FontDialogHook;

    // The up-down's position of a margin (0..100).
    int32_t MarginPosition(int32_t Side) const { return FMargin[size_t(Side)]; }
    // Moves the up-down as its arrows do: asks OnChangeMargin within 0..100.
    bool ChangeMargin(int32_t Side, int32_t Value);
    // Sets the position without asking (the print object's own value).
    void SetMarginPosition(int32_t Side, int32_t Value);
    int32_t TitleNum() const { return FTitleNum; }
    void SetTitleNum(int32_t Value);
    QString GetTitle(int32_t Index) const;
    void SetTitle(int32_t Index, const QString &Value);
    void FontSetup();

protected:
    void hideEvent(QHideEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void PlaceTitleButton();
    std::array<int32_t, 4> FMargin{};
    int32_t FTitleNum = 0;
    std::array<QString, 6> FTitles;
};
