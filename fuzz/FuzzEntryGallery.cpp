// Gallery files: both readers into a gallery, which is written and read
// again and must come back the same.
#include "FuzzEntry.h"

#include "gallery/ImgTreeGalleryFile_L.h"
#include "gallery/ImgTreeGalleryLayout_L.h"
#include "gallery/ImgTreeGallery_L.h"

#include "print/RtfDoc_L.h"
#include "print/TxtBuff_L.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QMimeData>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include <QtCore/QBuffer>

#include <algorithm>
#include <cstdlib>

int FuzzGalleryFile(const uint8_t *Data, size_t Size)
{
    // A real folder beside the file, so relative paths resolve against it.
    const QString Glr = FuzzFile(Data, Size, "gallery.glr");
    TGlrFileRecords R;
    if (!GalleryParseFile(FuzzBytes(Data, Size), R))
        return 0;
    tTreeGallery Flat;
    GalleryFillFromRecords(Flat, R, Glr, true, QStringLiteral("Target\\Sub"));
    tTreeGallery A;
    A.Clear(true);
    GalleryFillFromRecords(A, R, Glr, false);
    for (const bool Rel : {false, true}) {
        const QByteArray First = GalleryFileText(A, R.ShowExt, Glr, Rel);
        TGlrFileRecords R2;
        if (!GalleryParseFile(First, R2))
            std::abort();
        tTreeGallery B;
        B.Clear(true);
        GalleryFillFromRecords(B, R2, Glr, false);
        if (GalleryFileText(B, R.ShowExt, Glr, Rel) != First)
            std::abort();
    }
    return 0;
}

int FuzzGalleryLayout(const uint8_t *Data, size_t Size)
{
    QByteArray Text = FuzzBytes(Data, Size);
    QBuffer Dev(&Text);
    Dev.open(QIODevice::ReadOnly);
    TXMLConfig Cfg;
    if (!Cfg.LoadFromToStream(Dev) || !Cfg.IsRootExist(QLatin1String(GlrLayoutRoot)))
        return 0;
    // Two screens side by side, the second one higher up.
    const std::vector<QRect> Screens = {QRect(0, 0, 1920, 1040), QRect(1920, -200, 1280, 1000)};
    // Some of the window's top on one screen.
    const auto OnAScreen = [&](int64_t L, int64_t T, int64_t W) {
        for (const QRect &S : Screens) {
            const int64_t X0 = std::max<int64_t>(L, S.left());
            const int64_t X1 = std::min<int64_t>(L + W, int64_t(S.left()) + S.width());
            if (X1 - X0 >= std::min<int64_t>(W, 50) && T >= S.top() && T < int64_t(S.top()) + S.height())
                return true;
        }
        return false;
    };
    for (int32_t N = 0; N < 5; ++N) {
        TGlrWndLayout R{10, 20, 700, 400, 100, true, 250, 50, 200};
        GalleryReadLayoutRec(Cfg, GalleryLayoutPath(N), R);
        GalleryClampLayout(R, Screens);
        if (R.Width < 1 || R.Width > 1920 || R.Height < 1 || R.Height > 1040 || !OnAScreen(R.Left, R.Top, R.Width) ||
            R.HeightListView < 0 || R.HeightListView > R.Height || R.HeightCommentPanel < 0 ||
            R.HeightCommentPanel > R.Height || R.HeightCurrentComment < 0 || R.HeightCurrentComment > R.Height ||
            R.WidthTreeView < 0 || R.WidthTreeView > R.Width)
            std::abort();
        TGlrImgWndLayout W;
        if (!GalleryReadGlrWndRec(Cfg, QLatin1String(GlrLayoutRoot), N, W))
            continue;
        GalleryClampGlrWnd(W, Screens);
        if ((W.Width && (*W.Width < 1 || *W.Width > 1920)) || (W.Height && (*W.Height < 1 || *W.Height > 1040)) ||
            (W.Zoom && !GalleryZoomCodeValid(*W.Zoom)) || (W.Top && (*W.Top < -200 || *W.Top >= 1040)))
            std::abort();
    }
    return 0;
}

int FuzzRtfText(const uint8_t *Data, size_t Size)
{
    const QByteArray Bytes = FuzzBytes(Data, Size);
    // Raw, and as a stored comment (16-bit units of packed digits).
    QByteArray Unpacked;
    QString Stored(qsizetype(Size / 2), Qt::Uninitialized);
    for (qsizetype I = 0; I < Stored.size(); ++I)
        Stored[I] = QChar(char16_t(Data[2 * I] | (Data[2 * I + 1] << 8)));
    // Packing what was unpacked gives the stored digits, in upper case.
    QString Upper = Stored;
    for (QChar &C : Upper) {
        const auto Up = [](unsigned B) { return B >= 'a' && B <= 'f' ? B - 32 : B; };
        C = QChar(char16_t(Up(C.unicode() & 0xFF) | (Up(C.unicode() >> 8) << 8)));
    }
    if (GalleryCommentUnpack(Stored, Unpacked) && GalleryCommentPack(Unpacked) != Upper)
        std::abort();
    for (const QByteArray &In : {Bytes, Unpacked}) {
        QTextDocument Doc;
        if (!RtfToDocument(In, Doc))
            continue;
        // What we write is read back to the same document.
        const QByteArray First = RtfFromDocument(Doc);
        QTextDocument Again;
        if (!RtfToDocument(First, Again) || RtfFromDocument(Again) != First)
            std::abort();
        QByteArray Back;
        if (!GalleryCommentUnpack(GalleryCommentPack(First), Back) || Back != First)
            std::abort();
    }
    // Pasted as the clipboard holds it, at a caret in a text with a table.
    QTextDocument Doc;
    QTextCursor C(&Doc);
    C.insertText(QStringLiteral("before"));
    TStrGridTable T;
    T.nLenX = 2;
    T.nLenY = 2;
    T.StrArray = {{QStringLiteral("a"), QStringLiteral("title")}, {QStringLiteral("b"), QString()}};
    T.ParamsArr = {2, 1};
    TxtBuffInsertTable(C, T);
    C.insertText(QStringLiteral("after"));
    C.setPosition(Size > 0 ? int(Data[0]) % Doc.characterCount() : 0);
    QMimeData Mime;
    Mime.setData(QStringLiteral("text/rtf"), Bytes);
    Mime.setText(QString::fromUtf8(Bytes));
    TxtBuffInsertMime(C, Mime, Size % 2 == 0);
    const QByteArray First = RtfFromDocument(Doc);
    QTextDocument Again;
    if (!RtfToDocument(First, Again) || RtfFromDocument(Again) != First)
        std::abort();
    // The text form has a line per paragraph and table row.
    TxtBuffDocText(Again);
    return 0;
}
