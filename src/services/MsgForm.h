#pragma once
// The one modal form that shows every message, question, password prompt and
// value prompt of the program. Callers use the procedures of Msg_L.h.
#include "services/Msg_L.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class TMessagesForm : public QDialog {
    Q_OBJECT
public:
    explicit TMessagesForm(QWidget *Parent = nullptr);
    ~TMessagesForm() override;

    // Design width of the button panel and of the form's client area.
    static constexpr int kClientWidth = 395;
    static constexpr int kButtonPanelHeight = 40;
    static constexpr int kRowHeight = 40;

    // The label shows Lines one per row. A line with mark-up (more than one
    // tag) is shown without its tags, and the text between its first two tags
    // is added to the label's tooltip.
    void MsgSetLines(const QStringList &Lines);
    // Types 0..3 show their icon; other values keep the icon shown.
    void MsgSetIcon(int32_t IconType);
    // One to three buttons placed from the right edge of the button panel.
    // A missing caption gets the kind's translated default, a missing hint is
    // empty (no tooltip).
    void MsgSetButtons(const std::vector<uint8_t> &Kinds, const QStringList &Captions,
                       const QStringList &Hints);
    void MsgHideButtons();
    void MsgSetParamMode(int32_t Mode);
    // Height from the label's text and the visible rows.
    void MsgFitHeight();
    // The design width, or more where the buttons' captions need it.
    int ClientWidth() const { return FClientWidth; }

    // The kind of the button at Index (0..2); 0 while unused.
    uint8_t ButtonKind(int Index) const { return FKinds[Index]; }

    QLabel *ImgType;
    QFrame *pnlButtons;
    QPushButton *btnMsg1;
    QPushButton *btnMsg2;
    QPushButton *btnMsg3;
    QWidget *pnlMessage;
    QLabel *lblMsg;
    QWidget *pnlParameter[3];
    QComboBox *cbbParameterValue[3];
    QLabel *lblParameterUnit[3];
    QLineEdit *edtPassword[3];

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private slots:
    void btnMsg1Click();
    void btnMsg2Click();

private:
    QPushButton *Button(int Index) const;
    void SetButton(int Index, uint8_t Kind, const QString &Caption, const QString &Hint, int Left);
    void MsgLayoutValues();
    void MsgLayoutPasswords();
    void ArrangeMessage();
    // Row i's visible state as the form means it (the form may be hidden).
    bool RowShown(int i) const;

    uint8_t FKinds[3] = {0, 0, 0};
    bool FRowShown[3] = {false, false, false};
    int FLabelHeight = 0;
    int FClientWidth = kClientWidth;
    QFrame *FBevel = nullptr;
    QWidget *FFocusTarget = nullptr;
};

// The one form; created by MsgCreateForm (start-up) or by the first message.
extern QPointer<TMessagesForm> MessagesForm;
TMessagesForm *MsgCreateForm(QWidget *Parent = nullptr);
void MsgDestroyForm();
