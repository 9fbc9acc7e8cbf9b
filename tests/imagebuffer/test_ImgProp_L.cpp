/*
 * Checks the properties kept for each image of a buffer: names, windows, flags, shifts, tool and
 * label settings, overlay and pixel reads. A fixture creates four 7 x 5 float images and connects
 * them to a recorder. A test changes something, then calls Delivered, which hands over what was
 * queued and received, and compares the events as code, buffer address, image index and two
 * further values. Events wait until they are asked for, so a test that does not care about earlier
 * ones must call Delivered to drop them first.
 */
#include "TestUtil.h"
#include "imagebuffer/ImgProp_L.h"

#include "EventRecorder.h"

#include "core/Array_L.h"
#include "core/Errors_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "services/EventProc_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QRect>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <gtest/gtest.h>

#include <vector>

namespace {

using testutil::OnWnd;
using testutil::TRecEvent;

// A recording client on both channels, queued events collapsing by buffer and
// image as in the program.
testutil::TEventRecorder g_events;

// Delivers what is queued and returns what the channels received.
std::vector<TRecEvent> Delivered() { return g_events.Delivered(); }

// Counts the overlays it frees, to show who owns them.
class TCountedPicture : public QPicture {
public:
    // The counter belongs to the test and is held by reference, so it must outlive each picture
    // that counts into it.
    explicit TCountedPicture(int &Freed) : FFreed(Freed) {}
    ~TCountedPicture() override { ++FFreed; }

private:
    int &FFreed;
};

// The drawing has no content, only a bounding rectangle, which is enough for the size rule of the
// overlay. The caller gets a raw pointer and hands it on to ImgSetOverlay, which takes it over.
QPicture *PictureOfSize(int W, int H)
{
    auto *P = new QPicture;
    P->setBoundingRect(QRect(0, 0, W, H));
    return P;
}

// A buffer of four 7 x 5 images on recorded channels.
class ImgPropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the recorder is attached first, the buffer connected next, and only
        // then are the images created, so that creation already runs on the recorded channels.
        g_events.Attach();
        g_events.Connect(Buff);
        BufSrv = g_events.BufSrv;
        NewImgBaseName = QStringLiteral("image");
        ASSERT_TRUE(ImgBuffCreate(&Buff, 4, 7, 5, QStringLiteral("PROPTEST"), itFloat32, false));
        // The events of the creation are dropped here, so each test starts with an empty record.
        Delivered();
    }
    void TearDown() override
    {
        // The markers are addresses of local integers, already gone at this point. They are
        // cleared before the buffer is destroyed, so that nothing takes them for windows.
        for (tImg &Img : Buff.ImgArr)
            Img.OprHdrImg.ImgForm = nullptr; // test windows are only markers
        ImgBuffDestroy(&Buff);
        Delivered();
    }
    tOprHdrImg &Opr(int32_t I) { return Buff.ImgArr[size_t(I)].OprHdrImg; }
    TDataHdrImg &Hdr(int32_t I) { return Buff.ImgArr[size_t(I)].DataHdrImg; }
    intptr_t BP() const { return reinterpret_cast<intptr_t>(&Buff); }

    tImgBuff Buff;
    intptr_t BufSrv = -1;
    // Tests change both globals; the keepers are built with the fixture, before SetUp assigns the
    // base name.
    testutil::TKeep<QString> FKeepBaseName{NewImgBaseName};
    testutil::TKeep<PImgBuffer> FKeepAct{ActImgBuff};
};

// ---------------------------------------------------------------------------
// Names

TEST_F(ImgPropTest, DefaultNameFollowsThePattern)
{
    struct Case {
        const char *Pattern;
        int32_t Index;
        const char *Name;
    };
    // The text before the first "#" is the stem and the number after it belongs to image 0:
    // "Scan#10" gives 10 + 2 = 12 for image 2. With no "#", or no number after it, counting starts
    // at 1, so "image" gives "image4" for image 3. The last row needs a sum wider than 32 bits.
    const Case Cases[] = {
        {"image", 0, "image1"},   {"image", 3, "image4"},    {"Scan#10", 0, "Scan10"},
        {"Scan#10", 2, "Scan12"}, {"Scan#x", 0, "Scan1"},    {"Scan", 0, "Scan1"},
        {"Scan#", 0, "Scan1"},    {"a#1#2", 0, "a1"},
        {"#7", 1, "8"},           {"Tile#-2", 0, "Tile-2"},  {"Big#2147483647", 1, "Big2147483648"},
    };
    for (const Case &C : Cases) {
        NewImgBaseName = QString::fromLatin1(C.Pattern);
        EXPECT_EQ(ImgGetName(&Buff, C.Index), QString::fromLatin1(C.Name)) << C.Pattern;
    }
    // A name of the image's own takes the place of the pattern.
    Opr(1).NameImg = QStringLiteral("given");
    EXPECT_EQ(ImgGetName(&Buff, 1), "given");
    EXPECT_THROW(ImgGetName(&Buff, 4), ERangeError);
}

