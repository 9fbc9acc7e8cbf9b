/*
 * Builds drag data on one side and takes it apart on the other. The setters of TDataObject store
 * content and list its formats; GetData renders one format into a TDragMedium, and ToMimeData
 * gathers the offered content into the MIME data that DragRun hands to QDrag. On the way in,
 * TDropTarget filters the events of its widget, DragMediumFromMime turns MIME data back into the
 * same kind of medium, and each format's handler receives it. Text and file lists share one block
 * form, zero-ended UTF-16LE, which the Utf16 helpers write and read.
 */
#include "services/Drag_L.h"

#include "platform/CodePage.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtGui/QDrag>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QWidget>

const char *const DragMimeUnicodeText = "application/x-pictora-unicodetext";
const char *const DragMimeAnsiText = "application/x-pictora-ansitext";

namespace {

const char *const kMimePng = "image/png";

// UTF-16LE bytes of Text followed by one zero character.
QByteArray Utf16Block(const QString &Text)
{
    // The block starts out all zero and is one character longer than Text, so the loop need not
    // write the ending zero. "AB" becomes the bytes 41 00 42 00 00 00.
    QByteArray B(qsizetype(Text.size() + 1) * 2, '\0');
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const char16_t C = Text[i].unicode();
        B[2 * i] = char(C & 0xFF);
        B[2 * i + 1] = char(C >> 8);
    }
    return B;
}

// The UTF-16LE characters of a block up to the first zero character at or
// after From (an odd last byte is no character). Next receives the position
// after that zero, or the block's size.
QString Utf16Until(const QByteArray &B, qsizetype From, qsizetype &Next)
{
    QString S;
    qsizetype i = From;
    // Testing i + 1 keeps the read of the high byte inside the block when its size is odd.
    for (; i + 1 < B.size(); i += 2) {
        const char16_t C = char16_t(uint8_t(B[i]) | (uint8_t(B[i + 1]) << 8));
        if (C == 0) {
            Next = i + 2;
            return S;
        }
        S += QChar(C);
    }
    // Without a zero Next still moves to the end, past an odd last byte too, so that a caller
    // looping on it stops.
    Next = B.size();
    return S;
}

// The picture as a packed DIB: the BMP file without its 14-byte header.
QByteArray PackedDib(const QImage &Img)
{
    QByteArray Bmp;
    QBuffer Buf(&Bmp);
    Buf.open(QIODevice::WriteOnly);
    // A failed save gives an empty block, which GetData and DragMediumFromMime both take as
    // failure.
    if (!Img.save(&Buf, "BMP") || Bmp.size() <= 14)
        return {};
    return Bmp.mid(14);
}

QByteArray PngBytes(const QImage &Img)
{
    QByteArray Png;
    QBuffer Buf(&Png);
    Buf.open(QIODevice::WriteOnly);
    Img.save(&Buf, "PNG");
    return Png;
}

// The palette as 4 bytes per entry (blue, green, red, 0); none for a
// picture without one.
QByteArray PaletteBytes(const QImage &Img)
{
    QByteArray B;
    for (const QRgb C : Img.colorTable()) {
        B += char(qBlue(C));
        B += char(qGreen(C));
        B += char(qRed(C));
        B += '\0';
    }
    return B;
}

// These formats share one picture, so ToMimeData treats them alike and sends a single PNG for
// them.
bool IsPicture(uint16_t Cf) { return Cf == CF_DIB || Cf == CF_BITMAP || Cf == CF_PALETTE; }

} // namespace

QString DragLinesText(const QString &Text)
{
    if (Text.isEmpty())
        return Text;
    // The pair CR LF must stand first: tried after the single CR, it would count as two breaks and
    // add an empty line.
    static const QRegularExpression Breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList Lines = Text.split(Breaks);
    // Text that ends in a break splits into an empty last piece, which is no line of its own. "a"
    // and "a\n" both give "a\r\n", while "a\n\n" keeps its empty line. Text already in this form
    // passes unchanged, so applying the function when rendering and again when reading does no
    // harm.
    if (Lines.back().isEmpty())
        Lines.removeLast();
    QString S;
    for (const QString &L : std::as_const(Lines))
        S += L + QStringLiteral("\r\n");
    return S;
}

QString DragMediumToText(const TDragMedium &Medium)
{
    if (Medium.tymed != TYMED_HGLOBAL)
        return {};
    qsizetype Next = 0;
    return DragLinesText(Utf16Until(Medium.hGlobal, 0, Next));
}

