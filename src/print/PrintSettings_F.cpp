/*
 * Builds the settings window and carries the user's changes to its owner through callbacks: check
 * marks, fonts, margins and titles. The margins shown and the titles are held here, while the
 * check marks live in the list itself. A margin change by the user is put to the owner first and
 * stored only if accepted; the Set methods write without asking. The title edits sit in a second
 * window, made in the constructor, so the methods that touch them need no null check.
 */
#include "print/PrintSettings_F.h"

#include "print/PrintSettingsChange_F.h"
#include "services/LanguageTranslator_L.h"

#include <QtGui/QIntValidator>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

TPrintSettingsForm::TPrintSettingsForm(QWidget *Parent)
    : QWidget(Parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("PrintSettingsForm"));
    setWindowTitle(QStringLiteral("Print Settings"));
    setProperty("Hint", QStringLiteral("not store"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    resize(384, 256);

    auto *Top = new QHBoxLayout(this);
    auto *Fields = new QGroupBox(QStringLiteral(" Fields "), this);
    Fields->setObjectName(QStringLiteral("grbxFields"));
    auto *FL = new QVBoxLayout(Fields);
    chlbFields = new QListWidget(Fields);
    chlbFields->setObjectName(QStringLiteral("chlbFields"));
    chlbFields->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets eventFilter see the list being shown or resized, when the title button has to be put
    // back on the first row.
    chlbFields->installEventFilter(this);
    FL->addWidget(chlbFields, 1);
    btnChangeTitle = new QToolButton(chlbFields->viewport());
    btnChangeTitle->setText(QStringLiteral("..."));
    btnCheckAll = new QPushButton(QStringLiteral("Check All"), Fields);
    btnCheckAll->setToolTip(QStringLiteral("Check All Fields"));
    btnCheckInvert = new QPushButton(QStringLiteral("Invert Check"), Fields);
    btnCheckInvert->setToolTip(QStringLiteral("Invert Fields Check"));
    auto *CB = new QHBoxLayout;
    CB->addWidget(btnCheckAll);
    CB->addWidget(btnCheckInvert);
    FL->addLayout(CB);
    Top->addWidget(Fields, 1);

    auto *Right = new QVBoxLayout;
    auto *Margins = new QGroupBox(QStringLiteral(" Margins, mm "), this);
    Margins->setObjectName(QStringLiteral("MarginsGB"));
    auto *ML = new QGridLayout(Margins);
    const char *const Names[4] = {"Left", "Top", "Right", "Bottom"};
    for (int32_t I = 0; I < 4; ++I) {
        auto *E = new QLineEdit(Margins);
        E->setObjectName(QStringLiteral("ledMargin%1").arg(QLatin1String(Names[I])));
        // Wider than the 0 to 100 that ChangeMargin accepts: 150 can be typed, and Enter then puts
        // the old number back.
        E->setValidator(new QIntValidator(-999, 999, E));
        // The margin's index, by which eventFilter tells the four edits from the list.
        E->setProperty("Tag", I);
        E->installEventFilter(this);
        ledMargin[size_t(I)] = E;
        // Two columns, each label above its edit: index 2 gives label row 2, edit row 3 and column
        // 0.
        ML->addWidget(new QLabel(QLatin1String(Names[I]), Margins), I / 2 * 2, I % 2);
        ML->addWidget(E, I / 2 * 2 + 1, I % 2);
        connect(E, &QLineEdit::returnPressed, this, [this, I] {
            bool Ok = false;
            const int32_t V = ledMargin[size_t(I)]->text().toInt(&Ok);
            if (!Ok || !ChangeMargin(I, V))
                ledMargin[size_t(I)]->setText(QString::number(FMargin[size_t(I)]));
        });
    }
    Right->addWidget(Margins);
    auto *FontBox = new QGroupBox(QStringLiteral(" Field Font "), this);
    FontBox->setObjectName(QStringLiteral("grbxFont"));
    auto *FB = new QVBoxLayout(FontBox);
    stSample = new QLabel(QStringLiteral("Sample"), FontBox);
    stSample->setToolTip(QStringLiteral("Active Field Font Sample"));
    btnFontSettings = new QPushButton(QStringLiteral("Font setup"), FontBox);
    btnFontSettings->setToolTip(QStringLiteral("Change Font of Active/Selected Fields"));
    FB->addWidget(stSample);
    FB->addWidget(btnFontSettings);
    Right->addWidget(FontBox);
    Top->addLayout(Right);

    // Made without a parent, so the destructor deletes it. It has to exist before SetTitleNum is
    // called below, which reaches into its edits.
    SettingsChangeForm = new TPrintSettingsChangeForm;
    LngTranslateControlAs(SettingsChangeForm, QStringLiteral("PrintSettingsChangeForm"));
    SettingsChangeForm->OnOkClose = [this] {
        for (int32_t I = 0; I < FTitleNum; ++I)
            FTitles[size_t(I)] = SettingsChangeForm->TitleCtrl[size_t(I)]->text();
        if (OnTitleChange)
            OnTitleChange();
    };
    SetTitleNum(0);

    const auto Checks = [this](bool Invert) {
        for (int I = 0; I < chlbFields->count(); ++I) {
            QListWidgetItem *It = chlbFields->item(I);
            if (!(It->flags() & Qt::ItemIsEnabled))
                continue;
            // Without Invert the row is checked; with it a checked row is cleared and any other is
            // checked. A row that changes also fires itemChanged, so OnCheckBoxCheck runs during
            // the loop with part of the rows done; the call after the loop sees the finished list.
            It->setCheckState(!Invert || It->checkState() != Qt::Checked ? Qt::Checked : Qt::Unchecked);
        }
        if (OnCheckBoxCheck)
            OnCheckBoxCheck();
    };
    connect(btnCheckAll, &QPushButton::clicked, this, [Checks] { Checks(false); });
    connect(btnCheckInvert, &QPushButton::clicked, this, [Checks] { Checks(true); });
    connect(chlbFields, &QListWidget::itemChanged, this, [this] {
        if (OnCheckBoxCheck)
            OnCheckBoxCheck();
    });
    connect(chlbFields, &QListWidget::currentRowChanged, this, [this] {
        if (OnCheckBoxClick)
            OnCheckBoxClick();
    });
    // The first row may have left the top, so the button is placed or hidden anew.
    connect(chlbFields->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { PlaceTitleButton(); });
    connect(btnFontSettings, &QPushButton::clicked, this, &TPrintSettingsForm::FontSetup);
    connect(btnChangeTitle, &QToolButton::clicked, this, [this] {
        SettingsChangeForm->move(pos() + QPoint(10, 10));
        SettingsChangeForm->show();
    });
    LngTranslateControlAs(this, QStringLiteral("PrintSettingsForm"));
}

TPrintSettingsForm::~TPrintSettingsForm() { delete SettingsChangeForm; }

// The order matters: range, then the owner's consent, then the store, so a refused value leaves
// FMargin as it was. The Up key at 100 asks for 101 and is stopped by the range. Without a handler
// a value in range is accepted.
bool TPrintSettingsForm::ChangeMargin(int32_t Side, int32_t Value)
{
    if (Side < 0 || Side > 3)
        return false;
    // Outside the up-down's range the print object is not asked.
    if (Value < 0 || Value > 100)
        return false;
    if (OnChangeMargin && !OnChangeMargin(Side, Value))
        return false;
    SetMarginPosition(Side, Value);
    return true;
}

void TPrintSettingsForm::SetMarginPosition(int32_t Side, int32_t Value)
{
    if (Side < 0 || Side > 3)
        return;
    // Clamped where ChangeMargin refuses: 120 shows as 100. The owner is not called back, so it
    // can show its own values through here without a loop.
    FMargin[size_t(Side)] = std::clamp(Value, 0, 100);
    ledMargin[size_t(Side)]->setText(QString::number(FMargin[size_t(Side)]));
}

void TPrintSettingsForm::SetTitleNum(int32_t Value)
{
    FTitleNum = std::clamp(Value, 0, 6);
    for (int32_t I = 0; I < 6; ++I)
        SettingsChangeForm->TitleCtrl[size_t(I)]->setEnabled(I < FTitleNum);
}

QString TPrintSettingsForm::GetTitle(int32_t Index) const
{
    return Index >= 0 && Index < 6 ? FTitles[size_t(Index)] : QString();
}

void TPrintSettingsForm::SetTitle(int32_t Index, const QString &Value)
{
    if (Index < 0 || Index >= 6)
        return;
    // Written to both places: the array is what GetTitle answers from, the edit is what the user
    // sees next.
    FTitles[size_t(Index)] = Value;
    SettingsChangeForm->TitleCtrl[size_t(Index)]->setText(Value);
}

void TPrintSettingsForm::FontSetup()
{
    QFont Font = stSample->font();
    bool Ok = false;
    if (FontDialogHook)
        Ok = FontDialogHook(Font);
    else
        Font = QFontDialog::getFont(&Ok, Font, this);
    if (!Ok)
        return;
    stSample->setFont(Font);
    if (OnFontChange) {
        std::vector<int32_t> Items;
        for (int I = 0; I < chlbFields->count(); ++I)
            if (chlbFields->item(I)->isSelected())
                Items.push_back(I);
        // With nothing selected the font goes to the current row. Rows 1 and 3 selected give the
        // owner {1, 3}; none selected and row 2 current gives {2}.
        if (Items.empty() && chlbFields->currentRow() >= 0)
            Items.push_back(chlbFields->currentRow());
        OnFontChange(Font, Items);
    }
    if (OnCheckBoxCheck)
        OnCheckBoxCheck();
}

void TPrintSettingsForm::PlaceTitleButton()
{
    // A scrolled list no longer starts with row 0, so the button is hidden rather than left over
    // another row.
    if (chlbFields->count() == 0 || chlbFields->verticalScrollBar()->value() != 0) {
        btnChangeTitle->hide();
        return;
    }
    const QRect R = chlbFields->visualItemRect(chlbFields->item(0));
    // A square as high as the row, near its right edge: a row 20 high whose right() is 199 puts it
    // at 179 to 198.
    btnChangeTitle->setGeometry(R.right() - R.height(), R.top(), R.height(), R.height());
    btnChangeTitle->show();
}

void TPrintSettingsForm::hideEvent(QHideEvent *Event)
{
    QWidget::hideEvent(Event);
    if (OnFormHide)
        OnFormHide();
    // The title window has no parent, so it would stay open on its own if not hidden here.
    SettingsChangeForm->hide();
}

bool TPrintSettingsForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const auto *K = static_cast<QKeyEvent *>(Event);
        const QVariant Tag = Watched->property("Tag");
        // The arrow keys of a margin edit move its up-down.
        if (Tag.isValid() && (K->key() == Qt::Key_Up || K->key() == Qt::Key_Down)) {
            const int32_t S = Tag.toInt();
            // Goes through ChangeMargin, so the range and the owner's consent hold for the keys as
            // well.
            ChangeMargin(S, FMargin[size_t(S)] + (K->key() == Qt::Key_Up ? 1 : -1));
            return true;
        }
    }
    if (Watched == chlbFields && (Event->type() == QEvent::Resize || Event->type() == QEvent::Show))
        PlaceTitleButton();
    return QWidget::eventFilter(Watched, Event);
}
