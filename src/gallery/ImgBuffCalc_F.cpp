/*
 * Builds a panel that applies one of six operations to images of a buffer, laid out like a formula
 * with two arguments and a result. The fields count images from 1 while the buffer counts from 0,
 * so values are shifted whenever they cross between the two. FEnableCalcValues decides whether the
 * second argument is an image or a typed number, and the visible field, the enabled buttons and
 * the hints follow it. A button click gathers the fields and hands them to ImgBuffCalculate.
 * Callers must use UpdateImageCount when the number of images changes, because the limits of the
 * fields are refreshed only there.
 */
#include "gallery/ImgBuffCalc_F.h"

#include "core/Format_L.h"
#include "gallery/ImgBuff_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "platform/FormatSettings.h"
#include "services/LanguageTranslator_L.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace {

// Texts are looked up under "ImgBuffForm", not under the panel's own object name.
QString CalcTr(const char *Text)
{
    return LngTranslate(QString::fromUtf8(Text), QStringLiteral("ImgBuffForm"));
}

QSpinBox *CalcField(QWidget *Parent, const char *Name, const char *Hint)
{
    auto *S = new QSpinBox(Parent);
    S->setObjectName(QString::fromLatin1(Name));
    S->setToolTip(QString::fromLatin1(Hint));
    // A placeholder range; SetBuffer sets the real maximum at the end of the constructor.
    S->setRange(1, 1);
    S->setKeyboardTracking(false);
    S->setGroupSeparatorShown(false);
    return S;
}

} // namespace

TImgBuffCalcPanel::TImgBuffCalcPanel(PImgBuffer Buff, QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("pnlCalc"));
    auto *Rows = new QVBoxLayout(this);
    Rows->setContentsMargins(2, 2, 2, 2);
    Rows->setSpacing(2);
    auto *Args = new QHBoxLayout;
    ledArg1 = CalcField(this, "ledArg1", "Img1");
    ledArg2 = CalcField(this, "ledArg2", "Img2");
    ledResult = CalcField(this, "ledResult", "Result");
    ledArg2Value = new QLineEdit(this);
    ledArg2Value->setObjectName(QStringLiteral("ledArg2Value"));
    ledArg2Value->setText(QStringLiteral("1"));
    ledArg2Value->setVisible(false);
    // The function sign the designed Symbol font drew.
    Args->addWidget(new QLabel(QStringLiteral("\u0192("), this));
    Args->addWidget(ledArg1);
    Args->addWidget(new QLabel(QStringLiteral(", "), this));
    Args->addWidget(ledArg2);
    Args->addWidget(ledArg2Value);
    Args->addWidget(new QLabel(QStringLiteral(") =>"), this));
    Args->addWidget(ledResult);
    chbxEnableCalcValues = new QCheckBox(this);
    chbxEnableCalcValues->setObjectName(QStringLiteral("chbxEnableCalcValues"));
    chbxEnableCalcValues->setToolTip(QStringLiteral("Enable calculation with values"));
    Args->addWidget(chbxEnableCalcValues);
    Args->addStretch(1);
    Rows->addLayout(Args);

    // Both tables and Buttons share one order, and the position is also the operation code passed
    // to ImgBuffCalculate. A new entry in the middle would shift the codes and the fixed indexes
    // used in UpdateHints.
    static const char *const Names[] = {"btnCopy", "btnAdd", "btnSub", "btnMul", "btnDiv", "btnNeg"};
    static const char *const Captions[] = {"COPY", "ADD", "SUB", "MUL", "DIV", "NEG"};
    auto *Ops = new QHBoxLayout;
    QFont Bold = font();
    Bold.setBold(true);
    for (int32_t i = 0; i < int32_t(Buttons.size()); ++i) {
        auto *B = new QPushButton(QString::fromLatin1(Captions[i]), this);
        B->setObjectName(QString::fromLatin1(Names[i]));
        B->setProperty("Tag", i);
        B->setFont(Bold);
        connect(B, &QPushButton::clicked, this, [this, i] { btnExecClick(i); });
        Buttons[size_t(i)] = B;
        Ops->addWidget(B);
    }
    Rows->addLayout(Ops);
    connect(chbxEnableCalcValues, &QCheckBox::clicked, this, [this] { chbxEnableCalcValuesClick(); });
    // A click into a spin box lands on the line edit inside it, so the filter has to sit there to
    // see the mouse release.
    for (QSpinBox *S : {ledArg1, ledArg2, ledResult})
        S->findChild<QLineEdit *>()->installEventFilter(this);
    ledArg2Value->installEventFilter(this);
    UpdateHints();
    SetBuffer(Buff);
}

// A null buffer is allowed: the fields are then limited to 1 and the buttons do nothing.
void TImgBuffCalcPanel::SetBuffer(PImgBuffer Buff)
{
    FBuff = Buff;
    UpdateImageCount();
}

