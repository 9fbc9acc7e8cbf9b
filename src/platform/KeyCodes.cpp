#include "platform/KeyCodes.h"

#include <algorithm>
#include <iterator>

namespace {

struct TKeyPair {
    int Qt;
    uint16_t Vk;
};

// Keys whose code does not depend on the numeric pad.
constexpr TKeyPair KeyTable[] = {
    {Qt::Key_Backspace, VkBack}, {Qt::Key_Tab, VkTab},         {Qt::Key_Backtab, VkTab},
    {Qt::Key_Return, VkReturn},  {Qt::Key_Enter, VkReturn},    {Qt::Key_Shift, VkShift},
    {Qt::Key_Control, VkControl}, {Qt::Key_Alt, VkMenu},       {Qt::Key_Escape, VkEscape},
    {Qt::Key_Space, VkSpace},    {Qt::Key_PageUp, VkPrior},    {Qt::Key_PageDown, VkNext},
    {Qt::Key_End, VkEnd},        {Qt::Key_Home, VkHome},       {Qt::Key_Left, VkLeft},
    {Qt::Key_Up, VkUp},          {Qt::Key_Right, VkRight},     {Qt::Key_Down, VkDown},
    {Qt::Key_Insert, VkInsert},  {Qt::Key_Delete, VkDelete},
};

// Keys that the numeric pad has under codes of its own.
constexpr TKeyPair PadTable[] = {
    {Qt::Key_Asterisk, VkMultiply}, {Qt::Key_Plus, VkAdd},       {Qt::Key_Minus, VkSubtract},
    {Qt::Key_Period, VkDecimal},    {Qt::Key_Comma, VkDecimal},  {Qt::Key_Slash, VkDivide},
};

uint16_t Lookup(const TKeyPair *First, const TKeyPair *Last, int Key)
{
    const auto It = std::find_if(First, Last, [Key](const TKeyPair &P) { return P.Qt == Key; });
    return It == Last ? 0 : It->Vk;
}

} // namespace

uint16_t KeyCodeFromQt(int Key, Qt::KeyboardModifiers Mods)
{
    if (Mods & Qt::KeypadModifier) {
        if (const uint16_t Vk = Lookup(std::begin(PadTable), std::end(PadTable), Key))
            return Vk;
        // With Num Lock on the pad's digits are digits.
        if (Key >= Qt::Key_0 && Key <= Qt::Key_9)
            return uint16_t(96 + (Key - Qt::Key_0));
    }
    if (const uint16_t Vk = Lookup(std::begin(KeyTable), std::end(KeyTable), Key))
        return Vk;
    // The main block's plus and minus zoom as the pad's do; "=" is plus
    // without the Shift that plus needs on many layouts.
    if (Key == Qt::Key_Plus || Key == Qt::Key_Equal)
        return VkAdd;
    if (Key == Qt::Key_Minus)
        return VkSubtract;
    if ((Key >= Qt::Key_0 && Key <= Qt::Key_9) || (Key >= Qt::Key_A && Key <= Qt::Key_Z))
        return uint16_t(Key);
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
        return uint16_t(VkF1 + (Key - Qt::Key_F1));
    return 0;
}

Qt::KeyboardModifiers KeyModsFromQt(int Key, Qt::KeyboardModifiers Mods)
{
    if (!(Mods & Qt::KeypadModifier) && (Key == Qt::Key_Plus || Key == Qt::Key_Equal))
        Mods &= ~Qt::ShiftModifier;
    return Mods;
}

uint16_t ShiftStateFromQt(Qt::KeyboardModifiers Mods, Qt::MouseButtons Buttons)
{
    uint16_t S = 0;
    if (Mods & Qt::ShiftModifier)
        S |= 1;
    if (Mods & Qt::AltModifier)
        S |= 2;
    if (Mods & Qt::ControlModifier)
        S |= 4;
    if (Buttons & Qt::LeftButton)
        S |= 8;
    if (Buttons & Qt::RightButton)
        S |= 16;
    if (Buttons & Qt::MiddleButton)
        S |= 32;
    return S;
}
