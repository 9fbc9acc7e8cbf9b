#pragma once
// The program's RTF documents: a text table as bordered table rows, the
// form the word processors, the clipboard and the text window take.
#include "core/Type_H.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <vector>

struct TRtfTableFont {
    QString Name = QStringLiteral("Arial");
    int32_t Size = 20; // "\fs": half-points
    bool Bold = false;
    bool Italic = false;
};

// The text of a cell for the document: "\", "{" and "}" escaped, characters
// beyond ASCII as "\u" escapes (the document's code page holds few of them).
QString RtfEscapeText(const QString &Text);
// The whole document of T: columns as wide as their widest text (TextWidth,
// in pixels at PixelsPerInch), short rows (fewer cells than columns) across
// the table, row colours as highlights. A row claiming more cells than the
// table has columns, or a table with fewer texts than it claims, raises
// ERangeError. A short row's cells take a column each, its last cell the
// rest of the table. Widths (when given) gets the column widths in twips.
QString RtfTableDocument(const TStrGridTable &T, const TRtfTableFont &Font,
                         const std::function<int32_t(const QString &)> &TextWidth, int32_t PixelsPerInch,
                         std::vector<int64_t> *Widths = nullptr);

class QTextDocument;
class QTextTableFormat;

// The look of the program's tables in formatted text: thin solid borders
// without spacing between cells.
QTextTableFormat RtfTableFormat();

// ---- formatted text ----
// Groups nest at most this deep in what the reader takes.
constexpr int32_t RtfMaxDepth = 64;
// A table read takes at most this many columns; further cells of a row go
// into its last one.
constexpr int32_t RtfMaxColumns = 64;

// The document as RTF, 7-bit throughout: characters of Windows-1252 as
// "\'xx", any others as "\uN?"; fonts, sizes, bold, italic, underline,
// strike-out, colours and paragraph alignment kept; tables as bordered rows
// (a table inside a cell gives its paragraphs only).
QByteArray RtfFromDocument(const QTextDocument &Doc);
// Reads RTF into Doc (emptied first): the formatting above, "\par", "\line",
// "\tab", "\'xx" as Windows-1252, "\uN" with its fallback skipped; table
// rows ("\trowd" .. "\cell" .. "\row") as tables, a row of fewer cells
// ending in one across the rest;
// destinations (font and colour tables read, "\*" and the other tables
// skipped) leave no text; groups left open at the end are closed. False,
// with Doc empty, for data that is not RTF or nests deeper than RtfMaxDepth.
bool RtfToDocument(const QByteArray &Data, QTextDocument &Doc);