QStringList DragMediumToFiles(const TDragMedium &Medium)
{
    QStringList Files;
    if (Medium.tymed != TYMED_HGLOBAL)
        return Files;
    qsizetype Pos = 0;
    while (Pos < Medium.hGlobal.size()) {
        // Pos goes in by value and comes back through Next, so one variable can serve as both
        // start and result. Each name read moves it forward by at least one character, which ends
        // the loop.
        const QString Name = Utf16Until(Medium.hGlobal, Pos, Pos);
        if (Name.isEmpty())
            break;
        Files << Name;
    }
    return Files;
}

QString DragJoinFileList(const QStringList &List)
{
    // "a" and "b" become "a\0b\0"; the zero that Utf16Block puts after them makes the empty name
    // that ends the list.
    QString S;
    for (const QString &Name : List)
        S += Name + QChar(0);
    return S;
}

// ---------------------------------------------------------------------------
// TEnumFormatEtc

TEnumFormatEtc::TEnumFormatEtc(std::vector<tagFORMATETC> FormatList, int Index)
    : FFormatList(std::move(FormatList)), FIndex(Index)
{
}

bool TEnumFormatEtc::Next(int celt, std::vector<tagFORMATETC> &elt, int *pceltFetched)
{
    int Copied = 0;
    elt.clear();
    // Fewer entries may be left than asked for: with three entries, the position at 1 and celt 5,
    // two are copied, the position ends at 3 and the result is false.
    while (Copied < celt && FIndex < int(FFormatList.size())) {
        elt.push_back(FFormatList[size_t(FIndex++)]);
        ++Copied;
    }
    if (pceltFetched)
        *pceltFetched = Copied;
    return Copied == celt;
}

bool TEnumFormatEtc::Skip(int celt)
{
    const int Left = int(FFormatList.size()) - FIndex;
    if (celt > Left) {
        FIndex = int(FFormatList.size());
        return false;
    }
    FIndex += celt;
    return true;
}

std::unique_ptr<TEnumFormatEtc> TEnumFormatEtc::Clone() const
{
    // The clone starts at the current position, and from then on the two move independently.
    return std::make_unique<TEnumFormatEtc>(FFormatList, FIndex);
}

// ---------------------------------------------------------------------------
// TDataObject

void TDataObject::AddFormatEtc(uint16_t cfFmt, uint32_t dwAsp, int32_t lInd, uint32_t tym)
{
    // A full list drops the entry without notice. After ANSI text, Unicode text and files, a
    // picture still gets its bitmap and palette entries, but its DIB entry would be the sixth.
    if (FDataFormatCount >= DragMaxFormats)
        return;
    FDataFormats[size_t(FDataFormatCount++)] = {cfFmt, dwAsp, lInd, tym};
}

void TDataObject::SetDragAnsiText(const QByteArray &Text)
{
    FAnsiText = Text;
    AddFormatEtc(CF_TEXT, DVASPECT_CONTENT, -1, TYMED_HGLOBAL);
}

void TDataObject::SetDragUnicodeText(const QString &Text)
{
    FUnicodeText = Text;
    AddFormatEtc(CF_UNICODETEXT, DVASPECT_CONTENT, -1, TYMED_HGLOBAL);
}

void TDataObject::SetDragFiles(const QString &Files)
{
    FFiles = Files;
    AddFormatEtc(CF_HDROP, DVASPECT_CONTENT, -1, TYMED_HGLOBAL);
}

void TDataObject::SetDragImage(const QImage &Image)
{
    // A deep copy: later changes to the caller's pixels do not reach the drag, even if its image
    // only wraps a foreign buffer.
    FImg = Image.copy();
    AddFormatEtc(CF_BITMAP, DVASPECT_CONTENT, -1, TYMED_GDI);
    AddFormatEtc(CF_PALETTE, DVASPECT_CONTENT, -1, TYMED_GDI);
    AddFormatEtc(CF_DIB, DVASPECT_CONTENT, -1, TYMED_HGLOBAL);
}

bool TDataObject::QueryGetData(const tagFORMATETC &Format) const
{
    for (int i = 0; i < FDataFormatCount; ++i) {
        const tagFORMATETC &F = FDataFormats[size_t(i)];
        // The medium must be equal, not merely overlap: a request that combines both media bits
        // matches no entry made by the setters. lindex takes no part in the comparison.
        if (F.cfFormat == Format.cfFormat && F.dwAspect == Format.dwAspect && F.tymed == Format.tymed)
            return true;
    }
    return false;
}

