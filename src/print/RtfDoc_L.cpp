/*
 * Builds an RTF document holding one table from a TStrGridTable. The table's shape is checked
 * first, then the header with its font and row colours is written. One pass over the rows measures
 * the columns, and a second writes the rows with those widths. Cell text goes through
 * RtfEscapeText so that its braces and backslashes are not read as RTF.
 */
#include "print/RtfDoc_L.h"

#include "core/Errors_L.h"

#include <cmath>

QString RtfEscapeText(const QString &Text)
{
    QString R;
    R.reserve(Text.size());
    for (const QChar C : Text) {
        const char16_t U = C.unicode();
        if (U == u'\\' || U == u'{' || U == u'}') {
            R += QLatin1Char('\\');
            R += C;
        } else if (U > 127) {
            // A signed 16-bit number, then the character a reader without
            // Unicode shows instead.
            R += QStringLiteral("\\u%1?").arg(int16_t(U));
        } else {
            R += C;
        }
    }
    return R;
}

QString RtfTableDocument(const TStrGridTable &T, const TRtfTableFont &Font,
                         const std::function<int32_t(const QString &)> &TextWidth, int32_t PixelsPerInch,
                         std::vector<int64_t> *Widths)
{
    const int32_t N = T.nLenX, Rows = T.nLenY;
    // StrArray is indexed by column and then row, and ParamsArr holds each row's number of cells.
    // The code further down indexes by these counts without checking again.
    if (N < 0 || Rows < 0 || T.StrArray.size() < size_t(N) || T.ParamsArr.size() < size_t(Rows) ||
        (!T.RowColors.empty() && T.RowColors.size() < size_t(Rows)))
        throw ERangeError();
    for (int32_t c = 0; c < N; ++c)
        if (T.StrArray[size_t(c)].size() < size_t(Rows))
            throw ERangeError();
    for (int32_t r = 0; r < Rows; ++r)
        if (T.ParamsArr[size_t(r)] < 0 || T.ParamsArr[size_t(r)] > N)
            throw ERangeError();

    QString D = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl{\\f0\\froman\\fcharset204 %1;}}\\fs%2")
                    .arg(Font.Name)
                    .arg(Font.Size);
    if (!T.RowColors.empty()) {
        // The empty first entry is colour 0, so row r has entry r + 1, the number \highlight uses
        // below. The low byte is red: 0xFF8000 gives red 0, green 128, blue 255.
        D += QStringLiteral("{\\colortbl;");
        for (int32_t r = 0; r < Rows; ++r) {
            const uint32_t C = uint32_t(T.RowColors[size_t(r)]);
            D += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(C & 0xFF).arg((C >> 8) & 0xFF).arg((C >> 16) & 0xFF);
        }
        D += QLatin1Char('}');
    }
    D += QStringLiteral("\\viewkind4\\uc1");

    // Column widths in twips.
    std::vector<int64_t> W(size_t(N), 0);
    int64_t Single = 0;
    for (int32_t r = 0; r < Rows; ++r) {
        const int32_t K = T.ParamsArr[size_t(r)];
        // Only rows with a cell in every column set the column widths; a shorter row counts with
        // its first cell alone, in Single.
        if (K == N) {
            for (int32_t c = 0; c < N; ++c)
                W[size_t(c)] = std::max<int64_t>(W[size_t(c)], TextWidth(T.StrArray[size_t(c)][size_t(r)] + QStringLiteral("WW")));
        } else if (K > 0) {
            Single = std::max<int64_t>(Single, TextWidth(T.StrArray[0][size_t(r)] + QStringLiteral("WW")));
        }
    }
    const int64_t Tw = 1440 / std::max(1, PixelsPerInch);
    int64_t Total = 0;
    for (const int64_t X : W)
        Total += X;
    // At 96 pixels per inch Tw is 1440 / 96 = 15, so pixel widths 30 and 70 become 450 and 1050
    // while Single is at most 100. With Single 200 they are stretched in proportion to 925 and
    // 2125, 25 of each coming from 50 / N.
    for (int64_t &X : W) {
        // Without a full row the widest short row is shared evenly.
        const double Part = Total > 0 ? double(X) / double(Total) : 1.0 / N;
        X = Total >= Single ? X * Tw
                            : int64_t(std::nearbyint(Part * double(Single) * double(Tw))) +
                                  int64_t(std::nearbyint(50.0 / N));
    }
    if (Widths)
        *Widths = W;

    D += QStringLiteral("\\Par");
    for (int32_t r = 0; r < Rows; ++r) {
        const int32_t K = T.ParamsArr[size_t(r)];
        D += QStringLiteral("\\trowd\\trgaph%1").arg(3 * Font.Size);
        int64_t X = 0;
        // X runs on as the right edge of each cell. Widths 450, 1050 and 600 with two cells give
        // edges 450 and 2100, so a short row ends where a full one does.
        for (int32_t i = 0; i < K; ++i) {
            // One column each; the row's last cell spans the rest.
            for (int32_t j = i; j <= (i == K - 1 ? N - 1 : i); ++j)
                X += W[size_t(j)];
            D += QStringLiteral("\\clbrdrt\\brdrw15\\brdrs\\clbrdrl\\brdrw15\\brdrs\\clbrdrb\\brdrw15\\brdrs"
                                "\\clbrdrr\\brdrw15\\brdrs\\f0\\clwWidth%1\\cellx%2")
                     .arg(X + 10)
                     .arg(X);
        }
        D += QStringLiteral("\\intbl");
        const bool Hl = !T.RowColors.empty();
        if (Hl)
            D += QStringLiteral("\\highlight%1").arg(r + 1);
        for (int32_t i = 0; i < K; ++i) {
            // The space ends the control word before it, so the cell's text does not run into it.
            QString Cell = QStringLiteral(" %1\\cell").arg(RtfEscapeText(T.StrArray[size_t(i)][size_t(r)]));
            if (Font.Bold)
                Cell.prepend(QStringLiteral("\\b"));
            if (Font.Italic)
                Cell.prepend(QStringLiteral("\\i"));
            D += Cell;
        }
        if (Hl)
            D += QStringLiteral("\\highlight0");
        D += QStringLiteral("\\row");
    }
    D += QStringLiteral("\\Pard}");
    return D;
}
