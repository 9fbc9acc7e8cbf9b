/*
 * Shows modal messages, confirmations and input prompts through one form that is built on first
 * use and then reused. The box functions end in MsgShowDetails, which refuses a box while another
 * is open, fills the form, runs it and returns MsgResult. The form's handlers write MsgResult
 * before they close it; closing without an answer leaves MsgKindNone. Filling has an order: text
 * and buttons settle the width, then MsgSetParamMode fits the height. MsgPassword and
 * MsgDefineValue also prepare an input widget beforehand and read it afterwards, so they test for
 * an open box first.
 */
#include "services/MsgForm.h"

#include "services/LanguageTranslator_L.h"
#include "services/Log_L.h"
#include "services/Mouse_L.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

#include <algorithm>

QPointer<TMessagesForm> MessagesForm;
// The answer of the current box. MsgShowDetails resets it before the form runs and returns it
// afterwards; the button handlers and the Enter filter write it in between.
uint8_t MsgResult = MsgKindNone;
// True from the moment MsgShowDetails accepts a box until it returns. The form is shared, so a
// second box would overwrite the one on screen.
bool MsgBusy = false;
// While this is set no box opens: requests are logged as refused and answered with MsgKindNone, so
// nothing waits for a user.
bool MsgUnattended = false;
bool MsgTaskDialogSwitch = true;
// When set, it receives refused messages in place of the log.
TMsgRefusedHook MsgRefusedHook;

namespace {

// Layout of the form: the icon on the left, the message panel aligned right
// with margins (left 5, top 10, right 5, bottom 5).
constexpr int kMessageLeft = 55;
constexpr int kMarginTop = 10;
constexpr int kMarginRight = 5;
constexpr int kMarginBottom = 5;
// The least width; MsgSetButtons widens the buttons when a caption needs more.
constexpr int kButtonWidth = 95;
constexpr int kButtonHeight = 25;
constexpr int kButtonTop = 7;
constexpr int kRowControlTop = 8;
const QColor kNavy(0, 0, 128);
// The log monitor's "Message : " code.
constexpr uint16_t kLogMsgMessage = 64900;

// Texts of the box's own defaults go through the translator.
QString MsgTr(const QString &Text) { return LngTranslate(Text); }

QString DefaultCaption(uint8_t Kind)
{
    switch (Kind) {
    case MsgKindOK: return MsgTr(QStringLiteral("<$&OK$>"));
    case MsgKindCancel: return MsgTr(QStringLiteral("<$&Cancel$>"));
    case MsgKindYes: return MsgTr(QStringLiteral("<$&Yes$>"));
    case MsgKindNo: return MsgTr(QStringLiteral("<$&No$>"));
    case MsgKindRetry: return MsgTr(QStringLiteral("<$&Retry$>"));
    default: return QString();
    }
}

QIcon KindGlyph(const QStyle *S, uint8_t Kind)
{
    switch (Kind) {
    case MsgKindOK: return S->standardIcon(QStyle::SP_DialogOkButton);
    case MsgKindCancel: return S->standardIcon(QStyle::SP_DialogCancelButton);
    case MsgKindYes: return S->standardIcon(QStyle::SP_DialogYesButton);
    case MsgKindNo: return S->standardIcon(QStyle::SP_DialogNoButton);
    case MsgKindRetry: return S->standardIcon(QStyle::SP_BrowserReload);
    default: return QIcon();
    }
}

// Password edits show "*" for each character, whatever the style's own mark.
class TStarPasswordStyle : public QProxyStyle {
public:
    int styleHint(StyleHint Hint, const QStyleOption *Option, const QWidget *Widget,
                  QStyleHintReturn *Return) const override
    {
        if (Hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(Hint, Option, Widget, Return);
    }
};

// Just the built-in default goes through the translator; a caption from the caller is used as it
// stands.
QString OrDefault(const QString &Caption, const char *Default)
{
    return Caption.isEmpty() ? MsgTr(QString::fromUtf8(Default)) : Caption;
}

} // namespace

// ---------------------------------------------------------------------------
// The form

TMessagesForm::TMessagesForm(QWidget *Parent)
    : QDialog(Parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("MessagesForm"));
    setWindowTitle(QStringLiteral("Message"));
    // The window registry keeps no placement for this form.
    setProperty("Hint", QStringLiteral("not store"));
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(15);
    setFont(F);
    QPalette Pal = palette();
    Pal.setColor(QPalette::Window, Qt::white);
    setPalette(Pal);
    setAutoFillBackground(true);
    setModal(true);