bool TDataObject::GetData(const tagFORMATETC &Format, TDragMedium &Medium) const
{
    if (!QueryGetData(Format))
        return false;
    Medium = TDragMedium{};
    // An entry can be listed through AddFormatEtc alone, without any picture set, so the picture
    // formats check for one here.
    const bool Picture = !FImg.isNull() && Format.dwAspect == DVASPECT_CONTENT;
    switch (Format.cfFormat) {
    case CF_DIB:
        // The block is rendered inside the condition, so that an empty one fails before tymed is
        // set and the medium stays marked as holding nothing.
        if (!Picture || !(Format.tymed & TYMED_HGLOBAL) || (Medium.hGlobal = PackedDib(FImg)).isEmpty())
            return false;
        Medium.tymed = TYMED_HGLOBAL;
        return true;
    case CF_BITMAP:
        if (!Picture || !(Format.tymed & TYMED_GDI))
            return false;
        Medium.Image = FImg;
        Medium.tymed = TYMED_GDI;
        return true;
    case CF_PALETTE:
        // SetDragImage lists a palette for every picture, but only an indexed picture has a colour
        // table; for the others the request fails here.
        if (!Picture || !(Format.tymed & TYMED_GDI) || FImg.colorTable().isEmpty())
            return false;
        Medium.hGlobal = PaletteBytes(FImg);
        Medium.tymed = TYMED_GDI;
        return true;
    case CF_TEXT:
        Medium.hGlobal = FAnsiText + '\0';
        Medium.tymed = TYMED_HGLOBAL;
        return true;
    case CF_UNICODETEXT:
        // Line ends are brought to CR LF at rendering time; FUnicodeText itself keeps the breaks
        // it was given.
        Medium.hGlobal = Utf16Block(DragLinesText(FUnicodeText));
        Medium.tymed = TYMED_HGLOBAL;
        return true;
    case CF_HDROP:
        // The names, each ended by a zero, and one more zero ending the list.
        Medium.hGlobal = Utf16Block(FFiles);
        Medium.tymed = TYMED_HGLOBAL;
        return true;
    default:
        return false;
    }
}

std::unique_ptr<TEnumFormatEtc> TDataObject::EnumFormatEtc(uint32_t dwDirection) const
{
    if (dwDirection != DATADIR_GET)
        return nullptr;
    // Copies just the used entries of the fixed array, so formats added later do not show up in an
    // enumerator already handed out.
    return std::make_unique<TEnumFormatEtc>(
        std::vector<tagFORMATETC>(FDataFormats.begin(), FDataFormats.begin() + FDataFormatCount));
}

QMimeData *TDataObject::ToMimeData() const
{
    // The caller receives ownership; DragRun passes it on to QDrag.
    auto *Mime = new QMimeData();
    for (int i = 0; i < FDataFormatCount; ++i) {
        const tagFORMATETC &F = FDataFormats[size_t(i)];
        TDragMedium M;
        switch (F.cfFormat) {
        case CF_UNICODETEXT:
            if (GetData(F, M)) {
                Mime->setData(QLatin1String(DragMimeUnicodeText), M.hGlobal);
                // Other programs read this plain text, which carries the original line breaks; the
                // block above has CR LF and the ending zero.
                Mime->setText(FUnicodeText);
            }
            break;
        case CF_TEXT:
            if (GetData(F, M))
                Mime->setData(QLatin1String(DragMimeAnsiText), M.hGlobal);
            break;
        case CF_HDROP: {
            QList<QUrl> Urls;
            // The zero after the last name leaves an empty piece at the end of the split, which
            // must not become a URL.
            for (const QString &Name : FFiles.split(QChar(0), Qt::SkipEmptyParts))
                Urls << QUrl::fromLocalFile(Name);
            Mime->setUrls(Urls);
            break;
        }
        default:
            // The bitmap, palette and DIB entries all come here; the first one stores the PNG and
            // the next ones find it there, so the picture is encoded once.
            if (IsPicture(F.cfFormat) && !FImg.isNull() && !Mime->hasFormat(QLatin1String(kMimePng)))
                Mime->setData(QLatin1String(kMimePng), PngBytes(FImg));
        }
    }
    return Mime;
}

// ---------------------------------------------------------------------------
// Drag start

TDropSource::TResult TDropSource::QueryContinueDrag(bool fEscapePressed, Qt::MouseButtons Buttons)
{
    // Cancelling outranks the left button: Escape or a pressed right button ends the drag even
    // while the left one is still held.
    const bool Cancelled = fEscapePressed || (Buttons & Qt::RightButton);
    if (!Cancelled && (Buttons & Qt::LeftButton))
        return Continue;
    Finished();
    return Cancelled ? Cancel : Drop;
}

