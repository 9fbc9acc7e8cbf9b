#pragma once
// The dialog that picks a gallery file to open or names one to save. It
// lists the ".glr" files of one folder by name (no browsing); selecting one
// lets the caller describe it and preview its images; the list's popup
// deletes the selected files.
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtWidgets/QDialog>

#include <cstdint>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollBar;
class QTextEdit;

using tOnFileDlgSelect = std::function<bool(const QString &FileName)>;
using tOnFileDlgImgChange = std::function<bool(const QString &FileName)>;

class TGalleryDlgForm : public QDialog {
    Q_OBJECT
public:
    explicit TGalleryDlgForm(QWidget *Parent = nullptr);
    ~TGalleryDlgForm() override;

    QListWidget *lvList = nullptr;
    QLabel *lblName = nullptr;
    QLineEdit *ledName = nullptr;
    QPushButton *btnOpenSave = nullptr;
    QPushButton *btnCancel = nullptr;
    QTextEdit *redPreviewDetails = nullptr;
    QLabel *imgPreview = nullptr;
    QScrollBar *scrlbr1 = nullptr;
    QLabel *labImgIndex = nullptr;
    QMenu *pmList = nullptr;
    QAction *mniDelete = nullptr;

    // True when the user confirmed a name; it is then in FileName.
    bool ExecuteOpen();
    bool ExecuteSave();

    const QString &InitialDir() const { return FInitialDir; }
    void SetInitialDir(const QString &Value) { FInitialDir = Value; }
    // The confirmed name as typed, ".glr" appended unless it ends so.
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &Value) { FFileName = Value; }
    // FileName in InitialDir.
    QString FullFileName() const;
    // Whether a typed name may name a file of the listed folder: no folder
    // part, not "." or "..".
    static bool NameAllowed(const QString &Name);

    tOnFileDlgSelect OnFileSelect;
    tOnFileDlgImgChange OnFileImgChange;

    void AddFileToList(const QString &FileName) { FFileList.append(FileName); }
    void ClearFileList() { FFileList.clear(); }
    const QStringList &FileList() const { return FFileList; }
    void SetImageCount(int32_t Value);
    void SetPreviewImage(const QImage &Bitmap);
    // The full paths of the listed files, in list order.
    QStringList Files() const;

    void SelectListItem();
    void mniDeleteClick();

private:
    bool Execute(int32_t Index);
    void FillFileList();
    void ClearPreview();
    void scrlbr1Change(int Position);
    void UpdateButton();

    QString FInitialDir;
    QString FFileName;
    QStringList FFileList;
    bool FSaving = false;
};

// The one dialog of the program, created on first use and kept.
extern QPointer<TGalleryDlgForm> GalleryDlgForm;
TGalleryDlgForm *GalleryDlgCreate();