TEST_F(ImgPropTest, SetNameSplitsTheFileNameAndTellsTheWindows)
{
    // The folder ends at the last slash and the extension starts at the last dot, so "run.1" and
    // "scan.v2" keep their dots. The suffix goes onto the name, before the extension.
    ImgSetName(&Buff, 2, QStringLiteral("/data/run.1/scan.v2.tif"), QStringLiteral("_a"));
    EXPECT_EQ(Opr(2).NameImg, "scan.v2_a");
    EXPECT_EQ(Opr(2).FilePath, "/data/run.1");
    EXPECT_EQ(Opr(2).FileExt, ".tif");

    // An empty file name falls back to the default name plus the suffix, and clears folder and
    // extension as well.
    ImgSetName(&Buff, 1, QString(), QStringLiteral("x"));
    EXPECT_EQ(Opr(1).NameImg, "image2x");
    EXPECT_TRUE(Opr(1).FilePath.isEmpty());
    EXPECT_TRUE(Opr(1).FileExt.isEmpty());

    ImgSetName(&Buff, 0, QStringLiteral("noext"));
    EXPECT_EQ(Opr(0).NameImg, "noext");
    EXPECT_TRUE(Opr(0).FileExt.isEmpty());

    // There is one event for each call, in call order. Queued events for the same buffer and image
    // collapse, but these three name different images and so all remain.
    EXPECT_EQ(Delivered(), (std::vector<TRecEvent>{{1022, BP(), 2, 0, 0},
                                                   {1022, BP(), 1, 0, 0},
                                                   {1022, BP(), 0, 0, 0}}));

    // The text form sets the name only, without an event.
    ImgSetNameText(&Buff, 2, QStringLiteral("plain.txt"), QStringLiteral("(1)"));
    // This form does not split the text: ".txt" stays in the name and the extension is still the
    // ".tif" from the first call.
    EXPECT_EQ(Opr(2).NameImg, "plain.txt(1)");
    EXPECT_EQ(Opr(2).FileExt, ".tif");
    ImgSetNameText(&Buff, 3, QString(), QString());
    EXPECT_EQ(Opr(3).NameImg, "image4");
    EXPECT_TRUE(Delivered().empty());

    ImgClearName(&Buff, 2);
    EXPECT_TRUE(Opr(2).NameImg.isEmpty());
    EXPECT_TRUE(Opr(2).FilePath.isEmpty());
    EXPECT_TRUE(Opr(2).FileExt.isEmpty());
    EXPECT_EQ(Delivered(), (std::vector<TRecEvent>{{1022, BP(), 2, 0, 0}}));
}

TEST_F(ImgPropTest, CopyNameNumbersTheCopyAfterItsSource)
{
    tImgBuff Other;
    Other.BufferServerID = BufSrv;
    ASSERT_TRUE(ImgBuffCreate(&Other, 1, 3, 3, QStringLiteral("OTHER"), itByte, false));
    struct Case {
        const char *Source;
        const char *Copy;
    };
    // The number added is the source's index plus one, so a copy of image 3 ends in "(4)". For
    // "p(1)(2)" everything from the first "(" is cut, which leaves "p" and gives "p(4)".
    const Case Cases[] = {
        {"Grid(2)", "Grid(4)"}, // a former copy number is replaced
        {"a(b)c", "a(b)c(4)"},  // only a name ending in ")" loses its tail
        {"x)", "x)(4)"},        // no "(" to cut at
        {"", "image4(4)"},      // an unnamed source gives its default name
        {"p(1)(2)", "p(4)"},    // cut from the first "("
    };
    for (const Case &C : Cases) {
        Opr(3).NameImg = QString::fromLatin1(C.Source);
        ImgCopyName(&Other, 0, &Buff, 3);
        EXPECT_EQ(Other.ImgArr[0].OprHdrImg.NameImg, QString::fromLatin1(C.Copy)) << C.Source;
    }
    // The copies above have queued events of their own; they are dropped so that the list below
    // holds only the two copies within Buff.
    Delivered();

    // Within one buffer, and onto itself: the name is taken as a file name.
    Opr(0).NameImg = QStringLiteral("Grid(2)");
    // The target index comes before the source index. Image 0 is the source here, so its old "(2)"
    // is replaced by "(1)".
    ImgCopyNameInBuff(&Buff, 1, 0);
    EXPECT_EQ(Opr(1).NameImg, "Grid(1)");
    Opr(2).NameImg = QStringLiteral("scan.v2");
    Opr(2).FilePath = QStringLiteral("/data");
    // Copying an image onto itself adds no number, but the name still goes through the file name
    // split: "scan.v2" turns into name "scan" and extension ".v2", and the folder is lost.
    ImgCopyNameInBuff(&Buff, 2, 2);
    EXPECT_EQ(Opr(2).NameImg, "scan");
    EXPECT_EQ(Opr(2).FileExt, ".v2");
    EXPECT_TRUE(Opr(2).FilePath.isEmpty());
    EXPECT_EQ(Delivered(), (std::vector<TRecEvent>{{1022, BP(), 1, 0, 0},
                                                   {1022, BP(), 2, 0, 0}}));
    ImgBuffDestroy(&Other);
}