    ImgType = new QLabel(this);
    ImgType->setObjectName(QStringLiteral("ImgType"));
    ImgType->setAlignment(Qt::AlignCenter);
    ImgType->setGeometry(12, 12, 32, 32);

    pnlButtons = new QFrame(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    FBevel = new QFrame(pnlButtons);
    FBevel->setFrameShape(QFrame::HLine);
    FBevel->setFrameShadow(QFrame::Sunken);
    FBevel->setGeometry(0, 0, kClientWidth, 2);

    // Addresses of the members, so that one loop can create the three buttons and store them.
    QPushButton **Buttons[3] = {&btnMsg1, &btnMsg2, &btnMsg3};
    for (int i = 0; i < 3; ++i) {
        QPushButton *B = new QPushButton(pnlButtons);
        B->setObjectName(QStringLiteral("btnMsg%1").arg(i + 1));
        B->setGeometry(0, kButtonTop, kButtonWidth, kButtonHeight);
        B->hide();
        *Buttons[i] = B;
    }
    connect(btnMsg1, &QPushButton::clicked, this, &TMessagesForm::btnMsg1Click);
    connect(btnMsg2, &QPushButton::clicked, this, &TMessagesForm::btnMsg2Click);
    // The third button shares the second one's handler, which tells them apart by sender().
    connect(btnMsg3, &QPushButton::clicked, this, &TMessagesForm::btnMsg2Click);

    pnlMessage = new QWidget(this);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    lblMsg = new QLabel(pnlMessage);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    // Callers' texts (file names, error texts) are never read as rich text.
    lblMsg->setTextFormat(Qt::PlainText);
    lblMsg->setWordWrap(true);
    lblMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette Navy = lblMsg->palette();
    Navy.setColor(QPalette::WindowText, kNavy);
    lblMsg->setPalette(Navy);

    // setStyle does not take ownership, so the form is made the parent and deletes the style. One
    // object serves the three password edits.
    auto *Stars = new TStarPasswordStyle;
    Stars->setParent(this);
    for (int i = 0; i < 3; ++i) {
        QWidget *Row = new QWidget(pnlMessage);
        Row->setObjectName(QStringLiteral("pnlParameter%1").arg(i + 1));
        Row->hide();
        pnlParameter[i] = Row;

        QComboBox *Cbb = new QComboBox(Row);
        Cbb->setObjectName(QStringLiteral("cbbParameterValue%1").arg(i + 1));
        Cbb->setEditable(true);
        // In an editable combo box the keys go to the inner line edit, otherwise to the box
        // itself; watching both catches Enter in either state.
        Cbb->installEventFilter(this);
        Cbb->lineEdit()->installEventFilter(this);
        cbbParameterValue[i] = Cbb;

        QLabel *Unit = new QLabel(Row);
        Unit->setObjectName(QStringLiteral("lblParameterUnit%1").arg(i + 1));
        Unit->setPalette(Navy);
        lblParameterUnit[i] = Unit;

        QLineEdit *Pwd = new QLineEdit(Row);
        Pwd->setObjectName(QStringLiteral("edtPassword%1").arg(i + 1));
        Pwd->setEchoMode(QLineEdit::Password);
        Pwd->setStyle(Stars);
        edtPassword[i] = Pwd;
    }

    // Gives the panels their sizes now. MsgSetButtons reads the width of pnlButtons and refits the
    // form just when the width differs from the current one.
    MsgFitHeight();
}

TMessagesForm::~TMessagesForm() = default;

// An index other than 0 or 1 gives the third button; callers pass 0 to 2.
QPushButton *TMessagesForm::Button(int Index) const
{
    return Index == 0 ? btnMsg1 : Index == 1 ? btnMsg2 : btnMsg3;
}

void TMessagesForm::MsgSetLines(const QStringList &Lines)
{
    static const QRegularExpression Tag(QStringLiteral("<[^<>]+>"));
    QString Text, Hint;
    for (qsizetype i = 0; i < Lines.size(); ++i) {
        QString Line = Lines[i];
        // One "tag" alone may be a comparison ("a < b > c"); two or more are
        // mark-up. The link text also goes to the tooltip, where it can be
        // read even in a long message.
        const QStringList Pieces = Line.split(Tag);
        // Splitting at the tags gives one piece more than there are tags, so more than two pieces
        // means at least two tags. "See <a>log.txt</a> now" splits into "See ", "log.txt" and "
        // now": the label shows "See log.txt now" and the tooltip "log.txt". "a < b > c" gives two
        // pieces and stays as it is.
        if (Pieces.size() > 2) {
            Line = Pieces.join(QString());
            if (!Hint.isEmpty())
                Hint += '\n';
            Hint += Pieces[1];
        }
        Text += Line;
        if (i + 1 < Lines.size())
            Text += '\n';
    }
    lblMsg->setText(Text);
    lblMsg->setToolTip(Hint);
}

void TMessagesForm::MsgSetIcon(int32_t IconType)
{
    static const QStyle::StandardPixmap Icons[4] = {
        QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical,
        QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion};
    // An icon type outside the table leaves the picture and the property as they were.
    if (IconType < 0 || IconType > 3)
        return;
    ImgType->setPixmap(style()->standardIcon(Icons[IconType], nullptr, this).pixmap(32, 32));
    ImgType->setProperty("IconType", IconType);
}

void TMessagesForm::SetButton(int Index, uint8_t Kind, const QString &Caption, const QString &Hint,
                              int Left)
{
    // Index is the slot as well as the place in FKinds, which is how a click or Escape finds its
    // answer later. The size is not set here, so MsgSetButtons resizes the buttons before it
    // places them.
    QPushButton *B = Button(Index);
    FKinds[Index] = Kind;
    B->move(Left, btnMsg1->y());
    B->setText(Caption.isEmpty() ? DefaultCaption(Kind) : Caption);
    B->setIcon(KindGlyph(style(), Kind));
    // OK and Yes answer Enter; Cancel and No answer Escape (keyPressEvent).
    B->setDefault(Kind == MsgKindOK || Kind == MsgKindYes);
    B->setToolTip(Hint);
    B->show();
}

void TMessagesForm::MsgSetButtons(const std::vector<uint8_t> &Kinds, const QStringList &Captions,
                                  const QStringList &Hints)
{
    // The form is reused, so buttons and kinds left from the previous box must go first; this one
    // may have fewer.
    MsgHideButtons();
    // A fourth kind and those after it are dropped, as the form has three buttons.
    std::vector<uint8_t> K(Kinds.begin(), Kinds.begin() + std::min<size_t>(Kinds.size(), 3));
    if (K.empty())
        K.push_back(MsgKindOK); // a box must have a way out
    auto Cap = [&](int i) { return i < Captions.size() ? Captions[i] : QString(); };
    auto Hnt = [&](int i) { return i < Hints.size() ? Hints[i] : QString(); };
    // All buttons as wide as the widest caption needs, and the form as wide
    // as the buttons need: a caption is never cut.
    int W = kButtonWidth;
    // A measuring pass: sizeHint depends on the caption and icon, so both are set here, before the
    // common width is known. SetButton sets them again when it places the buttons.
    for (size_t i = 0; i < K.size(); ++i) {
        QPushButton *B = Button(int(i));
        B->setText(Cap(int(i)).isEmpty() ? DefaultCaption(K[i]) : Cap(int(i)));
        B->setIcon(KindGlyph(style(), K[i]));
        W = std::max(W, B->sizeHint().width());
    }
    for (int i = 0; i < 3; ++i)
        Button(i)->resize(W, kButtonHeight);
    const int N = int(K.size());
    // 5 pixels between buttons and 30 for the outer margins. Three buttons of 150 need 450 + 10 +
    // 30 = 490. The width also shrinks again when the next box needs less.
    const int Width = std::max(int(kClientWidth), N * W + (N - 1) * 5 + 30);
    if (Width != FClientWidth) {
        FClientWidth = Width;
        MsgFitHeight();
    }
    // Read after the refit above, which may have changed the panel's width; an earlier value would
    // misplace the buttons.
    const int P = pnlButtons->width();
    switch (K.size()) {
    case 1:
        SetButton(0, K[0], Cap(0), Hnt(0), P - W - 10);
        break;
    case 2: {
        int L1 = P - 2 * W - 15;
        int L2 = P - W - 10;
        // The positions above leave a gap of 5, so each button moves out by (10 - 5) / 2 = 2. In a
        // panel 400 wide with buttons of 95, 195 and 295 become 193 and 297, which leaves 9
        // between them.
        const int Gap = L2 - (L1 + W);
        if (Gap < 10) {
            const int Half = (10 - Gap) / 2;
            L1 -= Half;
            L2 += Half;
        }
        SetButton(0, K[0], Cap(0), Hnt(0), L1);
        SetButton(1, K[1], Cap(1), Hnt(1), L2);
        break;
    }
    default:
        // Counted from the right edge: in a panel 490 wide with buttons of 150 they start at 20,
        // 175 and 330, 5 apart and 10 from the right.
        SetButton(0, K[0], Cap(0), Hnt(0), P - 3 * W - 20);
        SetButton(1, K[1], Cap(1), Hnt(1), P - 2 * W - 15);
        SetButton(2, K[2], Cap(2), Hnt(2), P - W - 10);
        break;
    }
}

void TMessagesForm::MsgHideButtons()
{
    for (int i = 0; i < 3; ++i) {
        Button(i)->hide();
        Button(i)->setDefault(false);
        // Clearing the kinds keeps Escape from matching an answer of an earlier box.
        FKinds[i] = 0;
    }
}

// The form is filled while hidden, when isVisible is false for its children too. This flag records
// what will be shown, so heights can be worked out beforehand.
bool TMessagesForm::RowShown(int i) const { return FRowShown[i]; }

void TMessagesForm::MsgSetParamMode(int32_t Mode)
{
    // Dropped first, or a box without input rows would try to focus the field of an earlier
    // prompt.
    FFocusTarget = nullptr;
    for (int i = 0; i < 3; ++i) {
        FRowShown[i] = false;
        pnlParameter[i]->hide();
    }
    // Modes 1 to 3 are the number of value rows: mode 2 fills rows 0 and 1 with value boxes. A
    // mode that is neither a value nor a password mode shows no rows.
    const int Values = (Mode >= 1 && Mode <= 3) ? Mode : 0;
    const int Passwords = Mode == MsgModePassword     ? 1
                          : Mode == MsgModePasswords2 ? 2
                          : Mode == MsgModePasswords3 ? 3
                                                      : 0;
    for (int i = 0; i < 3; ++i) {
        const bool Value = i < Values;
        const bool Password = i < Passwords;
        FRowShown[i] = Value || Password;
        pnlParameter[i]->setVisible(FRowShown[i]);
        cbbParameterValue[i]->setVisible(Value);
        lblParameterUnit[i]->setVisible(Value);
        edtPassword[i]->setVisible(Password);
    }
    if (Values > 0)
        FFocusTarget = cbbParameterValue[0];
    else if (Passwords > 0)
        // Qt keeps the cue text visible in a focused edit, so the user can type
        // at once.
        FFocusTarget = edtPassword[0];
    // The rows add to the height, so the fit comes last. It also picks up the text and the width
    // set before, which makes this the final measuring step of MsgShowDetails.
    MsgFitHeight();
}

void TMessagesForm::MsgLayoutValues()
{
    const int RowW = pnlMessage->width();
    for (int i = 0; i < 3; ++i) {
        // isHidden tells whether the box itself was hidden, whatever the state of the form, so it
        // works before the form is on screen.
        if (!RowShown(i) || cbbParameterValue[i]->isHidden())
            continue;
        QLabel *Unit = lblParameterUnit[i];
        const int UnitW = Unit->text().isEmpty()
                              ? 0
                              : Unit->fontMetrics().horizontalAdvance(Unit->text()) + 2;
        // The gap counts twice, before and after the unit. In a row of 300 with a unit 32 wide,
        // the box gets 300 - 32 - 10 = 258 and the unit starts at 263. Without a unit the box
        // takes the whole row.
        const int G = Unit->text().isEmpty() ? 0 : 5;
        const int H = cbbParameterValue[i]->sizeHint().height();
        cbbParameterValue[i]->setGeometry(0, kRowControlTop, RowW - UnitW - 2 * G, H);
        Unit->setGeometry(RowW - UnitW - G, kRowControlTop, UnitW, H);
    }
}

void TMessagesForm::MsgLayoutPasswords()
{
    const int RowW = pnlMessage->width();
    for (int i = 0; i < 3; ++i) {
        if (!RowShown(i) || edtPassword[i]->isHidden())
            continue;
        edtPassword[i]->setGeometry(0, kRowControlTop, RowW - 10,
                                    edtPassword[i]->sizeHint().height());
    }
}

void TMessagesForm::MsgFitHeight()
{
    const int MsgW = FClientWidth - kMessageLeft - kMarginRight;
    const QString Text = lblMsg->text();
    // The label wraps, so its height depends on the width it will get. An empty text takes no
    // height, and a negative result, Qt's sign for no answer, falls back to the size hint.
    FLabelHeight = Text.isEmpty() ? 0 : lblMsg->heightForWidth(MsgW);
    if (FLabelHeight < 0)
        FLabelHeight = lblMsg->sizeHint().height();
    int Rows = 0;
    for (int i = 0; i < 3; ++i)
        if (RowShown(i))
            Rows += kRowHeight;
    int H = FLabelHeight + kMarginTop + kMarginBottom + Rows + kButtonPanelHeight;
    // One line that fits without wrapping, in a box without input rows, gets 20 pixels more
    // height. A line break or a text wider than MsgW rules it out.
    const bool OneLine = !Text.isEmpty() && !Text.contains('\n') &&
                         lblMsg->fontMetrics().horizontalAdvance(Text) <= MsgW;
    if (Rows == 0 && OneLine)
        H += 20;
    // A very long text must not push the buttons off the screen.
    if (const QScreen *S = QGuiApplication::primaryScreen()) {
        const int Most = S->availableGeometry().height() - 60;
        // The limit applies just where it leaves room for the button panel and over 100 pixels
        // more. A screen area 1040 high allows 980.
        if (Most > kButtonPanelHeight + 100 && H > Most)
            H = Most;
    }
    // The fixed size comes first because ArrangeMessage reads height() to place the button panel
    // at the bottom.
    setFixedSize(FClientWidth, H);
    ArrangeMessage();
}

void TMessagesForm::ArrangeMessage()
{
    const int H = height();
    pnlButtons->setGeometry(0, H - kButtonPanelHeight, FClientWidth, kButtonPanelHeight);
    FBevel->resize(FClientWidth, FBevel->height());
    const int MsgW = FClientWidth - kMessageLeft - kMarginRight;
    pnlMessage->setGeometry(kMessageLeft, kMarginTop, MsgW,
                            std::max(0, H - kButtonPanelHeight - kMarginTop - kMarginBottom));
    lblMsg->setGeometry(0, 0, MsgW, FLabelHeight);
    // Rows are stacked below the text. A hidden row is placed too but does not advance Y, so the
    // shown rows leave no holes.
    int Y = FLabelHeight;
    for (int i = 0; i < 3; ++i) {
        pnlParameter[i]->setGeometry(0, Y, MsgW, kRowHeight);
        if (RowShown(i))
            Y += kRowHeight;
    }
    // These two read the width of pnlMessage, so they have to follow its setGeometry above.
    MsgLayoutValues();
    MsgLayoutPasswords();
}

void TMessagesForm::btnMsg1Click()
{
    // Stored before accept, which ends the exec in MsgShowDetails. Cancel and No are accepted as
    // well: the answer is read from MsgResult and not from the dialog's own result.
    MsgResult = FKinds[0];
    accept();
}

void TMessagesForm::btnMsg2Click()
{
    // sender() is meaningful just while a signal is being delivered. Called directly, this would
    // count as the second button.
    MsgResult = sender() == btnMsg3 ? FKinds[2] : FKinds[1];
    accept();
    MouseSetDefault();
}

void TMessagesForm::keyPressEvent(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        // Escape answers Cancel, or No where there is no Cancel.
        for (uint8_t Kind : {MsgKindCancel, MsgKindNo})
            for (int i = 0; i < 3; ++i)
                if (FKinds[i] == Kind && !Button(i)->isHidden()) {
                    Button(i)->click();
                    return;
                }
    }
    // Escape gets here when neither Cancel nor No is shown. QDialog then rejects the form and
    // MsgResult stays MsgKindNone, so an information box closed that way returns false.
    QDialog::keyPressEvent(Event);
}

