#pragma once
// The program's version as the About form reads it at start-up. Widget-free,
// so that the model can name the program's version in what it writes.
#include <QtCore/QString>
#include <cstdint>

// The program's version as one decimal number ("%d%.2d%.3d%.4d" of major,
// minor, release and build: 1.2.5.63 is 1020050063); 1000 until the About form
// has read the version.
extern uint32_t ProgVersionNum;
// "ver. 1.2.5.63 (x64)"; empty until the About form has read the version.
extern QString ProgVersionText;