TEST_F(ImgPropTest, FilePathNameJoinsFolderNameAndExtension)
{
    struct Case {
        const char *Path, *Name, *Ext, *Result;
    };
    // The slash and the dot are added only where they are missing, so "/data" and "/data/" give
    // the same result, as do "tif" and ".tif". An empty extension adds no dot, and an empty name
    // is replaced by the default one.
    const Case Cases[] = {
        {"/data", "", "tif", "/data/image1.tif"},
        {"/data/", "", ".tif", "/data/image1.tif"},
        {"", "scan", ".tif", "scan.tif"},
        {"/data", "scan", "", "/data/scan"},
    };
    for (const Case &C : Cases) {
        Opr(0).FilePath = QString::fromLatin1(C.Path);
        Opr(0).NameImg = QString::fromLatin1(C.Name);
        Opr(0).FileExt = QString::fromLatin1(C.Ext);
        EXPECT_EQ(ImgGetFilePathName(&Buff, 0), QString::fromLatin1(C.Result));
    }
}

TEST_F(ImgPropTest, BaseNameChangesDefaultNamesAndTellsTheCurrentBuffer)
{
    // The event goes out for the current buffer, so one has to be set for it to appear. The new
    // pattern shows at once, since default names are worked out when they are read: image 1
    // becomes 10 + 1 = 11.
    ActImgBuff = &Buff;
    ImgSetBaseName(QStringLiteral("Scan#10"));
    EXPECT_EQ(NewImgBaseName, "Scan#10");
    EXPECT_EQ(ImgGetName(&Buff, 1), "Scan11");
    EXPECT_EQ(Delivered(), (std::vector<TRecEvent>{{1020, BP(), 0, 0, 0}}));

    ActImgBuff = nullptr; // no current buffer: stored, nothing to tell
    ImgSetBaseName(QStringLiteral("x"));
    EXPECT_EQ(NewImgBaseName, "x");
    EXPECT_TRUE(Delivered().empty());
}

TEST(ImgPropNames, PixelFormatDisplayName)
{
    struct Case {
        int32_t Flags;
        bool Colour;
        const char *Name;
    };
    // The order of the flag tests shows where several bits are set. 0x1030 reads as 64 bits, so
    // 0x1000 comes before 0x20 and 0x10. 0x4200 stays monochrome even with colour on, so 0x200
    // comes before 0x4000, which alone would give RGB48. Flags outside the list give an empty
    // name.
    const Case Cases[] = {
        {0x1000, false, "Monochrome(64-bits)"}, {0x1000, true, "RGB float"},
        {0x20, false, "Monochrome(32-bits)"},   {0x20, true, "RGB float"},
        {0x4000, false, "Monochrome(16-bits)"}, {0x4000, true, "RGB48"},
        {0x200, false, "Monochrome(16-bits)"},  {0x4200, true, "Monochrome(16-bits)"},
        {0x10, false, "Monochrome( 8-bits)"},   {0x10, true, "RGB24"},
        {0x1030, false, "Monochrome(64-bits)"}, // the first flag found wins
        {0x8000 | 0x20000, false, ""},          {0, true, ""},
    };
    for (const Case &C : Cases) {
        TDataHdrImg H;
        TFileHdrImg F;
        F.Flags = C.Flags;
        // Colour is decided by the palette index alone; 3 serves as an index other than
        // ImgPaletteRGB.
        H.IndexPalette = C.Colour ? ImgPaletteRGB : 3;
        EXPECT_EQ(ImgDataTypeName(H, F), QString::fromLatin1(C.Name))
            << std::hex << C.Flags << " colour " << C.Colour;
    }
}

// ---------------------------------------------------------------------------
// Index checks

TEST_F(ImgPropTest, CheckedOperationsGiveTheirDefaultForAnInvalidIndex)
{
    // The two values lie just outside the valid range 0 to 3, one at each end.
    for (const int32_t Bad : {-1, 4}) {
        EXPECT_FALSE(ImgIndexValid(&Buff, Bad));
        EXPECT_EQ(ImgGetDataHandle(&Buff, Bad), -1);
        EXPECT_EQ(ImgGetXAxisHandle(&Buff, Bad), -1);
        EXPECT_EQ(ImgGetExtension(&Buff, Bad), nullptr);
        EXPECT_EQ(ImgGetWnd(&Buff, Bad), nullptr);
        EXPECT_FALSE(ImgHasCenterFlag(&Buff, Bad));
        EXPECT_FALSE(ImgIsFFT(&Buff, Bad));
        EXPECT_FALSE(ImgSetHighVoltage(&Buff, Bad, 200000));
        EXPECT_FALSE(ImgSetEnergy(&Buff, Bad, 1.5f));
        EXPECT_FALSE(ImgSetSpcMagn(&Buff, Bad, 2.5f));
        // This setter returns nothing, so the point is that it does not throw.
        ImgSetEncryptMode(&Buff, Bad, 1);
        // The others expect a valid index.
        EXPECT_THROW(ImgSetCenterDX(&Buff, Bad, 1), ERangeError);
        EXPECT_THROW(ImgIsLocked(&Buff, Bad), ERangeError);
    }
    // A null buffer is treated like an invalid index and gives the same defaults.
    EXPECT_FALSE(ImgIndexValid(nullptr, 0));
    EXPECT_EQ(ImgGetDataHandle(nullptr, 0), -1);

    EXPECT_TRUE(ImgIndexValid(&Buff, 3));
    EXPECT_EQ(ImgGetDataHandle(&Buff, 3), Buff.ImgArr[3].hImgZ);
    EXPECT_EQ(ImgGetXAxisHandle(&Buff, 3), Buff.ImgArr[3].hImgX);
    EXPECT_EQ(ImgGetExtension(&Buff, 3), Hdr(3).Extension.get());
}

