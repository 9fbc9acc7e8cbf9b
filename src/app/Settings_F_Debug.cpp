// The Settings dialog's Debug page: switches and burn-in values kept for the
// acquisition edition, shown in the service view only.
#include "app/Settings_F.h"

#include "core/Format_L.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>

namespace {

// Upper end for the burn fields, applied after a step is added; the lower end is 0.
constexpr int32_t DbgBurnMax = 4095;

// The integer of the field held to 0..DbgBurnMax; the field shows it. Text
// that is no integer keeps Value.
void DbgTakeBurnField(QLineEdit *Edit, int32_t &Value, int32_t Step)
{
    int32_t V = Value;
    // The sum is made in 64 bits, so a step on the largest int32_t cannot overflow before the
    // clamp. Typed 5000 with step 0 gives 4095, 4095 with step 1 stays 4095, and 0 with step -1
    // stays 0.
    if (TryStrToInt(Edit->text().trimmed(), V))
        V = int32_t(std::clamp<int64_t>(int64_t(V) + Step, 0, DbgBurnMax));
    Value = V;
    Edit->setText(QString::number(Value));
}

} // namespace

// Creates the widgets, keeps them in the form's members and ties them to SettingsDebug. It has to
// run before LoadDebugPage and ApplyDebugPage, which use those pointers unchecked.
void TSettingsForm::BuildDebugPage()
{
    QWidget *Page = PageOf(QStringLiteral("<$Debug$>"));
    auto *L = new QVBoxLayout(Page);
    L->addWidget(new QLabel(QStringLiteral("All parameters for DEBUG only!"), Page));
    TSettingsDebug &D = SettingsDebug;
    // Each row joins the form member that receives the box, its caption and the setting it
    // switches. A new switch needs a row here and one in LoadDebugPage.
    const std::pair<QCheckBox **, std::pair<const char *, bool TSettingsDebug::*>> Boxes[] = {
        {&chbxRetryTriggerSingle,
         {"Retry set Trigger Single/Shot after incorrect image", &TSettingsDebug::RetryTriggerSingle}},
        {&chbxCopyRawBkgFFC, {"Copy images for Background and FFC in buffer", &TSettingsDebug::CopyRawBkgFFC}},
        {&chbxCopyRawSeries, {"Series mode", &TSettingsDebug::CopyRawSeries}},
        {&chbxBurnWaterMark, {"Burn WaterMark", &TSettingsDebug::BurnWaterMark}},
        {&chbxAddConstantToRAWFFC, {"Add constant to RAW FFC image", &TSettingsDebug::AddConstToRawFFC}},
        {&chbxAddConstToRAWImg, {"Add constant to RAW Image (not FFC)", &TSettingsDebug::AddConstToRawImg}}};
    for (const auto &[Box, Def] : Boxes) {
        *Box = new QCheckBox(QString::fromLatin1(Def.first), Page);
        L->addWidget(*Box);
        // QCheckBox::clicked is not emitted by setChecked, so LoadDebugPage does not write back
        // through here. The member pointer is captured by value because the table is gone when a
        // click arrives.
        connect(*Box, &QCheckBox::clicked, this, [Field = Def.second](bool On) { SettingsDebug.*Field = On; });
    }
    edConstToRawImg = new QLineEdit(QStringLiteral("0"), Page);
    SetKeyFilter(edConstToRawImg, TSettingsKeyFilter::Signed);
    L->addWidget(edConstToRawImg);
    // Stored at each keystroke. Half-typed text such as a lone minus sign does not parse and
    // leaves the last good number in place.
    connect(edConstToRawImg, &QLineEdit::textEdited, this, [](const QString &Text) {
        int32_t V = 0;
        if (TryStrToInt(Text.trimmed(), V))
            SettingsDebug.ConstToRawImg = V;
    });
    auto *Radios = new QHBoxLayout;
    rbtnUseAvrg = new QRadioButton(QStringLiteral("Use Avrg"), Page);
    rbtnUseMinMax = new QRadioButton(QStringLiteral("Use MinMax"), Page);
    rbtnUseZero = new QRadioButton(QStringLiteral("Use Zero"), Page);
    // The buttons share one parent, so Qt keeps them exclusive. A click rewrites the three flags
    // together, which leaves exactly one of them true.
    for (QRadioButton *R : {rbtnUseAvrg, rbtnUseMinMax, rbtnUseZero}) {
        Radios->addWidget(R);
        connect(R, &QRadioButton::clicked, this, [this, R] {
            SettingsDebug.UseAvrg = R == rbtnUseAvrg;
            SettingsDebug.UseMinMax = R == rbtnUseMinMax;
            SettingsDebug.UseZero = R == rbtnUseZero;
        });
    }
    L->addLayout(Radios);

    edBurnText = new QLineEdit(D.BurnText, Page);
    edBurnText->setToolTip(QStringLiteral("%C, %S, %E, %W, %H, %TIME, %LEFT, %TOP"));
    L->addWidget(edBurnText);
    // The text is stored on Enter; ApplyDebugPage picks up what was typed without it.
    connect(edBurnText, &QLineEdit::returnPressed, this, [this] { SettingsDebug.BurnText = edBurnText->text(); });
    auto *Burn = new QGridLayout;
    const std::pair<QLineEdit **, std::pair<const char *, int32_t TSettingsDebug::*>> Fields[] = {
        {&ledBurnLeft, {"Left", &TSettingsDebug::BurnLeft}},
        {&ledBurnTop, {"Top", &TSettingsDebug::BurnTop}},
        {&ledBurnSize, {"Size", &TSettingsDebug::BurnSize}}};
    int Row = 0;
    for (const auto &[Edit, Def] : Fields) {
        *Edit = new QLineEdit(Page);
        SetKeyFilter(*Edit, TSettingsKeyFilter::Time);
        auto *Up = new QToolButton(Page);
        Up->setArrowType(Qt::UpArrow);
        auto *Down = new QToolButton(Page);
        Down->setArrowType(Qt::DownArrow);
        Burn->addWidget(new QLabel(QString::fromLatin1(Def.first), Page), Row, 0);
        Burn->addWidget(*Edit, Row, 1);
        Burn->addWidget(Up, Row, 2);
        Burn->addWidget(Down, Row, 3);
        // Plain copies for the lambdas, which outlive the local table.
        QLineEdit *E = *Edit;
        const auto Field = Def.second;
        connect(E, &QLineEdit::returnPressed, this, [E, Field] { DbgTakeBurnField(E, SettingsDebug.*Field, 0); });
        // The step is added to the number in the field, not to the stored one: with 20 stored and
        // 100 typed, Up gives 101.
        connect(Up, &QToolButton::clicked, this, [E, Field] { DbgTakeBurnField(E, SettingsDebug.*Field, 1); });
        connect(Down, &QToolButton::clicked, this, [E, Field] { DbgTakeBurnField(E, SettingsDebug.*Field, -1); });
        ++Row;
    }
    // The empty fifth column takes the spare width, so the arrows stay next to their fields.
    Burn->setColumnStretch(4, 1);
    L->addLayout(Burn);
    L->addStretch(1);
    // The burn fields were created empty and get their first numbers here.
    LoadDebugPage();
}

