#pragma once
// "Graph Properties": the settings of the graph windows of one kind on four
// pages of property grids. A change is stored in the configuration of the
// current viewer's kind and applied at once to every viewer of that kind.
#include <QtWidgets/QDialog>

#include <cstdint>
#include <memory>
#include <vector>

class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class TPropEditor;
class IOnValueChange;
struct TGraphViewerConfig;

class TGraphViewerSettingsForm : public QDialog {
    Q_OBJECT
public:
    explicit TGraphViewerSettingsForm(QWidget *Parent = nullptr);
    ~TGraphViewerSettingsForm() override;

    // The viewer whose settings show; its page is refreshed.
    void SelectWnd(int32_t iWnd);
    int32_t CurrentWnd() const { return FWnd; }
    // Stores and applies the row's new value (the grids call it after the
    // user changed a row).
    void AfterValueChange(const QString &Ident);
    // Shows the page of that name ("View", "Color", "Precision", "Overlay").
    void SelectPage(const QString &Name);

    QTreeWidget *tvSettings = nullptr;
    QStackedWidget *nbSettings = nullptr;
    std::unique_ptr<TPropEditor> FViewProperties, FColorProperties, FPrecisionProperties, FOverlayProperties;

protected:
    void showEvent(QShowEvent *Event) override;
    void changeEvent(QEvent *Event) override;

private:
    std::unique_ptr<TPropEditor> NewGrid(QTableWidget *Base);
    void BuildColorPage();
    void BuildViewPage();
    void BuildPrecisionPage();
    void BuildOverlayPage();
    void RefreshPage();
    void RefreshPaletteColors();
    int32_t FWnd = -1;
    int32_t FColumnWidth = 200;
    std::vector<std::shared_ptr<IOnValueChange>> FHooks;
};

// Shows the window for a viewer (made on first use).
void GraphSettingsShow(int32_t iWnd);
// While the window shows, the viewer of the window activated last.
void GraphSettingsSelectWnd(int32_t iWnd);
// The window, nullptr before the first GraphSettingsShow.
TGraphViewerSettingsForm *GraphSettingsForm();

// The configuration slot a kind of viewer reads (-1: none) and those a
// change writes.
int32_t GraphSettingsReadSlot(int32_t Kind);
std::vector<int32_t> GraphSettingsWriteSlots(int32_t Kind);