void TDropSource::Finished()
{
    // Both QueryContinueDrag and DragRun may report the end of the same drag. The flag is set
    // before the callback runs, so a callback that leads back here does not call itself again.
    if (FFinished)
        return;
    FFinished = true;
    if (OnDropFinish)
        OnDropFinish();
}

Qt::DropAction DragRun(QObject *Source, const TDataObject &Data, TDropSource &Src)
{
    auto *Drag = new QDrag(Source);
    // QDrag takes over the MIME data, so nothing here deletes it.
    Drag->setMimeData(Data.ToMimeData());
    // exec returns only when the drag is over, which is why Finished can follow directly.
    const Qt::DropAction Result = Drag->exec(Qt::CopyAction);
    Src.Finished();
    return Result;
}

namespace {
// F puts one kind of content into the fresh data object. Both locals outlive the drag, because
// DragRun does not return before it ends; for the same reason the callers' lambdas may capture
// their arguments by reference.
template <typename Fill>
Qt::DropAction DragOne(QObject *Source, Fill F)
{
    TDataObject D;
    F(D);
    TDropSource S;
    return DragRun(Source, D, S);
}
} // namespace

Qt::DropAction TObjDrag::DoDragAnsiText(QObject *Source, const QByteArray &AText)
{
    return DragOne(Source, [&](TDataObject &D) { D.SetDragAnsiText(AText); });
}

Qt::DropAction TObjDrag::DoDragUnicodeText(QObject *Source, const QString &AText)
{
    return DragOne(Source, [&](TDataObject &D) { D.SetDragUnicodeText(AText); });
}

Qt::DropAction TObjDrag::DoDragFiles(QObject *Source, const QString &AFiles)
{
    // AFiles must already have the form DragJoinFileList makes, a zero after every name.
    return DragOne(Source, [&](TDataObject &D) { D.SetDragFiles(AFiles); });
}

Qt::DropAction TObjDrag::DoDragImage(QObject *Source, const QImage &AImage)
{
    return DragOne(Source, [&](TDataObject &D) { D.SetDragImage(AImage); });
}

// ---------------------------------------------------------------------------
// Drop side

bool DragMimeOffers(const QMimeData *Mime, uint16_t cfFormat)
{
    if (!Mime)
        return false;
    switch (cfFormat) {
    case CF_UNICODETEXT: return Mime->hasFormat(QLatin1String(DragMimeUnicodeText)) || Mime->hasText();
    case CF_TEXT: return Mime->hasFormat(QLatin1String(DragMimeAnsiText)) || Mime->hasText();
    case CF_HDROP: return Mime->hasUrls();
    case CF_DIB:
    case CF_BITMAP: return Mime->hasFormat(QLatin1String(kMimePng));
    // CF_PALETTE ends up here as well: a target may list it, but MIME data is never said to offer
    // it, so its handler is not called on a drop.
    default: return false;
    }
}

bool DragMediumFromMime(const QMimeData *Mime, uint16_t cfFormat, TDragMedium &Medium)
{
    Medium = TDragMedium{};
    if (!DragMimeOffers(Mime, cfFormat))
        return false;
    switch (cfFormat) {
    case CF_UNICODETEXT:
        // Our own text as it was rendered; anyone else's plain text.
        Medium.hGlobal = Mime->hasFormat(QLatin1String(DragMimeUnicodeText))
                             ? Mime->data(QLatin1String(DragMimeUnicodeText))
                             : Utf16Block(Mime->text());
        break;
    case CF_TEXT:
        // Our own block already ends in a zero byte; converted foreign text needs one added.
        Medium.hGlobal = Mime->hasFormat(QLatin1String(DragMimeAnsiText)) ? Mime->data(QLatin1String(DragMimeAnsiText))
                                                                         : PlatStringToAnsi(Mime->text()) + '\0';
        break;
    case CF_HDROP: {
        QStringList Names;
        // Links that are not local files are skipped. DragMimeOffers looks only for the presence
        // of URLs, so a drag of web links can pass it and still fail here for lack of names.
        for (const QUrl &U : Mime->urls())
            if (U.isLocalFile() && !U.toLocalFile().isEmpty())
                Names << U.toLocalFile();
        if (Names.isEmpty())
            return false;
        Medium.hGlobal = Utf16Block(DragJoinFileList(Names));
        break;
    }
    // Only CF_DIB and CF_BITMAP get this far, as the offer check turned the other formats away.
    // Both start from the decoded PNG.
    default: {
        const QImage Img = QImage::fromData(Mime->data(QLatin1String(kMimePng)), "PNG");
        if (Img.isNull())
            return false;
        // A bitmap travels as the image itself and returns early, because the shared end below
        // marks the medium as a byte block.
        if (cfFormat == CF_BITMAP) {
            Medium.Image = Img;
            Medium.tymed = TYMED_GDI;
            return true;
        }
        Medium.hGlobal = PackedDib(Img);
        if (Medium.hGlobal.isEmpty())
            return false;
    }
    }
    Medium.tymed = TYMED_HGLOBAL;
    return true;
}