TEST_F(ImgPropTest, SingleWindowBufferShowsEveryImageInTheFirstWindow)
{
    int W0 = 0, W2 = 0; // stand-ins: only their addresses are used
    Opr(0).ImgForm = reinterpret_cast<TImgWnd *>(&W0);
    Opr(2).ImgForm = reinterpret_cast<TImgWnd *>(&W2);

    // With the switch on, valid images report the window of image 0, even image 3, which has none
    // of its own. The index is still checked first, so -1 gives no window.
    Buff.flgSingleForm = -1;
    EXPECT_EQ(ImgGetWnd(&Buff, 2), Opr(0).ImgForm);
    EXPECT_EQ(ImgGetWnd(&Buff, 3), Opr(0).ImgForm);
    EXPECT_EQ(ImgGetWnd(&Buff, -1), nullptr);

    Buff.flgSingleForm = 0;
    EXPECT_EQ(ImgGetWnd(&Buff, 2), Opr(2).ImgForm);
    EXPECT_EQ(ImgGetWnd(&Buff, 3), nullptr);
}

// ---------------------------------------------------------------------------
// Flags, lock, calibration and comment fields

TEST_F(ImgPropTest, FieldSettersStoreTheirFieldAndPostNothing)
{
    // True is stored as -1, not 1, but the reader accepts other non-zero values too. Code that
    // compares the field itself must allow for both.
    ImgSetLocked(&Buff, 1, true);
    EXPECT_EQ(Opr(1).LockImg, -1);
    EXPECT_TRUE(ImgIsLocked(&Buff, 1));
    ImgSetLocked(&Buff, 1, false);
    EXPECT_EQ(Opr(1).LockImg, 0);
    Opr(2).LockImg = 1; // any non-zero value reads as locked
    EXPECT_TRUE(ImgIsLocked(&Buff, 2));

    EXPECT_TRUE(ImgSetScanned(&Buff, 0, true));
    EXPECT_TRUE(ImgSetScanned(&Buff, 3, true));
    EXPECT_TRUE(ImgIsScanned(&Buff, 3));
    EXPECT_EQ(ImgBuffCountScanned(&Buff), 2);
    EXPECT_EQ(ImgBuffCountScanned(nullptr), 0);

    // Only modes 1 and 2 count as enciphered, although 3 is stored as given. The test is therefore
    // not simply for a mode other than 0.
    const std::pair<int32_t, bool> Modes[] = {{0, false}, {1, true}, {2, true}, {3, false}};
    for (const auto &[Mode, Enciphered] : Modes) {
        ImgSetEncryptMode(&Buff, 1, Mode);
        EXPECT_EQ(Hdr(1).EncryptMode, Mode);
        EXPECT_EQ(ImgIsEncrypted(&Buff, 1), Enciphered) << Mode;
    }

    EXPECT_TRUE(ImgSetHighVoltage(&Buff, 2, 300000));
    EXPECT_TRUE(ImgSetEnergy(&Buff, 2, 12.5f));
    EXPECT_TRUE(ImgSetSpcMagn(&Buff, 2, 0.75f));
    ImgSetCamLenName(&Buff, 2, QStringLiteral("250 mm"));
    ImgSetLongComment(&Buff, 2, QStringLiteral("grain\nboundary"));
    ImgSetNumBits(&Buff, 2, 14);
    EXPECT_EQ(Hdr(2).EMSHightVoltage, 300000);
    EXPECT_FLOAT_EQ(Hdr(2).EMSEnergy, 12.5f);
    EXPECT_FLOAT_EQ(Hdr(2).EMSSpcMagn, 0.75f);
    EXPECT_EQ(Hdr(2).CamLenName, "250 mm");
    EXPECT_EQ(ImgGetLongComment(&Buff, 2), "grain\nboundary");
    EXPECT_EQ(ImgGetNumBits(&Buff, 2), 14);
    // Only the named field changes.
    EXPECT_EQ(Hdr(1).EMSHightVoltage, 0);
    EXPECT_TRUE(Hdr(1).LongComment.isEmpty());

    // These fields are written directly in the header, so each getter is checked apart from any
    // setter.
    Hdr(3).DataExposure = 250;
    Hdr(3).LastFileName = QStringLiteral("/d/a.tif");
    Hdr(3).DateTime = 45000.25;
    Hdr(3).OriginDX = -4;
    Hdr(3).OriginDY = 9;
    EXPECT_EQ(ImgGetExposure(&Buff, 3), 250);
    EXPECT_EQ(ImgGetLastFileName(&Buff, 3), "/d/a.tif");
    EXPECT_DOUBLE_EQ(ImgGetDateTime(&Buff, 3), 45000.25);
    EXPECT_EQ(ImgGetOriginDX(&Buff, 3), -4);
    EXPECT_EQ(ImgGetOriginDY(&Buff, 3), 9);

    EXPECT_TRUE(Delivered().empty());
}

