#pragma once
// The window registry's record of one window. Image windows keep their
// placement elsewhere (the configuration record has a record of the same name).
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class QWidget;

// Creates a window on demand and returns its form (null when it could not).
using TCreateForm = std::function<QWidget *()>;

// Window states as stored.
enum : int32_t {
    WndStateNormal = 0,
    WndStateMinimized = 1,
    WndStateMaximized = 2,
};

struct tWndHdr {
    // Not owned. A guarded reference: a form destroyed behind the registry's
    // back reads as "no form yet" and is created again when needed.
    QPointer<QWidget> pForm;
    TCreateForm pCreateFormFunc;
    QString stFormName;
    QString stGUID; // in braces
    int32_t nLeft = 0;
    int32_t nTop = 0;
    // Width plus height not above 0: no stored placement.
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    int32_t nTag = 0;
    int32_t nHorzScrollBarPos = 0;
    int32_t nVertScrollBarPos = 0;
    int32_t nWindowState = WndStateNormal;
    int32_t bVisible = 0; // LongBool: 0 false, any other value true
    // Kept and stored for the window; never interpreted here.
    std::array<int32_t, 6> nPrmArr{};
};

// The table of one configuration slot.
using TArrWnd = std::vector<tWndHdr>;
