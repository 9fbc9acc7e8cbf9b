#pragma once
// The "Find Image Files" window: file name, types, time range and header
// criteria, the search on a worker with its count and folder in the status
// bar, the found files as previews, and their hand-over to a gallery, other
// programs, the information window or the properties dialog.
#include "gallery/FileFinder_U.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <memory>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimeEdit;
class QToolButton;
class TPropEditor;
class TIdentValueChange;

inline constexpr char FileFinderGUID[] = "{BB5B983C-E83C-44BE-B2C5-E66557039F87}";

// Criteria-list positions of the two service criteria while listed.
extern int32_t EmInfoCriterionIndex;
extern int32_t MacCriterionIndex;

class TFileFinderForm : public QWidget {
    Q_OBJECT
public:
    explicit TFileFinderForm(QWidget *Parent = nullptr);
    ~TFileFinderForm() override;

    QLineEdit *edFileMask = nullptr, *edPath = nullptr;
    QListWidget *chlbFileTypes = nullptr, *chlbCriteria = nullptr;
    QMenu *ppmFileTypes = nullptr, *ppmDateTimeMore = nullptr, *pmResults = nullptr;
    QGroupBox *grbxDateTime = nullptr, *GroupBox1 = nullptr;
    QDateEdit *dtFromDate = nullptr, *dtToDate = nullptr;
    QTimeEdit *dtFromTime = nullptr, *dtToTime = nullptr;
    QToolButton *btnDateTimeMore = nullptr;
    QTableWidget *sgSrchPrms = nullptr;
    QPushButton *btnBrowse = nullptr, *btnSearch = nullptr, *btnStop = nullptr, *btnCancel = nullptr;
    QCheckBox *cbxSubDir = nullptr;
    QListWidget *lvResults = nullptr;
    QProgressBar *pbShowResults = nullptr;
    QLabel *StatusPanel0 = nullptr, *StatusPanel1 = nullptr;
    QAction *mniAddToGallery = nullptr, *mniAddToDatabase = nullptr, *mniSelectAll = nullptr,
            *mniImageInfo = nullptr, *mniProperties = nullptr;

    QString FChosenDir;
    bool FbStopped = false;
    std::unique_ptr<TPropEditor> FSrchPrmPropEditor;
    int32_t FMaskChecked = 0;
    // The files the list shows, full paths; item i shows entry i.
    QStringList FSearchResults;
    int32_t FoundFileCount = 0;
    TFileSearchRun FSearch;

    void UpdateView();
    void CollectSearchPrms();
    // Starts the search; false when one runs or nothing is to be searched.
    bool btnSearchClick();
    void Stop();
    void Cancel();
    bool Searching() const { return FSearch.Running(); }
    // The list from files and previews (null: the file type's icon).
    void ShowResults(const QStringList &Files, const std::vector<QImage> &Previews);
    void ShowFileInfo(const QString &File);
    // The criteria list's item at Position was checked or unchecked.
    void CriterionChecked(int32_t Position, bool Checked);
    // A grid row changed: its value into FindImgPrms.
    void SearchPrmChanged(const QString &Ident);
    // A press on the "Criteria" box: Ctrl+Alt+right in the service view
    // adds the service criteria, any other press removes them.
    void CriteriaBoxPress(Qt::MouseButton Button, Qt::KeyboardModifiers Modifiers);
    // "Add new" with the typed text; false when nothing was added.
    bool AddFileType(const QString &Text);
    void CheckAllTypes(bool Checked);
    void ApplyPreset(TFinderPreset Preset, int32_t Months);
    // "Add to Gallery" (Tag 0) or "Add to Database" (Tag 1).
    void AddToGallery(int32_t Tag);
    QStringList SelectedFiles() const;

protected:
    void closeEvent(QCloseEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void BuildCriteriaGrid();
    void SearchEnded(const TFileSearchOutcome &Outcome);
    void SetCriterionRows(int32_t Position, bool Shown);
    std::shared_ptr<TIdentValueChange> FOnSearchPrmChange;
};

extern QPointer<TFileFinderForm> FileFinderForm;
TFileFinderForm *FileFinderCreateForm();