void TMessagesForm::showEvent(QShowEvent *Event)
{
    // Focus is set here because MsgSetParamMode runs while the form is still hidden.
    QDialog::showEvent(Event);
    if (FFocusTarget)
        FFocusTarget->setFocus(Qt::OtherFocusReason);
}

bool TMessagesForm::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent *>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            for (int i = 0; i < 3; ++i) {
                QComboBox *Cbb = cbbParameterValue[i];
                // A combo box that is not editable has no line edit, hence the null test.
                if (Watched == Cbb || (Cbb->lineEdit() && Watched == Cbb->lineEdit())) {
                    // Enter in the value box is OK.
                    MsgResult = MsgKindOK;
                    accept();
                    // Consuming the key keeps it from also reaching the dialog, which would press
                    // the default button.
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------
// Module operations

bool MsgUseTaskDialog() { return false; }

// Parent counts just for the call that builds the form. MessagesForm is a QPointer, so after the
// form has been deleted the next call builds a new one.
TMessagesForm *MsgCreateForm(QWidget *Parent)
{
    if (!MessagesForm)
        MessagesForm = new TMessagesForm(Parent);
    return MessagesForm;
}

// Deleting a null pointer does nothing, so this may be called when no form was ever made; the
// QPointer clears itself.
void MsgDestroyForm() { delete MessagesForm.data(); }

void MsgLogRefused(int32_t IconType, const QStringList &Lines, const QString &Caption)
{
    if (MsgRefusedHook) {
        MsgRefusedHook(IconType, Lines, Caption);
        return;
    }
    // A refused message must leave a trace, above all an error.
    QString Text = (MsgUnattended ? QStringLiteral("Not shown, the program is stopping: ")
                                  : QStringLiteral("Not shown, another message box was open: ")) +
                   Caption;
    for (const QString &L : Lines)
        if (!L.isEmpty())
            Text += QStringLiteral("\r\n") + L;
    // The icon type doubles as the log's line type, so a refused error is logged as an error.
    Logger.AddLineToLog(Text, IconType, kLogMsgMessage);
}

// Details becomes the last line of the text, on screen and in the log alike. The result is the
// kind of the button that answered, or MsgKindNone when the box was refused or closed without an
// answer.
uint8_t MsgShowDetails(int32_t IconType, int32_t ParamMode, const std::vector<uint8_t> &Kinds,
                       const QStringList &Lines, const QStringList &Captions,
                       const QStringList &Hints, const QString &Caption, const QString &Details)
{
    QStringList All = Lines;
    if (!Details.isEmpty())
        All.append(Details);
    if (MsgBusy || MsgUnattended) {
        MsgLogRefused(IconType, All, Caption);
        return MsgKindNone;
    }
    MsgBusy = true;
    TMessagesForm *F = MsgCreateForm();
    // Runs when the function is left, also by an exception, so MsgBusy cannot stay set and block
    // later boxes. The form may have been deleted while it ran, hence the test before F is used.
    struct TEnd {
        TMessagesForm *F;
        ~TEnd()
        {
            if (MessagesForm)
                F->MsgHideButtons();
            MsgBusy = false;
        }
    } End{F};

    // The screen cursor covers every window of the program, so an hour glass set by the caller
    // would lie over the box too.
    MouseSetDefault();
    F->MsgSetIcon(IconType);
    F->MsgSetLines(All);
    F->MsgSetButtons(Kinds, Captions, Hints);
    F->setWindowTitle(Caption.isEmpty() ? MsgTr(QStringLiteral("<$Message$>")) : Caption);
    // Must come before exec, or a box closed without an answer would return the previous one.
    MsgResult = MsgKindNone;
    F->MsgSetParamMode(ParamMode);
    // Centred after MsgSetParamMode because the width and height are final from there on.
    if (const QScreen *S = QGuiApplication::primaryScreen())
        F->move(S->availableGeometry().center() - QPoint(F->width() / 2, F->height() / 2));
    // Runs an event loop of its own, so timers and other handlers go on and may ask for a box
    // themselves; MsgBusy turns those away.
    F->exec();
    return MsgResult;
}

uint8_t MsgShow(int32_t IconType, int32_t ParamMode, const std::vector<uint8_t> &Kinds,
                const QStringList &Lines, const QStringList &Captions, const QStringList &Hints,
                const QString &Caption)
{
    return MsgShowDetails(IconType, ParamMode, Kinds, Lines, Captions, Hints, Caption, QString());
}

// True when the box was answered, false when it was refused or closed with Escape. The empty
// caption passed for the button selects the default OK text.
bool MsgInformation(const QStringList &Lines, const QString &Caption)
{
    return MsgShow(MsgTypeInformation, MsgModeNone, {MsgKindOK}, Lines, {QString()}, {},
                   OrDefault(Caption, "<$Information$>")) != MsgKindNone;
}

bool MsgWarning(const QStringList &Lines, const QString &Caption)
{
    return MsgShow(MsgTypeWarning, MsgModeNone, {MsgKindOK}, Lines, {QString()}, {},
                   OrDefault(Caption, "<$Warning !$>")) != MsgKindNone;
}

bool MsgError(const QStringList &Lines, const QString &Caption, const QString &Details)
{
    return MsgShowDetails(MsgTypeError, MsgModeNone, {MsgKindOK}, Lines, {QString()}, {},
                          OrDefault(Caption, "<$Error !$>"), Details) != MsgKindNone;
}

bool MsgNotEnoughMemory() { return MsgError({MsgTr(QStringLiteral("<$Not enough memory!$>"))}); }

bool MsgConfirm(const QStringList &Lines, const QString &Caption)
{
    return MsgConfirmPrm(Lines, {}, {}, Caption);
}

// Just Yes gives true. No, Escape, which presses No here, and a refused box give false, so an
// unanswered question counts as not confirmed.
bool MsgConfirmPrm(const QStringList &Lines, const QStringList &ButtonCaptions,
                   const QStringList &ButtonHints, const QString &Caption)
{
    return MsgShow(MsgTypeConfirmation, MsgModeNone, {MsgKindYes, MsgKindNo}, Lines,
                   ButtonCaptions, ButtonHints,
                   OrDefault(Caption, "<$Confirmation$>")) == MsgKindYes;
}

// Yes gives 0 and No gives 1. Cancel, Escape and a refused box share 3; 2 is not returned.
int32_t MsgConfirm3(const QStringList &Lines, const QStringList &ButtonCaptions,
                    const QStringList &ButtonHints, const QString &Caption)
{
    switch (MsgShow(MsgTypeConfirmation, MsgModeNone, {MsgKindYes, MsgKindNo, MsgKindCancel},
                    Lines, ButtonCaptions, ButtonHints, OrDefault(Caption, "<$Confirmation$>"))) {
    case MsgKindYes: return 0;
    case MsgKindNo: return 1;
    default: return 3;
    }
}

bool MsgPassword(QString &Password, const QString &Caption)
{
    // Nothing typed ever leaves a prompt that was not answered with OK.
    Password.clear();
    const QString Title = OrDefault(Caption, "<$Confirmation$>");
    // MsgShow would refuse as well, but by then the lines below would have emptied the edit of a
    // prompt that is still open.
    if (MsgBusy || MsgUnattended) {
        MsgLogRefused(MsgTypeConfirmation, {}, Title);
        return false;
    }
    TMessagesForm *F = MsgCreateForm();
    QLineEdit *Edt = F->edtPassword[0];
    const QString Cue = MsgTr(QStringLiteral("<$Enter password here$>"));
    Edt->setPlaceholderText(Cue);
    Edt->setToolTip(Cue);
    // setText, unlike clear, also drops the undo history of the edit.
    Edt->setText(QString());
    const uint8_t R =
        MsgShow(MsgTypeConfirmation, MsgModePassword, {MsgKindOK, MsgKindCancel}, {QString()}, {},
                {}, Title);
    // The form may be gone after the box has run, and its edit with it. The typed text is dropped
    // from the edit after either answer, so the next prompt starts empty.
    if (MessagesForm) {
        if (R == MsgKindOK)
            Password = Edt->text();
        Edt->setText(QString());
    }
    return R == MsgKindOK;
}

bool MsgDefineValue(QString &Value, const QStringList &Lines, const QString &Name,
                    const QString &Default, const QString &Unit, const QStringList *Items,
                    bool AllowEdit, const QString &Caption)
{
    const QString Title = OrDefault(Caption, "<$Define value$>");
    // Tested before the combo box is touched, as it may belong to a box that is still open.
    if (MsgBusy || MsgUnattended) {
        MsgLogRefused(MsgTypeConfirmation, Lines, Title);
        return false;
    }
    TMessagesForm *F = MsgCreateForm();

    QComboBox *Cbb = F->cbbParameterValue[0];
    Cbb->clear();
    if (!Items || Items->isEmpty()) {
        Cbb->setEditable(true);
        Cbb->setEditText(Default);
    } else {
        // A box without free entry restricts the user to Items; turning editing off also removes
        // its line edit.
        Cbb->setEditable(AllowEdit);
        Cbb->addItems(*Items);
        if (!Default.isEmpty()) {
            if (AllowEdit)
                Cbb->setEditText(Default);
            else
                // A list shows one of its items, never an empty choice.
                Cbb->setCurrentIndex(std::max(0, int(Cbb->findText(Default))));
        } else {
            Cbb->setCurrentIndex(0);
        }
        // Matches the default without regard to case, which findText above does not. With the
        // items "Low" and "High" and the default "high" in a fixed list, findText gives -1 and
        // index 0 is chosen; this loop then moves to 1, "High". Where several items match, the
        // last one wins.
        for (int i = 0; i < Cbb->count(); ++i)
            if (Cbb->itemText(i).compare(Default, Qt::CaseInsensitive) == 0)
                Cbb->setCurrentIndex(i);
    }
    // Making a box editable again creates a new line edit without the filter, and Enter would no
    // longer reach the form's handler. Installing the same filter twice does no harm: Qt keeps one
    // registration.
    if (Cbb->lineEdit())
        Cbb->lineEdit()->installEventFilter(F);
    // Set before MsgShow, since the layout measures the unit's text to size the box beside it.
    F->lblParameterUnit[0]->setText(Unit);

    // Joined without a separator: "Set " and "gain" become "Set gain". The parameter name is used
    // just when the lines give no text.
    QString Msg = Lines.join(QString());
    if (Msg.isEmpty())
        Msg = Name.isEmpty()
                  ? MsgTr(QStringLiteral("<$Please, set value of parameter$>"))
                  : LngTranslateFmt(QStringLiteral("<$Please, set value of parameter \"%s\".$>"),
                                    {Name});
    const uint8_t R = MsgShow(MsgTypeConfirmation, MsgModeValue, {MsgKindOK, MsgKindCancel}, {Msg},
                              {}, {}, Title);
    // Value keeps its old content on Cancel, Escape or refusal. If the form was deleted meanwhile,
    // Cbb is gone too and must not be read.
    if (R != MsgKindOK || !MessagesForm)
        return false;
    Value = Cbb->currentText();
    return true;
}