TEST_F(ImgPropTest, ColourImagesKeepTheColourPaletteIndex)
{
    tImgBuff Rgb;
    ASSERT_TRUE(ImgBuffCreate(&Rgb, 1, 3, 3, QStringLiteral("RGBTEST"), itRGB24, false));
    // A colour image keeps values from 0 to 8, and anything outside, below as well as above,
    // becomes 8.
    const std::pair<int32_t, int32_t> Colour[] = {{0, 0}, {7, 7}, {8, 8}, {9, 8}, {-1, 8}};
    for (const auto &[Value, Stored] : Colour) {
        ImgSetPaletteIndex(&Rgb, 0, Value);
        EXPECT_EQ(ImgGetPaletteIndex(&Rgb, 0), Stored) << Value;
    }
    ImgBuffDestroy(&Rgb);
    // Monochrome arrays take any value.
    ImgSetPaletteIndex(&Buff, 0, 9);
    EXPECT_EQ(ImgGetPaletteIndex(&Buff, 0), 9);
}

TEST_F(ImgPropTest, ShiftsEmptyTheShiftTablesOfAZeroAxis)
{
    const auto Fill = [&] {
        Hdr(0).ShiftedColumns = {1, 2};
        Hdr(0).ShiftedRows = {3};
    };
    Fill();
    // The x shift belongs to the columns and the y shift to the rows. A shift of 0 in x empties
    // the column table and leaves the row table, because y is 7.
    ImgSetMountShift(&Buff, 0, 0, 7);
    EXPECT_TRUE(Hdr(0).ShiftedColumns.empty());
    EXPECT_EQ(Hdr(0).ShiftedRows.size(), 1u);
    int32_t X = -1, Y = -1;
    ImgGetMountShift(&Buff, 0, X, Y);
    EXPECT_EQ(X, 0);
    EXPECT_EQ(Y, 7);

    // The tables are filled again because the mount shift has emptied one. The drift shift follows
    // the same rule with the axes the other way round.
    Fill();
    ImgSetDriftShift(&Buff, 0, 5, 0);
    EXPECT_EQ(Hdr(0).ShiftedColumns.size(), 2u);
    EXPECT_TRUE(Hdr(0).ShiftedRows.empty());
    ImgGetDriftShift(&Buff, 0, X, Y);
    EXPECT_EQ(X, 5);
    EXPECT_EQ(Y, 0);
    EXPECT_EQ(Hdr(0).MountShiftY, 7); // the drift setter leaves the mount shift

    ImgSetWasShifted(&Buff, 0, true);
    EXPECT_EQ(Hdr(0).bWasShifted, -1);
    EXPECT_TRUE(ImgDataHdrWasShifted(Hdr(0)));
    EXPECT_FALSE(ImgDataHdrWasShifted(TDataHdrImg{}));

    // Each image has four stripes, numbered 0 to 3, and each gets a different value, so that
    // reading the wrong slot would show. Both the setter and the getter throw outside this range.
    for (int32_t I = 0; I < 4; ++I)
        ImgSetMergeStripe(&Buff, 0, I, 10 + I);
    int32_t V = 0;
    ImgGetMergeStripe(&Buff, 0, 3, V);
    EXPECT_EQ(V, 13);
    EXPECT_THROW(ImgSetMergeStripe(&Buff, 0, 4, 1), ERangeError);
    EXPECT_THROW(ImgGetMergeStripe(&Buff, 0, -1, V), ERangeError);
}

// ---------------------------------------------------------------------------
// Fourier transform, centre

TEST_F(ImgPropTest, FourierTransformAndCentredImages)
{
    EXPECT_FALSE(ImgIsFFT(&Buff, 1));
    Buff.ImgArr[1].FileHdrImg.Flags |= fhiFFT;
    EXPECT_TRUE(ImgIsFFT(&Buff, 1));
    EXPECT_FALSE(ImgIsFFT(&Buff, 2));

    // The buffer's mode answers for all its images before the index is looked at, which is why 99
    // gives true here. The flag of a single image still needs a valid index.
    Buff.bIsFFTMode = true;
    EXPECT_TRUE(ImgIsFFT(&Buff, 2));
    EXPECT_TRUE(ImgIsFFT(&Buff, 99));
    // The mode is switched off again so that the checks below depend on the name alone.
    Buff.bIsFFTMode = false;

    // The name is compared as a whole and without regard to case, so "FFT2" does not match. Like
    // the mode, a match holds even for the index -1.
    for (const char *Name : {"fft", "FFT", "Fft"}) {
        Buff.NameBuff = QString::fromLatin1(Name);
        EXPECT_TRUE(ImgBuffIsFFT(&Buff));
        EXPECT_TRUE(ImgIsFFT(&Buff, -1)) << Name;
        EXPECT_TRUE(ImgIsFFT(&Buff, 2)) << Name;
    }
    Buff.NameBuff = QStringLiteral("FFT2");
    EXPECT_FALSE(ImgBuffIsFFT(&Buff));

    Buff.ImgArr[2].FileHdrImg.Flags |= fhiFFTCentred;
    EXPECT_TRUE(ImgHasCenterFlag(&Buff, 2));
    EXPECT_FALSE(ImgHasCenterFlag(&Buff, 3));
}

