#include "print/TxtBuff_F.h"

#include <QtGui/QFont>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

QPointer<TTxtEditorForm> TxtEditorForm;
bool TxtBuffClearOnAdd = true;

TTxtEditorForm::TTxtEditorForm(QWidget *Parent) : QWidget(Parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TxtEditorForm"));
    setWindowTitle(QStringLiteral("Text Editor"));
    setMinimumWidth(390);
    resize(628, 301);
    QFont F(QStringLiteral("Courier New"));
    F.setPixelSize(15);
    setFont(F);
    TextBuffREdit = new QPlainTextEdit(this);
    TextBuffREdit->setObjectName(QStringLiteral("TextBuffREdit"));
    TextBuffREdit->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->addWidget(TextBuffREdit);
}

TTxtEditorForm *TxtBuffCreateForm()
{
    if (!TxtEditorForm)
        TxtEditorForm = new TTxtEditorForm;
    return TxtEditorForm;
}

int32_t TxtBuffAddLine(const QString &Text)
{
    QPlainTextEdit *E = TxtBuffCreateForm()->TextBuffREdit;
    QTextDocument *D = E->document();
    // An empty text still has one empty block: the first line goes there.
    const bool Empty = D->isEmpty();
    const int32_t Index = Empty ? 0 : D->blockCount();
    QTextCursor C(D);
    C.movePosition(QTextCursor::End);
    if (!Empty)
        C.insertBlock();
    C.insertText(Text);
    return Index;
}

void TxtBuffClear()
{
    if (TxtEditorForm)
        TxtEditorForm->TextBuffREdit->clear();
}

void TxtBuffShow()
{
    TTxtEditorForm *F = TxtBuffCreateForm();
    F->show();
    F->raise();
}

namespace {
bool g_started = false;
}

void TxtBuffInit()
{
    if (g_started)
        return;
    g_started = true;
    TxtBuffClearOnAdd = true;
}

void TxtBuffDone()
{
    g_started = false;
    delete TxtEditorForm.data();
    TxtEditorForm = nullptr;
    TxtBuffClearOnAdd = true;
    TxtBuffLastTable = TStrGridTable();
}
