// Qt keys become the virtual-key codes the key handlers read.
#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

TEST(KeyCodes, QtKeysMapToVirtualKeys)
{
    const struct {
        int Key;
        Qt::KeyboardModifiers Mods;
        uint16_t Vk;
    } Cases[] = {
        {Qt::Key_Tab, Qt::NoModifier, 9},
        {Qt::Key_PageUp, Qt::NoModifier, 33},
        {Qt::Key_PageDown, Qt::NoModifier, 34},
        {Qt::Key_End, Qt::NoModifier, 35},
        {Qt::Key_Home, Qt::NoModifier, 36},
        {Qt::Key_Left, Qt::NoModifier, 37},
        {Qt::Key_Up, Qt::NoModifier, 38},
        {Qt::Key_Right, Qt::NoModifier, 39},
        {Qt::Key_Down, Qt::NoModifier, 40},
        // Qt flags the pad's arrows; they stay arrows.
        {Qt::Key_Left, Qt::KeypadModifier, 37},
        {Qt::Key_Insert, Qt::NoModifier, 45},
        {Qt::Key_Delete, Qt::ShiftModifier, 46},
        // The main block's plus, "=" and minus act as the pad's.
        {Qt::Key_Plus, Qt::KeypadModifier, 107},
        {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Plus, Qt::ShiftModifier, 107},
        {Qt::Key_Equal, Qt::ControlModifier, 107},
        {Qt::Key_Minus, Qt::NoModifier, 109},
        {Qt::Key_Underscore, Qt::ShiftModifier, 0},
        {Qt::Key_5, Qt::KeypadModifier, 101},
        {Qt::Key_5, Qt::NoModifier, 53},
        {Qt::Key_A, Qt::ControlModifier, 65},
        {Qt::Key_F2, Qt::NoModifier, 113},
        {Qt::Key_Escape, Qt::NoModifier, 27},
        {Qt::Key_unknown, Qt::NoModifier, 0},
    };
    for (const auto &C : Cases)
        EXPECT_EQ(KeyCodeFromQt(C.Key, C.Mods), C.Vk) << std::hex << C.Key;
}

// Ctrl+plus typed as Ctrl+Shift+"=" counts as Ctrl alone; Shift stays on
// other keys and on the pad.
TEST(KeyCodes, ShiftThatOnlyChosePlusIsDropped)
{
    const Qt::KeyboardModifiers CtrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    EXPECT_EQ(KeyModsFromQt(Qt::Key_Plus, CtrlShift), Qt::ControlModifier);
    EXPECT_EQ(KeyModsFromQt(Qt::Key_Equal, Qt::ShiftModifier), Qt::NoModifier);
    EXPECT_EQ(KeyModsFromQt(Qt::Key_Left, CtrlShift), CtrlShift);
    EXPECT_EQ(KeyModsFromQt(Qt::Key_Minus, Qt::ShiftModifier), Qt::ShiftModifier);
    EXPECT_EQ(KeyModsFromQt(Qt::Key_Plus, Qt::ShiftModifier | Qt::KeypadModifier),
              Qt::ShiftModifier | Qt::KeypadModifier);
}
