#pragma once
// A buffer of small images on recorded channels, for the tests of the
// Buffers window's logic.
#include "EventRecorder.h"
#include "MessageCatcher.h"
#include "TestBuffers.h"

#include "core/Array_L.h"
#include "core/ProgOptions_H.h"
#include "files/ImgFile_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/Service_L_Ctrl.h"
#include "gallery/ImgTreeGalleryForm_F.h"
#include "gallery/ImgTreeGallery_L_View.h"
#include "gallery/ImgTreeGallery_U.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/Img_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

namespace testutil {

class TBuffersWndTest : public ::testing::Test {
public:
    void SetUp() override
    {
        Events.Attach();
        SavedAct = ActImgBuff;
    }
    void TearDown() override
    {
        ActImgBuff = SavedAct;
        Buffers.Clear();
        Events.Delivered();
    }
    // Count images of W x H and Type; the buffer becomes the current one.
    PImgBuffer Make(int32_t Count, int32_t W, int32_t H, int32_t Type)
    {
        PImgBuffer B = Buffers.New(QStringLiteral("BUFTEST"), Count, W, H, Type);
        ActImgBuff = B;
        Events.Delivered();
        return B;
    }
    // Image I becomes W x H of Type with the value F(x, y) in every channel.
    static void Fill(PImgBuffer B, int32_t I, int32_t W, int32_t H, int32_t Type,
                     const std::function<double(int32_t, int32_t)> &F)
    {
        ASSERT_TRUE(ImgSetSize(B, I, W, H, Type));
        const int32_t Hd = ImgGetDataHandle(B, I);
        {
            const TArrSession S(Hd, ArrSessionWrite);
            for (int32_t y = 0; y < H; ++y)
                for (int32_t x = 0; x < W; ++x)
                    ArrPutDoubleXY(Hd, x, y, F(x, y));
        }
        ImgSetStatDefined(B, I, false);
        ImgSetHistDefined(B, I, false);
        ImgUpdateStat(B, I);
    }
    static double Value(PImgBuffer B, int32_t I, int32_t x, int32_t y)
    {
        double V = -1;
        const int32_t Hd = ImgGetDataHandle(B, I);
        const TArrSession S(Hd, ArrSessionRead);
        ArrGetDoubleXY(Hd, x, y, V);
        return V;
    }
    static TRGBF32 Colour(PImgBuffer B, int32_t I, int32_t x, int32_t y)
    {
        TRGBF32 C{-1, -1, -1};
        const int32_t Hd = ImgGetDataHandle(B, I);
        const TArrSession S(Hd, ArrSessionRead);
        ArrGetRGBF32XY(Hd, x, y, C);
        return C;
    }
    // The marked images.
    static std::set<int32_t> Marks(PImgBuffer B)
    {
        std::set<int32_t> R;
        for (int32_t i = 0; i < ImgBuffGetCount(B); ++i)
            if (ImgIsSelected(B, i))
                R.insert(i);
        return R;
    }
    static int32_t Type(PImgBuffer B, int32_t I) { return ArrGetItemType(ImgGetDataHandle(B, I)); }
    // The ids of the buffer events posted for image I, in order.
    std::vector<intptr_t> PostedFor(PImgBuffer B, int32_t I)
    {
        std::vector<intptr_t> R;
        for (const TRecEvent &E : Events.Delivered())
            if (!E.Window && E.P1 == reinterpret_cast<intptr_t>(B) && E.P2 == I)
                R.push_back(E.Id);
        return R;
    }

    TEventRecorder Events;
    TTestBuffers Buffers{Events};
    PImgBuffer SavedAct = nullptr;
};

// The gallery slots; every slot is freed after a test.
class TGallerySlotsTest : public ::testing::Test {
public:
    // No file dialog ever shows: both questions are cancelled unless a test
    // answers them.
    void SetUp() override
    {
        GalleryAskSaveNameHook = [](const QString &) { return QString(); };
        GalleryAskOpenNameHook = [](const QString &) { return QString(); };
    }
    void TearDown() override
    {
        for (int32_t N = 0; N < 4; ++N)
            for (int32_t K = 0; K < 2; ++K)
                if (tGalleryManager *M = Mgr(N, K)) {
                    M->SetIsModified(false);
                    GalleryFree(N, K);
                }
        ImgBuffSetCount(&GlrImgBuff, 1, 512, 512);
        GallerySetActive(0);
    }
    static tGalleryManager *Mgr(int32_t N, int32_t K = 0)
    {
        tGalleryManager *M = nullptr;
        GalleryGetManager(N, K, M);
        return M;
    }
    static TImgTreeGalleryForm *Form(int32_t N, int32_t K = 0)
    {
        QWidget *F = nullptr;
        GalleryGetForm(N, K, F);
        return qobject_cast<TImgTreeGalleryForm *>(F);
    }
    // Closes window N as its close box does.
    static void CloseWnd(int32_t N)
    {
        ASSERT_NE(Form(N), nullptr);
        Form(N)->close();
    }
};

inline void Touch(const QString &Name)
{
    QDir().mkpath(QFileInfo(Name).absolutePath());
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write("x");
}

// Folder and file name of each entry, "TreePath|name", in the gallery's order.
inline QStringList Entries(const tTreeGallery *G)
{
    QStringList R;
    for (int32_t I = 0; I < G->Count(); ++I)
        R << G->Item(I)->TreePath() + "|" + QFileInfo(G->Item(I)->FileName).fileName();
    return R;
}

// Gallery 0 open, a fresh folder D for files and buffers on recorded
// channels; the adding questions back to the program's after a test.
class TGalleryFilesTest : public TGallerySlotsTest {
public:
    void SetUp() override
    {
        TGallerySlotsTest::SetUp();
        // Opening a file makes its folder the current one; Dir goes away
        // after the test.
        Cwd = QDir::currentPath();
        ASSERT_TRUE(Dir.isValid());
        D = Dir.path();
        Events.Attach();
        GalleryNewOrOpen(0, false);
        ASSERT_NE(Mgr(0), nullptr);
        G = Mgr(0)->TreeGallery();
    }
    void TearDown() override
    {
        SvcKeyboardModifiersHook = nullptr;
        GallerySaveImageAsHook = [](PImgBuffer B, int32_t I, tSaveImgInfo &Info) {
            return ImgFileSaveAs(B, I, Info, true);
        };
        GalleryAskSaveFormatHook = ImgFileAskSaveFormat;
        GalleryAskImagesHook = [](const QString &) { return QStringList(); };
        GalleryAskExportNameHook = [](const QString &, const QString &) { return QString(); };
        GalleryOpenUrlHook = [](const QUrl &) { return false; };
        for (int32_t I = 0; I < ImgBuffGetCount(&GlrImgBuff); ++I)
            ImgWndDestroy(&GlrImgBuff, I);
        Buffers.Clear();
        QDir::setCurrent(Cwd);
        TGallerySlotsTest::TearDown();
    }
    // Selects folder Path in window 0's tree.
    void SelectFolder(const QString &Path)
    {
        QTreeWidget *T = Mgr(0)->TreeView();
        for (QTreeWidgetItemIterator It(T); *It; ++It)
            (*It)->setSelected(GalleryPathSame(GalleryNodeTreePath(*It, false), Path));
        ASSERT_EQ(GallerySelectedPath(0, 0), Path);
    }
    QString Cwd;
    QTemporaryDir Dir;
    QString D;
    tTreeGallery *G = nullptr;
    TEventRecorder Events;
    TTestBuffers Buffers{Events};
};

} // namespace testutil
