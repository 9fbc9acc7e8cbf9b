#pragma once
// The text buffer window ("Text Editor"): the program's one report pad into
// which measurement, graph and image-information code writes lines. Other
// code reaches it only through the TxtBuff procedures (TxtBuff_L.h), which
// create the window on first use.
#include "print/TxtBuff_L.h"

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
// Creates the window unless it exists and returns it.
TTxtEditorForm *TxtBuffCreateForm();
