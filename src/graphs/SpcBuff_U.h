#pragma once
// The graph buffer: the program-wide spectra data buffer that keeps the
// spectra the user collects (one package, every spectrum with its own X).
#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <vector>

// Creates the buffer once; its handle, -1 before.
void SpcBuffInit();
int32_t SpcBuffGetHandle();
int32_t SpcBuffGetActivePkg();
// The active spectrum of the active package, -1 none.
int32_t SpcBuffGetActiveSpc();
// Called after the buffer's spectra changed (the graph buffer window
// refreshes its list and graph); empty until the window sets it.
extern std::function<void()> SpcBuffChangedHook;

// A new spectrum of X and Y (equal lengths) in the active package of Buffer
// (-1: the graph buffer), with name, comment and units; it becomes the active
// spectrum. False for an empty curve, unequal lengths or an invalid buffer.
bool SpcBuffAddCurve(int32_t Buffer, int32_t Package, const std::vector<double> &X, const std::vector<double> &Y,
                     const QString &Name, const QString &Comment, const QString &UnitX, const QString &UnitY);

// The colour of a spectrum just filled at index nSpc: the one after spectrum
// nSpc - 1's in the active graph palette (the first after the last, and for a
// foreign colour); the first colour for nSpc <= 0.
int32_t SpcBuffNextColor(int32_t hBuff, int32_t nPkg, int32_t nSpc);

void SpcBuffDone();