void TImgBuffCalcPanel::UpdateImageCount()
{
    // At least 1, so that the range stays valid without a buffer or with an empty one. Lowering
    // the maximum also pulls values down: 12 becomes 5 when 5 images remain.
    const int32_t N = std::max<int32_t>(FBuff ? ImgBuffGetCount(FBuff) : 1, 1);
    for (QSpinBox *S : {ledArg1, ledArg2, ledResult})
        S->setMaximum(N);
}

void TImgBuffCalcPanel::UpdateHints()
{
    const QString Arg = FEnableCalcValues ? CalcTr("<$Val$>") : CalcTr("<$Img2$>");
    (FEnableCalcValues ? static_cast<QWidget *>(ledArg2Value) : ledArg2)->setToolTip(Arg);
    static const char *const Hints[] = {"<$Img1 + %s = Result$>", "<$Img1 - %s = Result$>",
                                        "<$Img1 * %s = Result$>", "<$Img1 / %s = Result$>"};
    Buttons[0]->setToolTip(QStringLiteral("Img1 -> Result"));
    Buttons[5]->setToolTip(QStringLiteral("NEG(Img1) = Result"));
    // Shifted by one because COPY, at 0, has no second argument. The argument's name goes in after
    // translation, so a translated hint must keep its "%s".
    for (int32_t i = 0; i < 4; ++i)
        Buttons[size_t(i) + 1]->setToolTip(CalcTr(Hints[i]).replace(QStringLiteral("%s"), Arg));
}

void TImgBuffCalcPanel::chbxEnableCalcValuesClick()
{
    FEnableCalcValues = chbxEnableCalcValues->isChecked();
    ledArg2->setVisible(!FEnableCalcValues);
    ledArg2Value->setVisible(FEnableCalcValues);
    // COPY and NEG work on the first image alone, so a typed value has no use there.
    Buttons[icoCopy]->setEnabled(!FEnableCalcValues);
    Buttons[icoNeg]->setEnabled(!FEnableCalcValues);
    // Back in image mode the second argument starts at the active image: index 4 is shown as 5.
    if (!FEnableCalcValues && FBuff && ImgIndexValid(FBuff, ImgBuffGetActive(FBuff)))
        ledArg2->setValue(ImgBuffGetActive(FBuff) + 1);
    UpdateHints();
}

void TImgBuffCalcPanel::btnExecClick(int32_t Operation)
{
    if (!FBuff)
        return;
    const bool ImagesMode = !FEnableCalcValues;
    double Value = 0;
    // Parsed in both modes, but a text that is not a number stops the calculation only in value
    // mode.
    const bool IsNumber = TryStrToFloat(ledArg2Value->text(), Value, FormatSettings.DecimalSeparator);
    if (!ImagesMode && !IsNumber)
        return;
    // Fields 3, 1 and 4 with ADD pass the indexes 2, 0 and 3 and operation 1. In value mode the
    // second index is -1 and Value takes its place.
    ImgBuffCalculate(FBuff, ledArg1->value() - 1, ImagesMode ? ledArg2->value() - 1 : -1,
                     ledResult->value() - 1, Operation, ImagesMode, IsNumber ? Value : 0);
}

// Returning true swallows the event before the watched field sees it, which is how unwanted
// characters are kept out.
bool TImgBuffCalcPanel::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Watched == ledArg2Value && Event->type() == QEvent::KeyPress) {
        auto *Key = static_cast<QKeyEvent *>(Event);
        const QString Text = Key->text();
        // Keys without a printable character, such as arrows and Ctrl shortcuts, go on to the
        // field. Delete is named because its text can be the character 127, which is not below a
        // blank. Pasted text gets past this filter and is judged by the parse in btnExecClick.
        if (Text.size() != 1 || Key->key() == Qt::Key_Backspace || Key->key() == Qt::Key_Delete ||
            Text.at(0) < QLatin1Char(' '))
            return false;
        const QChar C = Text.at(0);
        // Either key enters the separator that btnExecClick parses with, so "1.5" typed where that
        // is a comma becomes "1,5". The key itself is swallowed, or both characters would appear.
        if (C == QLatin1Char(',') || C == QLatin1Char('.')) {
            ledArg2Value->insert(QString(FormatSettings.DecimalSeparator));
            return true;
        }
        // Digits, signs and the exponent; every other character is dropped.
        return !(C.isDigit() || QStringLiteral("+-Ee").contains(C));
    }
    // Clicking into an image field fills in the active image, counted from 1. The event is still
    // passed on, so the field handles the click as usual.
    if (Event->type() == QEvent::MouseButtonRelease && FBuff && Watched != ledArg2Value) {
        const int32_t A = ImgBuffGetActive(FBuff);
        if (ImgIndexValid(FBuff, A))
            for (QSpinBox *S : {ledArg1, ledArg2, ledResult})
                if (Watched == S->findChild<QLineEdit *>())
                    S->setValue(A + 1);
    }
    return QWidget::eventFilter(Watched, Event);
}
