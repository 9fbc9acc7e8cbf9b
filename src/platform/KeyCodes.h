#pragma once
// The virtual-key codes that key handlers of the program read, and the one
// table from Qt's keys to them. Letters and digits map to their upper-case
// character codes, as the codes have it.
#include <QtCore/Qt>

#include <cstdint>

enum TVirtualKey : uint16_t {
    VkBack = 8,
    VkTab = 9,
    VkReturn = 13,
    VkShift = 16,
    VkControl = 17,
    VkMenu = 18,
    VkEscape = 27,
    VkSpace = 32,
    VkPrior = 33, // PageUp
    VkNext = 34,  // PageDown
    VkEnd = 35,
    VkHome = 36,
    VkLeft = 37,
    VkUp = 38,
    VkRight = 39,
    VkDown = 40,
    VkInsert = 45,
    VkDelete = 46,
    VkMultiply = 106,
    VkAdd = 107,
    VkSubtract = 109,
    VkDecimal = 110,
    VkDivide = 111,
    VkF1 = 112,
};

// The virtual-key code of a Qt key; Mods tells the numeric pad's keys from
// the main block's (Qt::KeypadModifier). 0 for a key without a code here.
uint16_t KeyCodeFromQt(int Key, Qt::KeyboardModifiers Mods);

// The modifiers a key handler reads: the Shift that only chose the main
// block's plus (or "=") is dropped, so that Ctrl+plus counts as Ctrl alone.
Qt::KeyboardModifiers KeyModsFromQt(int Key, Qt::KeyboardModifiers Mods);

// The shift state of the program's mouse and key handlers from Qt's
// modifiers and buttons: Shift 1, Alt 2, Ctrl 4, left 8, right 16, middle 32.
uint16_t ShiftStateFromQt(Qt::KeyboardModifiers Mods, Qt::MouseButtons Buttons);