TEST_F(ImgPropTest, CentreAndCentreLock)
{
    // 7 x 5: the centre is (3, 2) moved by the image's centre offset.
    ImgSetCenterDX(&Buff, 0, 2);
    ImgSetCenterDY(&Buff, 0, -1);
    int32_t X = 0, Y = 0;
    ImgGetCenter(&Buff, 0, X, Y);
    EXPECT_EQ(X, 5);
    EXPECT_EQ(Y, 1);

    // Image 1 is a centred transform, image 2 only centred and image 3 neither, which gives one
    // image for each rule of the lock.
    Buff.ImgArr[1].FileHdrImg.Flags |= fhiFFT | fhiFFTCentred;
    Buff.ImgArr[2].FileHdrImg.Flags |= fhiFFTCentred;
    ImgBuffSetCenterLocked(&Buff, true);
    EXPECT_EQ(Buff.bCenterLocked, -1);
    EXPECT_EQ(ImgGetCenterLock(&Buff, 1), -1); // a transform is always locked
    EXPECT_EQ(ImgGetCenterLock(&Buff, 2), -1); // centred: the buffer's switch
    EXPECT_EQ(ImgGetCenterLock(&Buff, 3), 0);
    ImgBuffSetCenterLocked(&Buff, false);
    EXPECT_EQ(ImgGetCenterLock(&Buff, 1), -1);
    EXPECT_EQ(ImgGetCenterLock(&Buff, 2), 0);
}

// ---------------------------------------------------------------------------
// Events

TEST_F(ImgPropTest, DataChangeToolModeAndToolResetEvents)
{
    ImgPostDataChanged(&Buff, 2, 77);
    EXPECT_EQ(Delivered(), (std::vector<TRecEvent>{{1013, BP(), 2, 77, 0}}));

    // All three values are stored, but the event carries only two of them, the type 10 and then
    // the mode 3. It goes to the window channel, while the data change above went to the buffer
    // channel.
    ImgSetToolMode(&Buff, 1, 3, 10, 2);
    int32_t Mode = 0, Type = 0, Sub = 0;
    ImgGetToolMode(&Buff, 1, Mode, Type, Sub);
    EXPECT_EQ(Mode, 3);
    EXPECT_EQ(Type, 10);
    EXPECT_EQ(Sub, 2);
    EXPECT_EQ(Delivered(), (std::vector<TRecEvent>{OnWnd({2120, BP(), 1, 10, 3})}));

    ImgResetToolsOutside(&Buff, 3);
    const std::vector<TRecEvent> Got = Delivered();
    // The number of events before the last two is left open. The check has to stop the test when
    // there are fewer than two, since size() - 2 is unsigned and would wrap round to a huge index.
    ASSERT_GE(Got.size(), 2u);
    // The last two: data changed (parameter 0), then tools fitted.
    EXPECT_EQ(Got[Got.size() - 2], (TRecEvent{1013, BP(), 3, 0, 0}));
    EXPECT_EQ(Got.back(), (TRecEvent{1007, BP(), 3, 0, 0}));
}

// ---------------------------------------------------------------------------
// Groups, labels, polygon markers, cursor square

TEST_F(ImgPropTest, GroupsAndLabelVisibility)
{
    int32_t V = -9;
    ImgSetPolygonGroup(&Buff, 0, 4);
    ImgGetPolygonGroup(&Buff, 0, V);
    EXPECT_EQ(V, 4);
    ImgSetAfineGridGroup(&Buff, 0, 6);
    ImgGetAfineGridGroup(&Buff, 0, V);
    EXPECT_EQ(V, 6);
    ImgSetPlgnMarkerPos(&Buff, 0, 9);
    ImgGetPlgnMarkerPos(&Buff, 0, V);
    EXPECT_EQ(V, 9);

    // The type -1 means all tool types, but only for the setter; the reader throws on it. Single
    // types run from 0 to 21, so 22 is the first one refused.
    EXPECT_TRUE(ImgSetLabelVisible(&Buff, 0, -1, true));
    for (int32_t T = 0; T < ToolTypeCount; ++T)
        EXPECT_EQ(Opr(0).LabelVisible[size_t(T)], -1) << T;
    EXPECT_TRUE(ImgSetLabelVisible(&Buff, 0, 21, false));
    EXPECT_FALSE(ImgIsLabelVisible(&Buff, 0, 21));
    EXPECT_TRUE(ImgIsLabelVisible(&Buff, 0, 20));
    EXPECT_THROW(ImgSetLabelVisible(&Buff, 0, 22, true), ERangeError);
    EXPECT_THROW(ImgSetLabelVisible(&Buff, 0, -2, true), ERangeError);
    EXPECT_THROW(ImgIsLabelVisible(&Buff, 0, -1), ERangeError);
}

TEST_F(ImgPropTest, PolygonMarkerParameterGoesToShownActiveOrSelectedPolygons)
{
    struct Case {
        int32_t Visible, Active, Select;
        bool Changed;
    };
    // The parameter changes only when the polygon is visible and also active or selected. The last
    // row has both other states but is hidden, so it keeps its value.
    const Case Cases[] = {{1, 1, 0, true}, {1, 0, 1, true}, {1, 0, 0, false}, {0, 1, 1, false}};
    std::vector<PToolImg> Tools;
    for (size_t i = 0; i < std::size(Cases); ++i) {
        const int32_t T = ImgToolCreate(&Buff, 0, ttPolygon, 0);
        ASSERT_GE(T, 0);
        Tools.push_back(ImgToolGet(&Buff, 0, T));
        // The mark -5 differs from the new value 8, which makes an untouched polygon easy to tell.
        Tools.back()->Params[0] = -5;
        // A polygon without points is dropped when the next tool is made.
        Tools.back()->DblCoord = {{1, 1}, {4, 1}, {2, 3}};
    }
    // Set the states after creating all of them: creation may activate.
    for (size_t i = 0; i < Tools.size(); ++i) {
        Tools[i]->Visible = Cases[i].Visible;
        Tools[i]->Active = Cases[i].Active;
        Tools[i]->Select = Cases[i].Select;
    }
    ImgSetPlgnMarkerParam(&Buff, 0, 8);
    for (size_t i = 0; i < Tools.size(); ++i)
        EXPECT_EQ(Tools[i]->Params[0], Cases[i].Changed ? 8.0 : -5.0) << i;
}

