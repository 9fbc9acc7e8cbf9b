#pragma once
// The Marker Settings window: a small tool window on top of the others that
// shows the active marker of the active image of the current buffer and
// gives every change to that marker, to the selected markers of the image
// and to the defaults new markers are made from. It also arms the creation
// of markers, deletes them and sets the marker text. One instance, made on
// first use and kept; its placement is kept per configuration.
#include "core/Img_H.h"

#include <QtCore/QPointer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>

#include <cstdint>
#include <functional>

class QCheckBox;
class QGroupBox;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QToolButton;

constexpr const char *SetMarkerFormGUID = "{669B9BC6-A9BC-4F86-9E46-B8DD74F3E16F}";

// A colour box: the sixteen standard colours and "None" by name; a colour
// not among them gets an entry of its own when it is selected.
class TMarkerColorBox : public QComboBox {
public:
    explicit TMarkerColorBox(QWidget *Parent = nullptr);
    uint32_t Selected() const;
    void SetSelected(uint32_t Color);
};

class TSetMarkerForm : public QDialog {
public:
    explicit TSetMarkerForm(QWidget *Parent = nullptr);

    QGroupBox *gbPointer = nullptr;
    QGroupBox *gbText = nullptr;
    TMarkerColorBox *clbxMarkerColor = nullptr;
    QCheckBox *chbxPointerFill = nullptr;
    QCheckBox *chbPointerVisible = nullptr;
    QSlider *trckbrPointerWidth = nullptr;
    QToolButton *btnMarkerNew = nullptr;
    QToolButton *btnMarkerDel = nullptr;
    TMarkerColorBox *clbxMarkerTxtBkgColor = nullptr;
    QCheckBox *chbxTextBkgVisible = nullptr;
    TMarkerColorBox *clbxMarkerFontColor = nullptr;
    QCheckBox *chbxTextVisible = nullptr;
    QPushButton *btnMarkerTxtFont = nullptr;
    QCheckBox *chbBorderVisible = nullptr;
    QPlainTextEdit *FMemo = nullptr;
    QPushButton *btnMarkerOk = nullptr;

    // Shows the active marker's settings (they become the defaults of new
    // markers); every control is disabled while the image's current tool
    // type is not Marker. Nothing while the window is hidden. Changes no
    // marker.
    void UpdateMarkerInfo();
    // New is down while the image creates markers (tool mode 1 or 2).
    void UpdateCreateMarkerState();

    // What the last refresh found.
    int32_t Image() const { return FImage; }
    int32_t ActiveMarker() const { return FActiveMarker; }

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    // Applies a change to the selected markers and the active one, the
    // default to Default, then asks for a repaint (and with Sync, the other
    // images through tool synchronisation).
    void ApplyToMarkers(const std::function<void(int32_t Tool)> &Set, bool Sync);
    void MarkerColorSelect();
    void BkgColorSelect();
    void FontColorSelect();
    void FontClick();
    void SetClick();
    void NewClick();
    void DelClick();
    void SetNewGlyph(bool Down);

    int32_t FImage = -1;
    int32_t FCurrType = -1;
    int32_t FActiveMarker = -1;
    bool FPrevBtnState = false;
};

extern QPointer<TSetMarkerForm> SetMarkerForm;

// Creates the window once (registered with the window registry, placed and
// translated) and shows it.
void SetMarkerFormShow();
void SetMarkerFormHide();
// The window, created when it does not exist yet (the registry's creator).
TSetMarkerForm *SetMarkerFormGet();
// The active window's refreshes; nothing while there is none.
void SetMarkerFormUpdateInfo();
void SetMarkerFormUpdateCreateState();

// Chooses a font: the name, size (points), style and colour to start from,
// answered with the choice; false when cancelled. A non-native font dialog
// unless a test puts its own answer here.
using TSetMarkerFontChooser =
    std::function<bool(QString &Name, int32_t &Size, uint8_t &Style, uint32_t &Color)>;
extern TSetMarkerFontChooser SetMarkerChooseFont;

// Start-up: the registry's creator and the tool bar's opener; the end frees
// the window.
void SetMarkerInit();
void SetMarkerDone();
