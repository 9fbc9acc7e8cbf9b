#pragma once
// The Tools Properties window: property grids over the view settings of the
// tools of the image window activated last (scale bar, overlay, drawing
// options, labels, magnifier, rulers, printing, microscope information,
// image status). A changed row takes effect at once; the window is filled
// again whenever another image window becomes active. One instance, made at
// the deferred start-up and kept until the program ends.
#include "services/VariableMain.h"
#include "tools/ImgTools_U.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class QStackedWidget;
class QTableWidget;
class QTreeWidget;
class TPropEditor;
class TScaleMonitor;

// Opens the picture the user picks in the open dialog into image 0 of Buff;
// false when nothing opened. Empty until the program block installs it, and
// the logo is then left as it was.
extern bool (*ImgToolsLogoOpenHook)(PImgBuffer Buff);

inline constexpr const char *ImgToolsFormGUID = "{FAFAD18F-94BE-4A21-A5F2-9EBA8122F582}";

class TImgToolsForm : public QWidget, public TImgToolsRows {
public:
    explicit TImgToolsForm(QWidget *Parent = nullptr);
    ~TImgToolsForm() override;

    QTreeWidget *tvToolsProps = nullptr;
    QStackedWidget *ntbToolsProps = nullptr;
    QTableWidget *sgScaleProps = nullptr, *sgOverlayProps = nullptr, *sgViewProps = nullptr,
                 *sgLegendProps = nullptr, *sgMagnifierProps = nullptr, *sgRulersProps = nullptr,
                 *sgPrintProps = nullptr, *sgMicroscopeInfoProps = nullptr, *sgImageStatus = nullptr;
    TScaleMonitor *FScaleMonitor = nullptr;
    int32_t FColNameWidth = 0;
    std::unique_ptr<TPropEditor> FScaleProps, FOverlayProps, FViewProps, FLegendProps, FMagnifierProps, FRulersProps,
        FPrintProps, FMicroscopeInfoProps, FImageStatusProps;
    int32_t HelpContext = 10416;

    // The grid that holds the row Ident (by the ident's first part); null for
    // an ident of no page.
    TPropEditor *GridOf(const QString &Ident) const;
    // A row the user changed: applied at once.
    void AfterValueChange(const PVariable &pVar);
    void AfterImgStatusChange(const PVariable &pVar);
    // The "Set" button of the logo row: a picture chosen in the open dialog
    // becomes the logo of the microscope-information panel.
    void LogoPictureSetClick();

    // TImgToolsRows
    void RowBoolean(const QString &Ident, bool Value) override;
    void RowInteger(const QString &Ident, int32_t Value) override;
    void RowColor(const QString &Ident, uint32_t Value) override;
    void RowChoice(const QString &Ident, int32_t Index) override;
    void RowChoiceText(const QString &Ident, const QString &Text) override;
    void RowText(const QString &Ident, const QString &Value) override;
    void RowsBeginUpdate(const QString &Page) override;
    void RowsEndUpdate(const QString &Page) override;

protected:
    void showEvent(QShowEvent *Event) override;

private:
    void BuildScale();
    void BuildOverlay();
    void BuildView();
    void BuildLegend();
    void BuildMagnifier();
    void BuildRulers();
    void BuildPrint();
    void BuildMicroscopeInfo();
    void BuildImageStatus();
    // The microscope-information item rows; at least one text item stays on.
    void EmInfoItemChanged(const QString &Ident, bool Value);
    void EmInfoPanelUpdate();
    std::vector<std::shared_ptr<IOnValueChange>> FReceivers;
};

extern QPointer<TImgToolsForm> ImgToolsForm;
