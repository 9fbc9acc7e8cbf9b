/*
 * Builds the window from Qt widgets and turns what the user does there into calls of the BC
 * functions or into posted commands. Slider moves are posted as events, tool buttons call the BC
 * functions directly, and text in the two limit fields passes through eventFilter before
 * BCLimitEntered reads it. The constructor leaves the graph panel empty; BCShowForm fills it
 * afterwards through BCInitViewer. Hiding the window puts the saved contrast mode back, and
 * destroying it closes the viewer.
 */
#include "imagewindow/BrightnessAndContrast_F.h"

#include "core/Events_H.h"
#include "graphs/CustomGraphViewer_L.h"
#include "imagewindow/BrightnessAndContrast_U.h"
#include "platform/FormatSettings.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/WndFunc_L.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSlider>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

// Qt resets this pointer to null when the window is destroyed, so a plain test of BCForm tells the
// BC functions whether there is a window.
QPointer<TBCForm> BCForm;

namespace {

QToolButton *NewBCButton(QToolBar *Bar, const char *Name, const char *Hint, QStyle::StandardPixmap Icon)
{
    auto *B = new QToolButton(Bar);
    B->setObjectName(QString::fromLatin1(Name));
    B->setToolTip(QString::fromLatin1(Hint));
    B->setIcon(Bar->style()->standardIcon(Icon));
    Bar->addWidget(B);
    return B;
}

QSlider *NewSlider(QWidget *Parent, const char *Name, const char *Hint)
{
    auto *S = new QSlider(Qt::Horizontal, Parent);
    S->setObjectName(QString::fromLatin1(Name));
    S->setToolTip(QString::fromLatin1(Hint));
    S->setRange(0, 200);
    return S;
}

// Posts a slider command for the bound buffer's images.
void PostSlider(int32_t Command, int Position)
{
    if (BCBoundBuff)
        EvtPost(CommonServerID, Command, EvtBufPrm(BCBoundBuff), -1, Position);
}

// BCSetDataRange under the hour-glass.
void DataRangeBusy(int32_t Mode)
{
    // Qt stacks override cursors, so this call and the restore below must stay paired; a return
    // between them would leave the hour-glass on.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    BCSetDataRange(Mode);
    QGuiApplication::restoreOverrideCursor();
}

} // namespace

TBCForm::TBCForm(QWidget *Parent) : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("BCForm"));
    setWindowTitle(QStringLiteral("Brightness & Contrast"));
    setMinimumSize(540, 395);
    setProperty("HelpContext", 10302);

    auto *Main = new QVBoxLayout(this);
    tlb1 = new QToolBar(this);
    tlb1->setObjectName(QStringLiteral("tlb1"));
    btnMinMaxRange = NewBCButton(tlb1, "btnMinMaxRange", "Min-Max Range", QStyle::SP_ArrowUp);
    btnFullRange = NewBCButton(tlb1, "btnFullRange", "Full Range", QStyle::SP_TitleBarMaxButton);
    tlb1->addSeparator()->setEnabled(false);
    btnWindowToRange = NewBCButton(tlb1, "btnWindowToRange", "Fit Window To Range", QStyle::SP_ArrowRight);
    btnRangeToWindow = NewBCButton(tlb1, "btnRangeToWindow", "Fit Range To Window", QStyle::SP_ArrowLeft);
    tlb1->addSeparator()->setEnabled(false);
    btnCopyToGraph = NewBCButton(tlb1, "btnCopyToGraph", "Copy To Graph", QStyle::SP_DialogSaveButton);
    Main->addWidget(tlb1);

    pnlSpcView = new QWidget(this);
    pnlSpcView->setObjectName(QStringLiteral("pnlSpcView"));
    // Stretch 1 against 0 for the other rows: the graph takes the extra height when the window
    // grows.
    Main->addWidget(pnlSpcView, 1);

    pnlHistRange = new QWidget(this);
    pnlHistRange->setObjectName(QStringLiteral("pnlHistRange"));
    auto *Range = new QGridLayout(pnlHistRange);
    edContrastMin = new QLineEdit(pnlHistRange);
    edContrastMin->setObjectName(QStringLiteral("edContrastMin"));
    edContrastMid = new QLineEdit(pnlHistRange);
    edContrastMid->setObjectName(QStringLiteral("edContrastMid"));
    // The middle value is derived from the two limits by BCUpdateTexts, so it cannot be typed and
    // needs no event filter.
    edContrastMid->setReadOnly(true);
    edContrastMid->setAlignment(Qt::AlignCenter);
    edContarstMax = new QLineEdit(pnlHistRange);
    edContarstMax->setObjectName(QStringLiteral("edContarstMax"));
    Range->addWidget(edContrastMin, 0, 0);
    Range->addWidget(edContrastMid, 0, 1);
    Range->addWidget(edContarstMax, 0, 2);
    Main->addWidget(pnlHistRange);

    pnlBrightContrast = new QWidget(this);
    pnlBrightContrast->setObjectName(QStringLiteral("pnlBrightContrast"));
    auto *Sliders = new QGridLayout(pnlBrightContrast);
    trbBrightness = NewSlider(pnlBrightContrast, "trbBrightness", "Brightness");
    trbContrast = NewSlider(pnlBrightContrast, "trbContrast", "Contrast");
    Sliders->addWidget(trbBrightness, 0, 0);
    Sliders->addWidget(trbContrast, 0, 1);
    Main->addWidget(pnlBrightContrast);

    edContrastMin->installEventFilter(this);
    edContarstMax->installEventFilter(this);
    // QSlider emits valueChanged for setValue in code as well as for a drag, so code that moves a
    // slider without wanting a command has to block its signals.
    connect(trbBrightness, &QSlider::valueChanged, this, [](int V) { PostSlider(EvtCmdBrightness, V); });
    connect(trbContrast, &QSlider::valueChanged, this, [](int V) { PostSlider(EvtCmdContrast, V); });
    // The numbers select the branch in BCSetDataRange: 2 measures the image's minimum and maximum,
    // 1 takes the range of its bit depth, 8 takes the limits of the stripe in the graph.
    connect(btnMinMaxRange, &QToolButton::clicked, this, [] { DataRangeBusy(2); });
    connect(btnFullRange, &QToolButton::clicked, this, [] { DataRangeBusy(1); });
    connect(btnWindowToRange, &QToolButton::clicked, this, [] { DataRangeBusy(8); });
    // This one changes the displayed range and rebuilds no histogram, so it runs without the
    // hour-glass.
    connect(btnRangeToWindow, &QToolButton::clicked, this, [] { BCFitRangeToWindow(); });
    connect(btnCopyToGraph, &QToolButton::clicked, this, [] { BCCopyToGraph(); });

    // The GUID is the one BCRegisterCreator uses for its creator. These calls come last because
    // they work on the complete form with its children and their names.
    WndRegisterForm(this, QString::fromLatin1(BCFormGUID));
    WndRestoreForm(this);
    LngTranslateControl(this);
}