void TSettingsForm::LoadDebugPage()
{
    const TSettingsDebug &D = SettingsDebug;
    const std::pair<QCheckBox *, bool> Boxes[] = {
        {chbxRetryTriggerSingle, D.RetryTriggerSingle}, {chbxCopyRawBkgFFC, D.CopyRawBkgFFC},
        {chbxCopyRawSeries, D.CopyRawSeries},           {chbxBurnWaterMark, D.BurnWaterMark},
        {chbxAddConstantToRAWFFC, D.AddConstToRawFFC},  {chbxAddConstToRAWImg, D.AddConstToRawImg}};
    for (const auto &[Box, On] : Boxes)
        Box->setChecked(On);
    edConstToRawImg->setText(QString::number(D.ConstToRawImg));
    // Qt ignores setChecked(false) on the checked button of an exclusive group; the old choice is
    // released when another button is set to true.
    rbtnUseAvrg->setChecked(D.UseAvrg);
    rbtnUseMinMax->setChecked(D.UseMinMax);
    rbtnUseZero->setChecked(D.UseZero);
    edBurnText->setText(D.BurnText);
    ledBurnLeft->setText(QString::number(D.BurnLeft));
    ledBurnTop->setText(QString::number(D.BurnTop));
    ledBurnSize->setText(QString::number(D.BurnSize));
}

// Takes over the fields that otherwise wait for Enter. Boxes, radio buttons and the raw constant
// were stored as they changed. Step 0 clamps a burn number without moving it.
void TSettingsForm::ApplyDebugPage()
{
    SettingsDebug.BurnText = edBurnText->text();
    DbgTakeBurnField(ledBurnLeft, SettingsDebug.BurnLeft, 0);
    DbgTakeBurnField(ledBurnTop, SettingsDebug.BurnTop, 0);
    DbgTakeBurnField(ledBurnSize, SettingsDebug.BurnSize, 0);
}
