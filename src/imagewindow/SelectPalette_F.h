#pragma once
// The modal palette chooser: the palette list as colour bars; OK gives the
// chosen list index.
#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

#include <cstdint>

class QLabel;
class QListWidget;
class QPushButton;

class TSelectPaletteForm : public QDialog {
    Q_OBJECT
public:
    explicit TSelectPaletteForm(QWidget *Parent = nullptr);

    // Opens on iPal; on OK iPal becomes the chosen index, otherwise -1. The
    // dialog's result.
    int32_t SelectActivePalette(int32_t &iPal);

    int32_t nActPalette = 0;
    QListWidget *lstSelectPalette;
    QLabel *imgSelectPalette;
    QLabel *lblPaletteName;
    QPushButton *btnOk;
    QPushButton *btnCancel;

private:
    void ShowChosen();
};

extern QPointer<TSelectPaletteForm> SelectPaletteForm;
// Creates the chooser once.
TSelectPaletteForm *SelectPaletteFormGet();
