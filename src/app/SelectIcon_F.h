#pragma once
// The configuration icon chooser: every configuration icon in a list, a new
// icon made from any image file, and the removal of icons the user added. It
// changes no configuration: it reports the selection and Apply to its owner.
#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>

class QGroupBox;
class QListWidget;
class QPushButton;
class QToolButton;

using tObjProc = std::function<void(QObject *Sender)>;

// Largest side and pixel count of an image an icon is made from.
inline constexpr int32_t CfgIconSourceSideMax = 16384;
inline constexpr int64_t CfgIconSourcePixelsMax = 64LL * 1024 * 1024;

// Reads an image file's bytes through Qt's readers, refusing a size outside
// the limits before any pixel is decoded. False for anything unreadable.
bool CfgIconReadImage(const QByteArray &Bytes, QImage &Image);
// The icon of W x H pixels made from Source: its pixels resampled to the
// icon size by block averaging and interpolation, then shown through their
// own minimum-to-maximum range. False when a step refuses.
bool CfgIconMake(const QImage &Source, int32_t W, int32_t H, QImage &Icon);

class TSelectIconForm : public QWidget {
public:
    explicit TSelectIconForm(QWidget *Parent = nullptr);

    QGroupBox *grpIcons;
    QListWidget *lvIcons;
    QToolButton *btnAddIcon;
    QToolButton *btnDeleteIcon;
    QPushButton *btnOk;
    QPushButton *btnClose;

    int32_t FImageIndex = 0;
    tObjProc FOnOkClose;
    std::function<void()> FOnImageSelect;

    void IconChooserFill();
    void IconChooserSetIndex(int32_t Value);
    void IconChooserSelect(int32_t Value);
    // Adds an icon made from a chosen image file; false when nothing was added.
    bool AddIconFromFile(const QString &FileName);
    void btnAddIconClick();
    void btnDeleteIconClick();

protected:
    void showEvent(QShowEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
};

// The dark frame of a drop-down panel along its bottom and right edges.
void PanelPaintFrame(QWidget *Panel);

// The file the user picks for a new icon (empty: none); the program asks
// with the file dialog. Tests replace it.
extern std::function<QString()> SelectIconFileHook;