void TDropTarget::AddSupportFormat(uint16_t cfFmt, TDropFunc DropFunc)
{
    uint32_t Tymed = TYMED_NULL;
    if (cfFmt == CF_TEXT || cfFmt == CF_DIB || cfFmt == CF_UNICODETEXT || cfFmt == CF_HDROP)
        Tymed = TYMED_HGLOBAL;
    else if (cfFmt == CF_BITMAP || cfFmt == CF_PALETTE)
        Tymed = TYMED_GDI;
    if (Tymed == TYMED_NULL || FDataFormatCount >= DragMaxFormats)
        return;
    // FDataFormats and FOnDrop run in parallel: the handler of a format sits at the same index,
    // and the count goes up once both are filled.
    FDataFormats[size_t(FDataFormatCount)] = {cfFmt, DVASPECT_CONTENT, -1, Tymed};
    FOnDrop[size_t(FDataFormatCount)] = std::move(DropFunc);
    ++FDataFormatCount;
}

bool TDropTarget::DragEnter(const QMimeData *Mime) const
{
    // Looks only at the types on offer and decodes nothing, so an accepted drag may still deliver
    // no data when it is dropped.
    for (int i = 0; i < FDataFormatCount; ++i)
        if (DragMimeOffers(Mime, FDataFormats[size_t(i)].cfFormat))
            return true;
    return false;
}

bool TDropTarget::DragOver(Qt::KeyboardModifiers Keys, QPoint Pt, Qt::DropAction &Effect)
{
    Effect = Qt::CopyAction;
    return OnDragOver ? OnDragOver(Keys, Pt) : true;
}

bool TDropTarget::Drop(const QMimeData *Mime, Qt::DropAction &Effect)
{
    Effect = Qt::CopyAction;
    bool Result = false;
    for (int i = 0; i < FDataFormatCount; ++i) {
        TDragMedium M;
        // The loop does not stop at the first match. A target with both Unicode and ANSI text gets
        // two calls for one dropped text.
        if (!DragMediumFromMime(Mime, FDataFormats[size_t(i)].cfFormat, M))
            continue;
        // Counts as delivered even when the format was added with an empty handler.
        Result = true;
        if (M.tymed != TYMED_NULL && FOnDrop[size_t(i)])
            FOnDrop[size_t(i)](M);
    }
    return Result;
}

void TDropTarget::Register(QWidget *Window)
{
    // A target serves one widget at a time, so registering moves it away from the former one. The
    // widget is not owned and must still exist when Revoke runs, since Revoke calls into it.
    Revoke();
    FWindow = Window;
    Window->setAcceptDrops(true);
    Window->installEventFilter(this);
}

void TDropTarget::Revoke()
{
    if (!FWindow)
        return;
    FWindow->removeEventFilter(this);
    FWindow->setAcceptDrops(false);
    FWindow = nullptr;
}

bool TDropTarget::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::DragEnter: {
        auto *E = static_cast<QDragEnterEvent *>(Event);
        // Qt sends a widget the moves and the drop of a drag only after it has accepted the enter
        // event.
        if (DragEnter(E->mimeData())) {
            E->setDropAction(Qt::CopyAction);
            E->accept();
        } else {
            E->ignore();
        }
        // Returning true keeps the event from the widget's own drag handlers; the move and drop
        // cases do the same.
        return true;
    }
    case QEvent::DragMove: {
        auto *E = static_cast<QDragMoveEvent *>(Event);
        Qt::DropAction Effect = Qt::IgnoreAction;
        const bool Ok = DragOver(E->modifiers(), E->position().toPoint(), Effect);
        E->setDropAction(Effect);
        // The answer holds for the current position only, so OnDragOver can refuse one part of the
        // widget and allow another.
        E->setAccepted(Ok);
        return true;
    }
    case QEvent::Drop: {
        auto *E = static_cast<QDropEvent *>(Event);
        Qt::DropAction Effect = Qt::IgnoreAction;
        const bool Ok = Drop(E->mimeData(), Effect);
        E->setDropAction(Effect);
        E->setAccepted(Ok);
        return true;
    }
    default: return QObject::eventFilter(Watched, Event);
    }
}