TEST_F(ImgPropTest, CursorSquareAroundTheActiveCursor)
{
    int32_t Tool = -1;
    ASSERT_TRUE(ImgToolFindActive(&Buff, 0, ttCursor, -1, Tool));
    PToolImg C = ImgToolGet(&Buff, 0, Tool);
    ASSERT_FALSE(C->DblCoord.empty());
    // The square reaches from the centre minus the radius to the centre plus the radius plus 1.
    // For x that is 10.5 - 2 = 8.5 and 10.5 + 2 + 1 = 13.5, for y 18 and 23.
    C->DblCoord[0] = TDoublePoint(10.5, 20);
    C->Params[0] = 2;
    TRect R;
    EXPECT_TRUE(ImgGetCursorRect(&Buff, 0, R));
    // Halves round to even: 8.5 -> 8, 13.5 -> 14.
    EXPECT_EQ(R, (TRect{8, 18, 14, 23}));

    // Without a cursor the call fails and also resets the rectangle to an empty one, so the caller
    // does not keep the earlier square.
    Opr(1).ToolImgArr.clear();
    EXPECT_FALSE(ImgGetCursorRect(&Buff, 1, R));
    EXPECT_EQ(R, (TRect{0, 0, -1, -1}));
}

// ---------------------------------------------------------------------------
// Overlay

TEST_F(ImgPropTest, ReplacingTheOverlayFreesTheOldOne)
{
    int Freed = 0;
    // The image takes the drawing over; the test must not delete it, and the pointer is good only
    // until another overlay replaces it.
    ImgSetOverlay(&Buff, 0, new TCountedPicture(Freed));
    EXPECT_EQ(Freed, 0);
    QPicture *Held = nullptr;
    ImgGetOverlay(&Buff, 0, Held);

    // Setting the same pointer again must not count as a replacement, or the image would free the
    // drawing it goes on using.
    ImgSetOverlay(&Buff, 0, Held); // the same drawing again: kept
    EXPECT_EQ(Freed, 0);

    QPicture *Next = PictureOfSize(10, 4);
    EXPECT_TRUE(ImgSetOverlay(&Buff, 0, Next));
    EXPECT_EQ(Freed, 1);
    ImgGetOverlay(&Buff, 0, Held);
    EXPECT_EQ(Held, Next);

    // The image frees the last one with itself.
    ImgSetOverlay(&Buff, 1, new TCountedPicture(Freed));
    // The buffer is destroyed here and not left to TearDown, because the picture's destructor
    // writes to Freed, which is gone once this body ends. TearDown then destroys the same buffer a
    // second time, so ImgBuffDestroy has to accept that. Freed goes from 1 to 2 for image 1; the
    // drawing on image 0 is a plain one and is not counted.
    ImgBuffDestroy(&Buff);
    EXPECT_EQ(Freed, 2);
}

TEST_F(ImgPropTest, OverlayVisibilityFollowsTheDrawingsSize)
{
    struct Case {
        int W, H;
        bool Shown;
    };
    // A drawing without width or without height has nothing to show, so an overlay that was
    // switched on is switched off when it is set.
    const Case Cases[] = {{10, 4, true}, {0, 4, false}, {10, 0, false}};
    for (const Case &C : Cases) {
        ImgSetOverlayVisible(&Buff, 0, true);
        ImgSetOverlay(&Buff, 0, PictureOfSize(C.W, C.H));
        EXPECT_EQ(ImgIsOverlayVisible(&Buff, 0), C.Shown) << C.W << "x" << C.H;

        // A hidden overlay stays hidden whatever the drawing.
        ImgHideOverlay(&Buff, 1);
        ImgSetOverlay(&Buff, 1, PictureOfSize(C.W, C.H));
        EXPECT_FALSE(ImgIsOverlayVisible(&Buff, 1));
        // Unlike setting a drawing, this call works the visibility out afresh from the size, and
        // so it can bring a hidden overlay back.
        ImgUpdateOverlayVis(&Buff, 1);
        EXPECT_EQ(ImgIsOverlayVisible(&Buff, 1), C.Shown);
    }

    // Nil gives the image a new empty drawing.
    ImgSetOverlayVisible(&Buff, 2, true);
    ImgSetOverlay(&Buff, 2, nullptr);
    QPicture *P = nullptr;
    ImgGetOverlay(&Buff, 2, P);
    ASSERT_NE(P, nullptr);
    // QPicture's size() is the number of bytes of recorded drawing, so 0 means that the new
    // picture is empty. It has no extent either, and the overlay goes out of sight.
    EXPECT_EQ(P->size(), 0u);
    EXPECT_FALSE(ImgIsOverlayVisible(&Buff, 2));

    ImgSetOverlayGridVisible(&Buff, 2, true);
    EXPECT_TRUE(Opr(2).OverlayGridVis);
    ImgSetOverlayType(&Buff, 2, 3);
    EXPECT_EQ(ImgGetOverlayType(&Buff, 2), 3);
}

