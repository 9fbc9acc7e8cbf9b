#pragma once
// The configuration panel: a borderless panel that slides down below the
// main window to rename, store, add or delete the active configuration and
// to choose its icon with the icon chooser docked in its lower part.
#include "imagewindow/SliderForm_F.h"

#include <QtCore/QPointer>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class TSelectIconForm;

// The window registry's GUID of the panel.
inline constexpr char ConfigFormGUID[] = "{35C62EAA-28FA-4E6D-A0C6-746A3B266B2B}";

class TConfigForm : public TSliderForm {
public:
    explicit TConfigForm(QWidget *Parent = nullptr);

    QPushButton *btnHide;
    QToolButton *btnNew;
    QToolButton *btnDeleteCfg;
    QToolButton *btnSetCfg;
    QToolButton *btnSaveDropDown;
    QToolButton *btnSettings;
    QLabel *imgCfgIcon;
    QLineEdit *edNameCfg;
    QWidget *pnlSelectIcon;
    QMenu *pmSave;

    int32_t FCfgIndex = 0;
    // Only while it is set may the panel's window move.
    bool FUpdateFormPosition = false;
    // The height at creation; the panel always unfolds to it.
    int32_t CfgPanelFullHeight = 0;

    // Fills the panel for configuration iCfg and unfolds it.
    void ShowConfigForm(int32_t iCfg);
    // Places the panel (the only way it moves).
    void PlaceAt(const QPoint &TopLeft);

    void CfgPanelTakeName();
    void CfgPanelStore(bool AsDefault);
    void CfgPanelShowIcon();
    void CfgPanelToggleIconChooser();
    void CfgPanelSetIconChooser(bool Show);
    void CfgPanelApplyIcon();
    void CfgPanelPreviewIcon();
    void btnNewClick();
    void btnDeleteCfgClick();
    void btnSaveDropDownClick();

protected:
    bool event(QEvent *Event) override;
    void moveEvent(QMoveEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void hideEvent(QHideEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;

private:
    QPoint FPinned;
    bool FPlaced = false;
};

// The one panel, made on first use; and the icon chooser it docks.
extern QPointer<TConfigForm> ConfigForm;
extern QPointer<TSelectIconForm> SelectIconForm;
TConfigForm *ConfigFormNeeded();
