/*
 * Builds the print preview window and turns its widgets' signals into optional callbacks, so it
 * works with none, some or all of them set. Six comment editors share a group to the left of the
 * paint area and are placed by hand in RealignCommentsMemo. The event filter repeats that placing
 * with the last counts whenever the group is resized, and notes which editor has the focus for the
 * Clear button. The size slider counts down from its maximum, where the decrement is 0.
 */
#include "print/PrintView_F.h"

#include "services/LanguageTranslator_L.h"

#include <QtGui/QPainter>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSlider>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

void TPrintPaintBox::paintEvent(QPaintEvent *Event)
{
    QPainter P(this);
    if (OnPaint)
        OnPaint(P, Event->rect());
}

TPrintViewForm::TPrintViewForm(QWidget *Parent)
    : QWidget(Parent, Qt::Window)
{
    setObjectName(QStringLiteral("PrintViewForm"));
    setWindowTitle(QStringLiteral("Print Preview"));
    setProperty("Hint", QStringLiteral("not store"));
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    resize(721, 604);

    auto *Top = new QVBoxLayout(this);
    Top->setContentsMargins(0, 0, 0, 0);
    Top->setSpacing(0);
    Splitter = new QSplitter(Qt::Horizontal, this);
    Top->addWidget(Splitter, 1);

    grbxComments = new QGroupBox(QStringLiteral("Comments"), Splitter);
    grbxComments->setObjectName(QStringLiteral("grbxComments"));
    grbxComments->setMinimumWidth(240);
    for (int32_t I = 0; I < 6; ++I) {
        auto *M = new QPlainTextEdit(grbxComments);
        M->setObjectName(QStringLiteral("memComments%1").arg(I + 1));
        // Tag counts from 0 and indexes arrCommentsMemo; eventFilter reads it back. The object
        // names count from 1.
        M->setProperty("Tag", I);
        M->installEventFilter(this);
        arrCommentsMemo[size_t(I)] = M;
    }
    panCommentsBottom = new QWidget(grbxComments);
    panCommentsBottom->setFixedHeight(55);
    auto *BL = new QHBoxLayout(panCommentsBottom);
    chbxWrapComment = new QCheckBox(QStringLiteral("Wrap text"), panCommentsBottom);
    chbxWrapComment->setToolTip(QStringLiteral("Wrap Comments"));
    btnClear = new QPushButton(QStringLiteral("Clear"), panCommentsBottom);
    btnApply = new QPushButton(QStringLiteral("Apply"), panCommentsBottom);
    BL->addWidget(chbxWrapComment);
    BL->addWidget(btnClear);
    BL->addWidget(btnApply);
    // Installed after the editors and the bottom panel exist, because a resize of the group makes
    // the filter place them.
    grbxComments->installEventFilter(this);

    PreviewPaintBox = new TPrintPaintBox(Splitter);
    PreviewPaintBox->setObjectName(QStringLiteral("PreviewPaintBox"));
    // Both widgets are already in the splitter through their parent; adding them again fixes the
    // order, comments at 0 and page at 1. The stretch goes to the page, and 240 + 481 is the
    // window's width of 721.
    Splitter->addWidget(grbxComments);
    Splitter->addWidget(PreviewPaintBox);
    Splitter->setStretchFactor(1, 1);
    Splitter->setSizes({240, 481});

    auto *Bottom = new QWidget(this);
    Bottom->setObjectName(QStringLiteral("panBottom"));
    auto *L = new QHBoxLayout(Bottom);
    L->setContentsMargins(4, 2, 4, 2);
    btnSettings = new QPushButton(QStringLiteral("Settings"), Bottom);
    auto *Min = new QLabel(QStringLiteral("Min"), Bottom);
    Min->setObjectName(QStringLiteral("Label1"));
    tbarObjSize = new QSlider(Qt::Horizontal, Bottom);
    tbarObjSize->setObjectName(QStringLiteral("tbarObjSize"));
    tbarObjSize->setToolTip(QStringLiteral("Object Size"));
    tbarObjSize->setRange(0, 30);
    tbarObjSize->setValue(30);
    auto *Max = new QLabel(QStringLiteral("Max"), Bottom);
    Max->setObjectName(QStringLiteral("Label2"));
    PrintSetupBtn = new QPushButton(QStringLiteral("Printer Setup"), Bottom);
    PrintBtn = new QPushButton(QStringLiteral("Print"), Bottom);
    btnSave = new QPushButton(QStringLiteral("Save"), Bottom);
    CancelBtn = new QPushButton(QStringLiteral("Close"), Bottom);
    L->addWidget(btnSettings);
    L->addWidget(Min);
    L->addWidget(tbarObjSize, 1);
    L->addWidget(Max);
    L->addWidget(PrintSetupBtn);
    L->addWidget(PrintBtn);
    L->addWidget(btnSave);
    L->addWidget(CancelBtn);
    Top->addWidget(Bottom);

    // Takes the callback by reference when the signal comes, so callbacks set after construction
    // are the ones called.
    const auto Call = [](const std::function<void()> &F) {
        if (F)
            F();
    };
    connect(btnApply, &QPushButton::clicked, this, [this, Call] { Call(OnCommentApply); });
    connect(btnClear, &QPushButton::clicked, this, [this] { arrCommentsMemo[size_t(ActCommentsMem)]->clear(); });
    connect(chbxWrapComment, &QCheckBox::clicked, this, [this](bool On) { SetWrapComments(On); });
    connect(Splitter, &QSplitter::splitterMoved, this, [this, Call] { Call(OnSplitterMove); });
    connect(btnSettings, &QPushButton::clicked, this, [this, Call] { Call(OnSettingsClick); });
    connect(PrintSetupBtn, &QPushButton::clicked, this, [this, Call] { Call(OnPrinterSetupExecute); });
    connect(PrintBtn, &QPushButton::clicked, this, [this, Call] { Call(OnPrintClick); });
    connect(btnSave, &QPushButton::clicked, this, [this, Call] { Call(OnSavePreview); });
    connect(CancelBtn, &QPushButton::clicked, this, &QWidget::close);
    // valueChanged also comes from setValue and from a lowered maximum, so UpdateObjSizeBar and
    // SetObjDecCoeff can run OnObjSizeChange too.
    connect(tbarObjSize, &QSlider::valueChanged, this, [this, Call] { Call(OnObjSizeChange); });

    SetWrapComments(false);
    LngTranslateControlAs(this, QStringLiteral("PrintViewForm"));
}

