#pragma once
// The catalogue's filter window: a check list of criteria on folders and
// files, the parameters of the checked ones in a property grid, Apply hands
// the composed filter to the database window, Reset unchecks everything.
#include "database/DataBaseFilter_L.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <vector>

class QGroupBox;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSplitter;
class QTableWidget;
class TPropEditor;
class TIdentValueChange;

inline constexpr char FilterDBGUID[] = "{2B60A74F-5905-4AAB-90D6-2739C6578082}";

class TFilterDBForm : public QWidget {
    Q_OBJECT
public:
    explicit TFilterDBForm(QWidget *Parent = nullptr);
    ~TFilterDBForm() override;

    QGroupBox *grpCriteria = nullptr;
    QListWidget *chlbCriteria = nullptr;
    QSplitter *splVert = nullptr;
    QTableWidget *sgCriteriaPrms = nullptr;
    QPushButton *btnApply = nullptr, *btnReset = nullptr;

    int32_t FFolderNameIndex = -1, FFolderCreatedIndex = -1, FFolderModifiedIndex = -1, FFolderCommentIndex = -1;
    std::vector<int32_t> FFolderUserFieldIndexes;
    int32_t FFileNameIndex = -1, FFileTypeIndex = -1, FFileAddedIndex = -1, FFileDateTimeIndex = -1,
            FFileMagnIndex = -1, FFileExposureIndex = -1, FFileHighVoltIndex = -1, FFileEnergyLossIndex = -1,
            FFileSpcMagnIndex = -1, FFileDataTypeIndex = -1, FFileSizeIndex = -1, FFileCommentIndex = -1,
            FFileAuthorIndex = -1;
    std::unique_ptr<TPropEditor> FFilterPrmPropEditor;
    TSqlCond FFolderFilterStr, FFileFilterStr;

    // Rebuilds the criteria for the open catalogue, all unchecked.
    void ChangeDatabase();
    // The filter of the checked criteria, conditions built afresh.
    TFilterDB ComposeFilter();
    void btnApplyClick();
    void btnResetClick();
    bool IsChecked(int32_t Index) const;
    void SetChecked(int32_t Index, bool Checked);
    // The user fields the list was built with, in table order.
    const QStringList &UserFields() const { return FUserFields; }

protected:
    void showEvent(QShowEvent *Event) override;

private:
    struct TCriterionRows {
        int32_t *Index;
        QStringList Rows;
        QString Group;
        bool Expand = false;
    };
    void CreateCriteriaEditor();
    void ClearCriteriaPrms();
    void FillCriteria();
    void UpdateCriteriaRows();
    void BuildFolderFilter();
    void BuildFileFilter();
    std::vector<TCriterionRows> FCriteria;
    QStringList FUserFields;
    std::shared_ptr<TIdentValueChange> FOnFilterPrmChange;
    bool FSized = false;
};

extern QPointer<TFilterDBForm> FilterDBForm;
// Creates the window when needed and shows it, not modal.
void DBFilterShow();
// Hides it when it exists.
void DBFilterHide();
// Rebuilds its criteria when it exists.
void DBFilterChangeDatabase();
