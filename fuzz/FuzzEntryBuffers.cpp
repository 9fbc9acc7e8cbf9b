// Bytes dropped on the Buffers window's image list, as a dropped text and as
// a dropped file list, through the same steps the list takes: a buffer of
// four images beside a second buffer. Files are only listed for opening.
#include "FuzzEntry.h"

#include "files/ImgFile_L.h"
#include "gallery/ImgBuff_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "services/Drag_L.h"
#include "services/Msg_L.h"

#include <QtCore/QMimeData>

#include <cstdlib>

namespace {

// Fixed ids, so that the corpus can name both buffers.
constexpr uint32_t DropMainId = 0x00D10001;
constexpr uint32_t DropOtherId = 0x00D10002;

tImgBuff *DropBuffer(const char *Name, int32_t Count, uint32_t Id)
{
    auto *B = new tImgBuff;
    ImgBuffCreate(B, Count, 5, 3, QString::fromLatin1(Name), itWord, false);
    B->RefId = Id;
    return B;
}

} // namespace

int FuzzBuffersDrop(const uint8_t *Data, size_t Size)
{
    static tImgBuff *Main = DropBuffer("FUZZDROP", 4, DropMainId);
    static tImgBuff *Other = DropBuffer("FUZZDROP2", 3, DropOtherId);
    static const bool Registered = [] {
        std::atexit([] {
            for (tImgBuff *B : {Main, Other}) {
                ImgBuffDestroy(B);
                delete B;
            }
        });
        return true;
    }();
    (void)Registered;
    const bool WasBusy = MsgBusy;
    const TMsgRefusedHook WasHook = MsgRefusedHook;
    MsgBusy = true;
    MsgRefusedHook = [](int32_t, const QStringList &, const QString &) {};
    const QByteArray Bytes = FuzzBytes(Data, Size);

    // As text: on the third image, then below the items.
    TDragMedium Text;
    QMimeData M;
    M.setText(QString::fromUtf8(Bytes));
    if (DragMediumFromMime(&M, CF_UNICODETEXT, Text)) {
        const QString T = DragMediumToText(Text).trimmed();
        for (int32_t Item : {2, -1})
            if (ImgBuffDropImages(Main, T, ImgListDropTarget(Main, Item, false), Item < 0, [] { return true; }) >
                ImgBuffGetCount(Main))
                std::abort(); // never more copies than images
    }

    // As a file list.
    QMimeData U;
    U.setData(QStringLiteral("text/uri-list"), Bytes);
    TDragMedium Files;
    if (DragMediumFromMime(&U, CF_HDROP, Files)) {
        const QStringList Names = DragMediumToFiles(Files);
        ImgBuffDropFiles(Main, Names, ImgListDropTarget(Main, -1, true), [](PImgBuffer, int32_t Index, const QString &) {
            if (Index != 3)
                std::abort(); // files below the items go from the last image on
            for (const QString &N : ImgFileOpenList())
                if (N.isEmpty() || N.size() > ImgBuffDropNameMax)
                    std::abort();
            return true;
        });
    }
    ImgFileOpenList().clear();
    MsgBusy = WasBusy;
    MsgRefusedHook = WasHook;
    return 0;
}