TPrintViewForm::~TPrintViewForm()
{
    FMaxObjNum = FObjNum = 0;
}

// Stacks the editors upwards from the bottom panel, one pixel apart; it does not show or hide any.
// In an area 600 high from 0, with the panel's 55 and three visible editors for an ObjNum of 3, H
// is (600 - 55 - 3) / 3 = 180: the third starts at 365, the second at 184, and the first gets the
// 183 pixels left.
void TPrintViewForm::RealignCommentsMemo(int32_t MaxObjNum, int32_t ObjNum)
{
    // The limits keep the index within the six editors and the divisor above 0.
    FMaxObjNum = std::clamp(MaxObjNum, 0, 6);
    FObjNum = std::max(1, ObjNum);
    const QRect Area = grbxComments->contentsRect();
    const int32_t GroupH = Area.height();
    const int32_t H = std::max(0, (GroupH - panCommentsBottom->height() - FObjNum) / FObjNum);
    int32_t Bottom = Area.bottom() + 1 - panCommentsBottom->height();
    panCommentsBottom->setGeometry(Area.left(), Bottom, Area.width(), panCommentsBottom->height());
    // The last visible editors stand above the bottom panel; the first fills the rest.
    for (int32_t I = FMaxObjNum - 1; I >= 1; --I) {
        QPlainTextEdit *M = arrCommentsMemo[size_t(I)];
        // isHidden is true only for an editor hidden explicitly, so the placing also works before
        // the window is shown.
        if (M->isHidden())
            continue;
        Bottom -= H;
        M->setGeometry(Area.left(), Bottom, Area.width(), H);
        --Bottom;
    }
    arrCommentsMemo[0]->setGeometry(Area.left(), Area.top(), Area.width(), std::max(0, Bottom - Area.top()));
}

bool TPrintViewForm::WrapComments() const { return chbxWrapComment->isChecked(); }

void TPrintViewForm::SetWrapComments(bool Value)
{
    // setChecked does not emit clicked, so this does not call itself through the check box.
    chbxWrapComment->setChecked(Value);
    for (QPlainTextEdit *M : arrCommentsMemo) {
        M->setLineWrapMode(Value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        M->setHorizontalScrollBarPolicy(Value ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
        M->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
}

// Max is indexed by the count itself, its entry 0 a filler. Two objects give a maximum of 11 with
// the thumb there; a count outside 1..6 keeps the present maximum.
void TPrintViewForm::UpdateObjSizeBar(int32_t ObjNum)
{
    static const int32_t Max[7] = {0, 18, 11, 10, 9, 5, 5};
    if (ObjNum >= 1 && ObjNum <= 6)
        tbarObjSize->setMaximum(Max[ObjNum]);
    tbarObjSize->setValue(tbarObjSize->maximum());
}

// With a maximum of 11 a Value of 3 puts the thumb at 8; QSlider holds the result within its
// range. UpdateObjSizeBar moves the thumb to the maximum, so it has to be called before this.
void TPrintViewForm::SetObjDecCoeff(int32_t Value)
{
    tbarObjSize->setValue(tbarObjSize->maximum() - Value);
}

void TPrintViewForm::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    if (OnFormResize)
        OnFormResize();
}

void TPrintViewForm::hideEvent(QHideEvent *Event)
{
    QWidget::hideEvent(Event);
    if (OnFormHide)
        OnFormHide();
}

bool TPrintViewForm::eventFilter(QObject *Watched, QEvent *Event)
{
    // Moving the splitter resizes the group without resizing the window, so the editors follow the
    // group's event and not resizeEvent.
    if (Watched == grbxComments && Event->type() == QEvent::Resize)
        RealignCommentsMemo(FMaxObjNum, FObjNum);
    else if (Event->type() == QEvent::FocusIn)
        if (auto *M = qobject_cast<QPlainTextEdit *>(Watched))
            ActCommentsMem = M->property("Tag").toInt();
    return QWidget::eventFilter(Watched, Event);
}
