/*
 * Builds the text window and converts line breaks on the way in and out. SetText turns the row's
 * breaks into line feeds for the box, Button2Click turns them back into CR LF and passes the
 * result to OnOk, and Button1Click hides the window without calling it. Neither button destroys
 * the window; that is left to its owner.
 */
#include "services/VarTextEd_F.h"

#include "services/ServiceFunctions.h"
#include "services/StrGrid_L.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

TTextEditor::TTextEditor(QWidget *Parent) : QWidget(Parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(QStringLiteral("Text editor"));
    resize(228, 162);
    edText = new QPlainTextEdit(this);
    edText->setFrameShape(QFrame::NoFrame);
    auto *Panel = new QFrame(this);
    Panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel->setFixedHeight(37);
    Button2 = new QPushButton(QStringLiteral("Ok"), Panel);
    Button1 = new QPushButton(QStringLiteral("Cancel"), Panel);
    auto *Buttons = new QHBoxLayout(Panel);
    Buttons->setContentsMargins(4, 4, 4, 4);
    Buttons->addStretch();
    Buttons->addWidget(Button2);
    Buttons->addWidget(Button1);
    auto *Main = new QVBoxLayout(this);
    Main->setContentsMargins(0, 0, 0, 0);
    Main->setSpacing(0);
    Main->addWidget(edText);
    Main->addWidget(Panel);
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

QString TTextEditor::Text() const
{
    return edText->toPlainText();
}

void TTextEditor::SetText(const QString &Value)
{
    // The row keeps CR LF line ends; the box knows only line feeds.
    QString T = Value;
    // Pairs must go first: otherwise the CR of a CR LF would become a second line feed and each
    // such break would show an extra empty line.
    T.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    T.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    edText->setPlainText(T);
}

void TTextEditor::ShowBelowCell(QTableWidget *Grid, int32_t ACol, int32_t ARow)
{
    if (Grid != nullptr) {
        const QRect Cell = GridCellRect(Grid, ACol, ARow);
        const QPoint TopLeft = Grid->mapToGlobal(Cell.topLeft());
        move(TopLeft.x(), TopLeft.y() + GridDefRowHeight(Grid));
        // An empty rectangle leaves the width as it was, 228 at first.
        if (Cell.width() > 0)
            resize(Cell.width(), height());
    }
    show();
    raise();
}

void TTextEditor::Button2Click()
{
    // Line breaks go back as the program writes them.
    QString T = Text();
    T.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    // The text is already taken, so the handler runs with the editor out of sight.
    hide();
    if (OnOk)
        OnOk(T);
}

void TTextEditor::Button1Click()
{
    hide();
}
