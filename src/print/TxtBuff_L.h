#pragma once
// The text buffer window's procedures: the program's one report pad into which
// measurement, graph and image-information code writes lines. The window
// itself (TxtBuff_F.h) is created on first use.
#include <QtCore/QString>
#include <cstdint>

// Clear-on-add mode (true at start): callers that add lines clear first.
extern bool TxtBuffClearOnAdd;

// Appends Text as a new line (the window is created, not shown); returns the
// index of that line.
int32_t TxtBuffAddLine(const QString &Text);
// Clears the text when the window exists.
void TxtBuffClear();
// Creates the window when needed and shows it.
void TxtBuffShow();

// Module end: frees the window and resets the mode.
void TxtBuffInit();
void TxtBuffDone();