TBCForm::~TBCForm()
{
    // This body runs before Qt deletes the child widgets, so the panel that hosts the viewer still
    // exists here. BCViewer at -1 then means that there is no viewer.
    if (BCViewer >= 0)
        GraphViewerClose(BCViewer);
    BCViewer = -1;
}

void TBCForm::hideEvent(QHideEvent *Event)
{
    QWidget::hideEvent(Event);
    // A spontaneous hide comes from the window system, for instance on minimising; the contrast
    // mode is put back just when the program or a close hides the window.
    if (!Event->spontaneous())
        BCRestoreContrastMode();
}

// Sees the events of both limit fields before they do: true swallows an event, false lets the
// field handle it as usual.
bool TBCForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched != edContrastMin && Watched != edContarstMax)
        return QWidget::eventFilter(Watched, Event);
    auto *Edit = static_cast<QLineEdit *>(Watched);
    if (Event->type() == QEvent::KeyPress) {
        const auto *K = static_cast<QKeyEvent *>(Event);
        const QString T = K->text();
        // Arrows, Tab and other keys without a single printable character go to the field
        // untouched, so editing and navigation keep working.
        if (T.size() != 1 || K->key() == Qt::Key_Backspace || !T[0].isPrint())
            return false;
        const QChar C = T[0];
        // Either key gives the configured separator, the one BCLimitEntered parses with. With a
        // comma configured, typing 1.5 enters 1,5.
        if (C == QLatin1Char(',') || C == QLatin1Char('.')) {
            Edit->insert(QString(FormatSettings.DecimalSeparator));
            return true;
        }
        // Digits, signs and the exponent pass; other characters are dropped.
        return !(C.isDigit() || C == QLatin1Char('+') || C == QLatin1Char('-') || C == QLatin1Char('E') ||
                 C == QLatin1Char('e'));
    }
    if (Event->type() == QEvent::KeyRelease) {
        const auto *K = static_cast<QKeyEvent *>(Event);
        if (K->key() == Qt::Key_Return || K->key() == Qt::Key_Enter) {
            // Cleared before the limit is applied: BCUpdateTexts spares a focused field that is
            // modified, and a later FocusOut would otherwise enter the same text again.
            Edit->setModified(false);
            BCLimitEntered(Edit == edContarstMax);
        }
    }
    // A typed limit left by Tab or a click counts as on Enter; otherwise the
    // next field's Enter would write the old limit back over it.
    if (Event->type() == QEvent::FocusOut && Edit->isModified() &&
        static_cast<QFocusEvent *>(Event)->reason() != Qt::PopupFocusReason) {
        Edit->setModified(false);
        BCLimitEntered(Edit == edContarstMax);
    }
    return false;
}
