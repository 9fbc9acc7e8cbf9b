#pragma once
// The text buffer window ("Text Editor"): the program's one report pad into
// which measurement, graph and image-information code writes lines and
// tables. Other code reaches it only through the TxtBuff procedures
// (TxtBuff_L.h), which create the window on first use.
#include "print/RtfReport_L.h"
#include "print/TxtBuff_L.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <cstdint>

class QAction;
class QMenu;
class QTextDocument;
class QTextEdit;
class QToolBar;
class QToolButton;
class TScaleMonitor;

inline const char *const TxtEditorFormGUID = "{3FA857BC-ACF2-4F98-AF52-6326295A0360}";
constexpr int32_t TxtEditorHelpContext = 13100;

class TTxtEditorForm : public QWidget {
    Q_OBJECT
public:
    explicit TTxtEditorForm(QWidget *Parent = nullptr);
    ~TTxtEditorForm() override;

    QToolBar *tlbServisePnl = nullptr;
    QToolButton *btnPrint = nullptr;
    // Shows actClearOnAdd or actAppendOnAdd, as the mode is.
    QToolButton *btnClearOnAdd = nullptr;
    QTextEdit *TextBuffREdit = nullptr;
    // Scratch text for printing and copying a selection as plain text.
    QTextDocument *tmpRichEdit = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *pmiDelOnAdd = nullptr;
    QAction *mnShowToolBar = nullptr;

    QAction *actOpenFile = nullptr, *actSaveFile = nullptr, *actPrint = nullptr, *actReport = nullptr,
            *actCopyToClipboard = nullptr, *actPasteFromClipboard = nullptr, *actShowToolbar = nullptr,
            *actHideToolbar = nullptr, *actClearTxtEditor = nullptr, *actFontDialog = nullptr,
            *actSendToExcel = nullptr, *actSendToWord = nullptr, *actSendToWordpad = nullptr,
            *actClearOnAdd = nullptr, *actAppendOnAdd = nullptr, *actPrinterSetup = nullptr;

    bool FOnTop = false;
    bool FShowToolBar = true;
    TScaleMonitor *FScaleMonitor = nullptr;
    // Written at twice the edit's point size: "\fs" counts half-points.
    TRTFReport FRtfPrint;
    // The file last opened or saved, offered again by Save.
    QString FileName;
    // Plain text mode: set by choosing the text type when opening or saving.
    bool FPlainText = false;

    // Stores the state only; the bar is not shown or hidden.
    void SetToolBarVisibility(bool bVis) { FShowToolBar = bVis; }
    bool GetToolBarVisibility() const { return FShowToolBar; }

    void actOpenFileExecute();
    void actPasteFromClipboardExecute();
    void actClearTxtEditorExecute();
    void actFontDialogExecute();
    void actReportExecute();
    void actClearOnAddExecute();
    void actShowToolbarExecute();
    void actSendToWordExecute();
    void actSendToWordpadExecute();

    // Replaces the text by a file: RTF when Rich, else text (UTF-8, else
    // Windows-1252). False, the text kept, when it cannot be read.
    bool LoadFile(const QString &Name, bool Rich);
    // Writes the text as RTF or as UTF-8 text; false when it cannot.
    bool SaveFile(const QString &Name, bool Rich);
    // The clipboard gets the selection (as plain text in tmpRichEdit's font),
    // or the whole text with its formatting; both as RTF and as text.
    void CopyToClipboard(bool ClearFirst = true);

protected:
    bool event(QEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void UpdateClearOnAdd();
};

// The single instance; null until first use.
extern QPointer<TTxtEditorForm> TxtEditorForm;
// Creates the window unless it exists and returns it.
TTxtEditorForm *TxtBuffCreateForm();
