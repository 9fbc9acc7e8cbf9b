#pragma once
// The program's message box and small prompts as procedures: what logic code
// calls to tell, ask or prompt the user. The form behind them is in MsgForm.h;
// only one message box shows at a time, and a call made while one is showing
// returns at once.
//
// Texts passed in are shown as they stand (callers translate them first); the
// box translates only its own defaults: window and button captions.
#include <QtCore/QStringList>
#include <cstdint>
#include <functional>
#include <vector>

// Message types (the icon): numbered like the first four log line types.
enum : int32_t {
    MsgTypeWarning = 0,
    MsgTypeError = 1,
    MsgTypeInformation = 2,
    MsgTypeConfirmation = 3,
};

// Button kinds. The result of a message box is the kind of the button chosen,
// or MsgKindNone when none was (the window was closed otherwise, or another
// message box was already showing).
enum : uint8_t {
    MsgKindOK = 1,
    MsgKindCancel = 2,
    MsgKindYes = 4,
    MsgKindNo = 5,
    MsgKindRetry = 8,
    MsgKindNone = 9,
};

// Parameter modes: 0 no rows; 1..3 that many value rows; 6 one password row,
// 4 two, 5 three; any other value leaves the rows hidden.
enum : int32_t {
    MsgModeNone = 0,
    MsgModeValue = 1,
    MsgModePasswords2 = 4,
    MsgModePasswords3 = 5,
    MsgModePassword = 6,
};

// The kind chosen in the message box showing now (MsgKindNone until chosen).
extern uint8_t MsgResult;
// Set for the whole of one message box.
extern bool MsgBusy;
// Set when nobody is there to answer (the desktop stops the program): no
// message box shows; each message is logged and gets no choice.
extern bool MsgUnattended;
// This platform has no task dialog: the form shows every message, whatever
// the switch says. Kept for the callers that switch it.
extern bool MsgTaskDialogSwitch;
bool MsgUseTaskDialog();

// Called with a message that was not shown because another message box was
// showing or nobody can answer; the default writes it to the log monitor. Tests may replace it.
using TMsgRefusedHook =
    std::function<void(int32_t IconType, const QStringList &Lines, const QString &Caption)>;
extern TMsgRefusedHook MsgRefusedHook;
void MsgLogRefused(int32_t IconType, const QStringList &Lines, const QString &Caption);

// The core operation: the kind of the button chosen, or MsgKindNone. Kinds has
// one to three entries; Captions is empty or one per button; Hints may be fewer
// than the buttons.
uint8_t MsgShow(int32_t IconType, int32_t ParamMode, const std::vector<uint8_t> &Kinds,
                const QStringList &Lines, const QStringList &Captions, const QStringList &Hints,
                const QString &Caption);
// Details, when given, follow the lines as one more last line.
uint8_t MsgShowDetails(int32_t IconType, int32_t ParamMode, const std::vector<uint8_t> &Kinds,
                       const QStringList &Lines, const QStringList &Captions,
                       const QStringList &Hints, const QString &Caption, const QString &Details);

// True when a button was chosen.
bool MsgInformation(const QStringList &Lines, const QString &Caption = {});
bool MsgWarning(const QStringList &Lines, const QString &Caption = {});
bool MsgError(const QStringList &Lines, const QString &Caption = {}, const QString &Details = {});
bool MsgNotEnoughMemory();
// True for Yes.
bool MsgConfirm(const QStringList &Lines, const QString &Caption = {});
bool MsgConfirmPrm(const QStringList &Lines, const QStringList &ButtonCaptions,
                   const QStringList &ButtonHints, const QString &Caption = {});
// 0 Yes, 1 No, 3 Cancel or no choice.
int32_t MsgConfirm3(const QStringList &Lines, const QStringList &ButtonCaptions,
                    const QStringList &ButtonHints, const QString &Caption = {});
// True for OK, with the typed text in Password; otherwise false and Password
// empty.
bool MsgPassword(QString &Password, const QString &Caption = {});
// True for OK (or Enter in the value box), with the value in Value; otherwise
// false and Value unchanged. Items null or empty: free text.
bool MsgDefineValue(QString &Value, const QStringList &Lines, const QString &Name,
                    const QString &Default, const QString &Unit, const QStringList *Items,
                    bool AllowEdit, const QString &Caption = {});
