#pragma once
// Measures texts without a window: the width and height a text takes in a
// given font at a given number of pixels per inch.
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <cstdint>

class QTableWidget;

// One program-wide instance does the measuring, created by the first SetFont
// and freed by TextExtentDone; both operations work on it, whatever instance
// they are called through.
class TTextExtent {
public:
    TTextExtent();
    ~TTextExtent();
    TTextExtent(const TTextExtent &) = delete;
    TTextExtent &operator=(const TTextExtent &) = delete;

    // Measures in AFont's point size at ADPI pixels per inch; ADPI 0 means
    // those of the screen. A font given in pixels keeps its point size at
    // the screen's pixels per inch.
    static void SetFont(const QFont &AFont, int32_t ADPI);
    // Advance width and line height of the text in pixels.
    static QSize GetTextExtent(const QString &TextForExtent);

    // The font last given and the font measured with.
    const QFont &Font() const { return FFont; }
    const QFont &CanvasFont() const { return FCanvasFont; }
    int32_t Dpi() const;

private:
    QFont FFont;
    QFont FCanvasFont;
    QImage FDevice; // carries the pixels per inch the font is measured at
};

// The program-wide instance, null before the first SetFont.
TTextExtent *TextExtentInstance();
void TextExtentDone();

// Widens (or narrows) every column of the grid to its widest text with a "W"
// appended, header texts included; an empty column gets the width of "W".
void GridAutoFitColumns(QTableWidget *Grid);
