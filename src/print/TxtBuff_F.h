#pragma once
// The text buffer window ("Text Editor"): the program's one report pad into
// which measurement, graph and image-information code writes lines. Other
// code reaches it only through the TxtBuff procedures, which create the
// window on first use.
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <cstdint>

class QPlainTextEdit;

class TTxtEditorForm : public QWidget {
    Q_OBJECT
public:
    explicit TTxtEditorForm(QWidget *Parent = nullptr);
    QPlainTextEdit *TextBuffREdit = nullptr;
};

// The single instance; null until first use.
extern QPointer<TTxtEditorForm> TxtEditorForm;
// Clear-on-add mode (true at start): callers that add lines clear first.
extern bool TxtBuffClearOnAdd;

// Creates the window unless it exists and returns it.
TTxtEditorForm *TxtBuffCreateForm();
// Appends Text as a new line (the window is created, not shown); returns the
// index of that line.
int32_t TxtBuffAddLine(const QString &Text);
// Clears the text when the window exists.
void TxtBuffClear();
// Creates the window when needed and shows it.
void TxtBuffShow();

// Module end: frees the window and resets the mode.
void TxtBuffInit();
void TxtBuffDone();
