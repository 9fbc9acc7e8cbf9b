#pragma once
// The RTF table writer that the print object and the text window own: a
// table as one RTF document at the writer's font, measured by the caller,
// and that document on the clipboard.
#include "core/Type_H.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QFont>
#include <cstdint>
#include <functional>
#include <vector>

class TRTFReport {
public:
    // Its point size is written as the document's "\fs" (half-points): an
    // owner that wants its own point size sets twice that.
    const QFont &Font() const { return FFont; }
    void SetFont(const QFont &Value) { FFont = Value; }
    const QString &RtfString() const { return FRTFstring; }
    // The column widths in twips of the last table.
    const std::vector<int64_t> &MaxWidthColumn() const { return FMaxWidthColumn; }

    // Builds the document of Table, texts measured by TextWidth in pixels at
    // PixelsPerInch. Raises ERangeError for a table smaller than it claims.
    void CreateRTFFromTable(const TStrGridTable &Table, const std::function<int32_t(const QString &)> &TextWidth,
                            int32_t PixelsPerInch);
    // The document on the clipboard as RTF; with ClearClipbrd false the
    // formats already there stay beside it.
    void CopyRtfToClipboard(bool ClearClipbrd) const;

private:
    QFont FFont{QStringLiteral("Courier New"), 8};
    QString FRTFstring;
    std::vector<int64_t> FMaxWidthColumn;
};

// Puts RTF bytes on the clipboard under the RTF formats; with Clear false the
// formats already there stay.
void RtfPutOnClipboard(const QByteArray &Rtf, bool Clear);
// Puts what Fill sets on the clipboard, beside the formats already there
// unless Clear.
class QMimeData;
void PrintClipboardPut(bool Clear, const std::function<void(QMimeData &)> &Fill);