// ---------------------------------------------------------------------------
// Data

TEST_F(ImgPropTest, AnAllZeroImageHoldsData)
{
    const int32_t H = Buff.ImgArr[0].hImgZ;
    // Writing needs an open write session, and it has to be closed again: ArrClear further down
    // removes the data only when no session is open.
    ASSERT_TRUE(ArrOpenSession(H, ArrSessionWrite));
    ASSERT_TRUE(ArrFillDouble(H, 0.0));
    ArrCloseSession(H, ArrSessionWrite);
    // Statistics that describe the all-zero data.
    Hdr(0).bIsStatDefined = -1;
    Hdr(0).MinZ = Hdr(0).MaxZ = 0;
    Hdr(0).SumZ = 0;
    // Zero minimum, maximum and sum do not make an image empty; what counts is whether the array
    // holds data.
    EXPECT_FALSE(ImgIsEmpty(&Buff, 0));

    ArrClear(H); // no session open: the data go
    EXPECT_TRUE(ImgIsEmpty(&Buff, 0));
}

TEST_F(ImgPropTest, PixelReadsAreZeroOutsideAndLeaveNoSessionOpen)
{
    const int32_t H = Buff.ImgArr[1].hImgZ;
    ASSERT_TRUE(ArrOpenSession(H, ArrSessionWrite));
    // The pixel (6, 4) is the last one of a 7 x 5 image, so both corners of the valid range are
    // written.
    ArrPutSingleXY(H, 6, 4, 2.5f);
    ArrPutSingleXY(H, 0, 0, -1.0f);
    ArrCloseSession(H, ArrSessionWrite);

    // The pixel (1, 1) is inside but was not written and reads 0. The positions with x = 7, y = 5
    // and x = -1 lie just outside and must read 0 too, without an error.
    const struct {
        int32_t X, Y;
        float V;
    } Cases[] = {{6, 4, 2.5f}, {0, 0, -1.0f}, {1, 1, 0.0f}, {7, 0, 0.0f}, {0, 5, 0.0f}, {-1, 2, 0.0f}};
    for (const auto &C : Cases)
        EXPECT_FLOAT_EQ(ImgGetPixelValue(&Buff, 1, C.X, C.Y), C.V) << C.X << "," << C.Y;
    // Reading a pixel opens a session on the array; the count is back at 0 only if each read
    // closed its own, the reads outside the image included.
    EXPECT_EQ(ArrHeaderOf(H)->NumReadSessions.load(), 0);

    tImgBuff Rgb;
    ASSERT_TRUE(ImgBuffCreate(&Rgb, 1, 3, 2, QStringLiteral("RGBTEST"), itRGB24, false));
    const int32_t HR = Rgb.ImgArr[0].hImgZ;
    ASSERT_TRUE(ArrOpenSession(HR, ArrSessionWrite));
    // The first member of TRGB24 is blue, so the raw triple 10, 20, 30 reads back as red 30, green
    // 20 and blue 10.
    ArrPutRGB24RawXY(HR, 2, 1, TRGB24{10, 20, 30});
    ArrCloseSession(HR, ArrSessionWrite);
    const TRGBF32 P = ImgGetPixelRGB(&Rgb, 0, 2, 1);
    EXPECT_FLOAT_EQ(P.r, 30);
    EXPECT_FLOAT_EQ(P.g, 20);
    EXPECT_FLOAT_EQ(P.b, 10);
    const TRGBF32 Out = ImgGetPixelRGB(&Rgb, 0, 3, 1);
    EXPECT_FLOAT_EQ(Out.r + Out.g + Out.b, 0);
    EXPECT_EQ(ArrHeaderOf(HR)->NumReadSessions.load(), 0);
    ImgBuffDestroy(&Rgb);
}

// Signed images come from other programs' files: their pixels read with
// their sign, not as 0.
TEST_F(ImgPropTest, SignedPixelsReadWithTheirValue)
{
    for (const int32_t Type : {itInt16, itInt64}) {
        SCOPED_TRACE(Type);
        tImgBuff S;
        ASSERT_TRUE(ImgBuffCreate(&S, 1, 3, 2, QStringLiteral("SIGNED"), Type, false));
        const int32_t H = S.ImgArr[0].hImgZ;
        ASSERT_TRUE(ArrOpenSession(H, ArrSessionWrite));
        const int16_t V16 = -1234;
        const int64_t V64 = -1234;
        // The array takes the raw address of an element, so the variable must have the width of
        // the image type. The cast gives the two pointer types a common one, which the conditional
        // operator needs.
        ASSERT_TRUE(ArrPutItemXY(H, 2, 1, Type == itInt16 ? static_cast<const void *>(&V16) : &V64));
        ArrCloseSession(H, ArrSessionWrite);
        EXPECT_FLOAT_EQ(ImgGetPixelValue(&S, 0, 2, 1), -1234.0f);
        ImgBuffDestroy(&S);
    }
}

} // namespace
