#pragma once
// Drag and drop of the program's references, file lists and thumbnails.
//
// A data object offers up to five formats (ANSI text, Unicode text, a file
// list, a picture) and renders each as a block of bytes; on the desktop it
// travels as MIME data: Unicode text as DragMimeUnicodeText (UTF-16LE, every
// line ending in CR LF, then a zero character) plus "text/plain", ANSI text
// as DragMimeAnsiText (Windows-1252 and a zero byte), files as
// "text/uri-list", a picture as "image/png". A drop target accepts a few
// formats and hands what was dropped in each to its own handler; text from a
// foreign program arrives through "text/plain".
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QMimeData;
class QWidget;

extern const char *const DragMimeUnicodeText; // "application/x-pictora-unicodetext"
extern const char *const DragMimeAnsiText;    // "application/x-pictora-ansitext"

// Format ids, media and aspect of the formats the program knows.
enum : uint16_t {
    CF_TEXT = 1,
    CF_BITMAP = 2,
    CF_DIB = 8,
    CF_PALETTE = 9,
    CF_UNICODETEXT = 13,
    CF_HDROP = 15,
};
enum : uint32_t {
    TYMED_NULL = 0,
    TYMED_HGLOBAL = 1,
    TYMED_GDI = 16,
};
constexpr uint32_t DVASPECT_CONTENT = 1;
constexpr int DragMaxFormats = 5;

struct tagFORMATETC {
    uint16_t cfFormat = 0;
    uint32_t dwAspect = DVASPECT_CONTENT;
    int32_t lindex = -1;
    uint32_t tymed = TYMED_NULL;
    bool operator==(const tagFORMATETC &) const = default;
};
using TDataFormats = std::array<tagFORMATETC, DragMaxFormats>;

// The data of one format: a block of bytes (TYMED_HGLOBAL) or a picture
// (TYMED_GDI); TYMED_NULL holds nothing.
struct TDragMedium {
    uint32_t tymed = TYMED_NULL;
    QByteArray hGlobal;
    QImage Image;
};

// Every line of Text, the last one included, ending in CR LF; "" stays "".
QString DragLinesText(const QString &Text);
// The text of a text block: its UTF-16LE characters up to the first zero
// character or the end of the block, whichever comes first, each line
// ending in CR LF. Reads nothing beyond the block.
QString DragMediumToText(const TDragMedium &Medium);
// The names of a file-list block (UTF-16LE names, each ended by a zero
// character; an empty name or the block's end ends the list).
QStringList DragMediumToFiles(const TDragMedium &Medium);
// Every name followed by one zero character: the form DragFiles expects.
QString DragJoinFileList(const QStringList &List);

class TEnumFormatEtc {
public:
    TEnumFormatEtc(std::vector<tagFORMATETC> FormatList, int Index = 0);
    // Copies up to celt entries from the current one on; true when celt were.
    bool Next(int celt, std::vector<tagFORMATETC> &elt, int *pceltFetched = nullptr);
    // False, at the end, when fewer than celt entries remain.
    bool Skip(int celt);
    void Reset() { FIndex = 0; }
    std::unique_ptr<TEnumFormatEtc> Clone() const;

private:
    std::vector<tagFORMATETC> FFormatList; // a copy: it outlives nothing
    int FIndex;
};

constexpr uint32_t DATADIR_GET = 1;

class TDataObject {
public:
    // Each adds its format entries (a picture three: bitmap, palette, DIB);
    // setting one twice adds them twice; beyond five nothing is added.
    void SetDragAnsiText(const QByteArray &Text);
    void SetDragUnicodeText(const QString &Text);
    void SetDragFiles(const QString &Files);
    void SetDragImage(const QImage &Image);
    void AddFormatEtc(uint16_t cfFmt, uint32_t dwAsp, int32_t lInd, uint32_t tym);

    int DataFormatCount() const { return FDataFormatCount; }
    const TDataFormats &DataFormats() const { return FDataFormats; }

    // True when an offered entry has the same format, aspect and medium.
    bool QueryGetData(const tagFORMATETC &Format) const;
    // Renders the format; false (medium empty) when it is not offered or
    // cannot be made.
    bool GetData(const tagFORMATETC &Format, TDragMedium &Medium) const;
    // Null for any direction but DATADIR_GET.
    std::unique_ptr<TEnumFormatEtc> EnumFormatEtc(uint32_t dwDirection) const;
    // The offered formats as the desktop's drag data.
    QMimeData *ToMimeData() const;

private:
    QByteArray FAnsiText;
    QString FUnicodeText;
    QString FFiles;
    QImage FImg;
    int FDataFormatCount = 0;
    TDataFormats FDataFormats{};
};

// The drag's source. The drag ends (dropped or cancelled) once.
class TDropSource {
public:
    enum TResult { Continue, Drop, Cancel };
    std::function<void()> OnDropFinish;
    // Escape or the right button cancels; a released left button drops;
    // both end the drag and call OnDropFinish first.
    TResult QueryContinueDrag(bool fEscapePressed, Qt::MouseButtons Buttons);
    // Called when the desktop's drag has returned; OnDropFinish once.
    void Finished();

private:
    bool FFinished = false;
};

// Runs the desktop's drag of Data from Source with copying as the only
// effect, then tells the drop source that the drag ended.
Qt::DropAction DragRun(QObject *Source, const TDataObject &Data, TDropSource &Src);

// Drags of one kind of content, without a finish procedure.
struct TObjDrag {
    static Qt::DropAction DoDragAnsiText(QObject *Source, const QByteArray &AText);
    static Qt::DropAction DoDragUnicodeText(QObject *Source, const QString &AText);
    static Qt::DropAction DoDragFiles(QObject *Source, const QString &AFiles);
    static Qt::DropAction DoDragImage(QObject *Source, const QImage &AImage);
};

// Whether drag data offers a format, and its data as a block.
bool DragMimeOffers(const QMimeData *Mime, uint16_t cfFormat);
bool DragMediumFromMime(const QMimeData *Mime, uint16_t cfFormat, TDragMedium &Medium);

using TDropFunc = std::function<void(const TDragMedium &Medium)>;
using TOnDropOver = std::function<bool(Qt::KeyboardModifiers Keys, QPoint Pt)>;

// Accepts the formats given to AddSupportFormat on the widget it is
// registered for, and hands each one's dropped data to its handler, in the
// order the formats were added.
class TDropTarget : public QObject {
    Q_OBJECT
public:
    // Text, DIB and file-list formats as blocks, bitmap and palette as
    // pictures; any other format, and a sixth, is ignored.
    void AddSupportFormat(uint16_t cfFmt, TDropFunc DropFunc);
    TOnDropOver OnDragOver;
    int DataFormatCount() const { return FDataFormatCount; }

    // True when the drag offers one of the accepted formats.
    bool DragEnter(const QMimeData *Mime) const;
    // The effect becomes copying; the result is OnDragOver's (true without).
    bool DragOver(Qt::KeyboardModifiers Keys, QPoint Pt, Qt::DropAction &Effect);
    // True when at least one accepted format was delivered.
    bool Drop(const QMimeData *Mime, Qt::DropAction &Effect);

    void Register(QWidget *Window);
    void Revoke();

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    int FDataFormatCount = 0;
    TDataFormats FDataFormats{};
    std::array<TDropFunc, DragMaxFormats> FOnDrop;
    QWidget *FWindow = nullptr;
};
