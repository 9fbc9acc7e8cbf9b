#pragma once
// What the page layout needs of a drawing surface: a clip box and an origin
// in device pixels, text measures in a font, text in a rectangle, fills,
// pictures stretched into a rectangle and tables. One side draws through a
// QPainter (preview picture, printer, SVG file); the recorder keeps every
// call with fixed text measures, so the layout can be checked without fonts.
#include "core/Type_H.h"

#include <QtCore/QString>
#include <QtGui/QFont>
#include <cstdint>
#include <vector>

class QPainter;
class QPicture;

// A rectangle as edges; Right and Bottom lie just outside.
struct TPrRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    bool operator==(const TPrRect &O) const
    {
        return Left == O.Left && Top == O.Top && Right == O.Right && Bottom == O.Bottom;
    }
};

// How a text is put into its rectangle. A text never leaves its rectangle:
// a line wider than it wraps (dtWordBreak: at words, inside a word wider
// than the box) or is cut, and lines below its bottom or the surface's clip
// are left out; the last line drawn of a text cut so ends with an ellipsis,
// as it does with dtMore (something that belongs to the text follows unseen).
enum : uint32_t { dtWordBreak = 1, dtVCenter = 2, dtCenter = 4, dtExpandTabs = 8, dtMore = 16 };

class TPrintCanvas {
public:
    TPrintCanvas(int32_t PixelsX, int32_t PixelsY, const TPrRect &Clip);
    virtual ~TPrintCanvas() = default;

    int32_t LogPixelsX() const { return FPixelsX; }
    int32_t LogPixelsY() const { return FPixelsY; }
    // The clip box in coordinates from the origin.
    TPrRect ClipBox() const;
    void IntersectClip(const TPrRect &R);
    // The origin in device pixels.
    void SetOrigin(int32_t X, int32_t Y);
    // Point sizes are drawn at this surface's pixels per inch.
    void SetFont(const QFont &Font, uint32_t Color = 0);
    const QFont &Font() const { return FFont; }

    virtual int32_t TextHeight(const QString &Text) = 0;
    virtual int32_t TextWidth(const QString &Text) = 0;
    // The height Text takes when written into Width with Flags.
    virtual int32_t TextBoxHeight(int32_t Width, const QString &Text, uint32_t Flags) = 0;
    virtual void DrawText(const TPrRect &R, const QString &Text, uint32_t Flags) = 0;
    // Fills with white.
    virtual void FillRect(const TPrRect &R) = 0;
    virtual void DrawPicture(const TPrRect &R, const QPicture &Picture) = 0;
    // A bordered table, columns as wide as Twips says, in the current font,
    // cut at R.
    virtual void DrawTable(const TPrRect &R, const TStrGridTable &T, const std::vector<int64_t> &Twips) = 0;
    // The painter behind the surface, null when there is none.
    virtual QPainter *Painter() { return nullptr; }

protected:
    virtual void ClipChanged() {}
    QFont FFont;
    uint32_t FColor = 0;
    int32_t FPixelsX, FPixelsY;
    int32_t FOriginX = 0, FOriginY = 0;
    TPrRect FClip; // device pixels
};

class TPrintPainterCanvas : public TPrintCanvas {
public:
    // Clip in device pixels of the painter's current coordinates.
    TPrintPainterCanvas(QPainter &Painter, int32_t PixelsX, int32_t PixelsY, const TPrRect &Clip);
    ~TPrintPainterCanvas() override;
    int32_t TextHeight(const QString &Text) override;
    int32_t TextWidth(const QString &Text) override;
    int32_t TextBoxHeight(int32_t Width, const QString &Text, uint32_t Flags) override;
    void DrawText(const TPrRect &R, const QString &Text, uint32_t Flags) override;
    void FillRect(const TPrRect &R) override;
    void DrawPicture(const TPrRect &R, const QPicture &Picture) override;
    void DrawTable(const TPrRect &R, const TStrGridTable &T, const std::vector<int64_t> &Twips) override;
    QPainter *Painter() override { return &FPainter; }

private:
    void ClipChanged() override;
    QPainter &FPainter;
};

// Every call kept: texts are as high as the font's pixel size and each
// character half as wide.
class TPrintRecorder : public TPrintCanvas {
public:
    struct TOp {
        char Kind; // 'T' text, 'F' fill, 'P' picture, 'B' table
        TPrRect R; // from the origin
        QString Text;
        uint32_t Flags = 0;
        int32_t OriginX = 0, OriginY = 0;
        QFont Font;
    };
    using TPrintCanvas::TPrintCanvas;
    int32_t TextHeight(const QString &Text) override;
    int32_t TextWidth(const QString &Text) override;
    int32_t TextBoxHeight(int32_t Width, const QString &Text, uint32_t Flags) override;
    void DrawText(const TPrRect &R, const QString &Text, uint32_t Flags) override;
    void FillRect(const TPrRect &R) override;
    void DrawPicture(const TPrRect &R, const QPicture &Picture) override;
    void DrawTable(const TPrRect &R, const TStrGridTable &T, const std::vector<int64_t> &Twips) override;
    std::vector<TOp> Ops;

private:
    void Keep(char Kind, const TPrRect &R, const QString &Text, uint32_t Flags = 0);
};
