// Saving images: the save list, the format a name or a dialog entry asks
// for, the dialogs run offscreen, and the reasons of a failed save.
#include "files/ImgFile_L.h"

#include "app/Settings_U.h"
#include "core/Array_L.h"
#include "files/AVICompression.h"
#include "files/ImgImport_L.h"
#include "imagebuffer/Canvas_L.h"
#include "files/ImgLibGfl_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/ImgView_L.h"
#include "services/PreviewFrame_F.h"
#include "services/Resource_F.h"
#include "tools/ImgTool_L.h"

#include "FileDialogDriver.h"
#include "ForeignFixtures.h"
#include "ImgFileTest.h"
#include "MessageBoxDriver.h"
#include "MessageCatcher.h"
#include "TestUtil.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QImage>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QSlider>

#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace {

using testutil::ChooseFileType;
using testutil::OnFileDialog;
using testutil::TypeNameAndAccept;

// The descriptions of a dialog filter ("text|masks|text|masks|").
QStringList Entries(const QString &Filter)
{
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    QStringList R;
    for (int I = 0; I + 1 < Parts.size(); I += 2)
        R << Parts[I];
    return R;
}

// The 1-based position of the first entry whose masks hold Mask.
int PositionOf(const QString &Filter, const QString &Mask)
{
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    for (int I = 1; I < Parts.size(); I += 2)
        if (Parts[I].contains(Mask, Qt::CaseInsensitive))
            return I / 2 + 1;
    return -1;
}

class SaveAsTest : public testutil::TImgFileTest {
protected:
    void SetUp() override
    {
        TImgFileTest::SetUp();
        FileDlgPathToImages = Dir;
        ImgFileFilterIndexes = {1, 1, 2};
        ProgSettings.BurnScale = 0;
        ProgSettings.Save8bitsByVisRange = false;
        GflSetLoaded(true);
        for (int32_t I = 0; I < ImgBuffGetCount(Buff); ++I) {
            testutil::ImgTestFill(Buff, I, I);
            ImgUpdateDisplayRange(Buff, I, true);
        }
        Dlg = ResourceModuleNeeded()->SaveDialogVo;
        ASSERT_TRUE(Dlg);
    }
    void TearDown() override
    {
        // The dialogs move the process into the test's folder, which goes.
        QDir::setCurrent(FCurrent);
        GflSetLoaded(true);
        ImgFileFilterIndexes = {1, 1, 2};
        FileDlgPathToImages.clear();
    }
    PImgBuffer Rgb()
    {
        PImgBuffer B = FBuffs.New("RGB", 1, 7, 5, itRGB24);
        testutil::ImgTestFill(B, 0, 3);
        ImgUpdateDisplayRange(B, 0, true);
        return B;
    }
    // The item type and pixels an own file holds (TIFF page 0 or RAWVO).
    int32_t ReadBack(const QString &File, QByteArray *Pixels = nullptr)
    {
        PImgBuffer R = FBuffs.New("READ", 1, 2, 2, itByte);
        const bool Ok = File.endsWith(".rawvo", Qt::CaseInsensitive) ? ImgFileReadRaw(R, 0, File, 0)
                                                                      : ImgFileReadTiff(R, 0, File, 0);
        if (!Ok)
            return -1;
        if (Pixels)
            *Pixels = testutil::ImgTestPixels(R, 0);
        return ArrGetItemType(R->ImgArr[0].hImgZ);
    }
    // "format WxH class" as ImageMagick reads the file: PseudoClass for a
    // palette, DirectClass for true colour.
    static QString Identify(const QString &File)
    {
        const QString Out = QString::fromLatin1(foreign::Run("identify", {"-format", "%m %wx%h %r", File}).Out);
        return Out.section(QLatin1Char(' '), 0, 2);
    }
    TSaveDialogVo *Dlg = nullptr;
    QString FCurrent = QDir::currentPath();
};

// Every writer of foreign and raw files writes beside the file it replaces:
// one that fails (here: the disk full after 2 KiB) leaves the old file whole
// and nothing else behind; one that succeeds replaces it with its rights.
TEST_F(SaveAsTest, AFailedWriteLeavesTheFileItWasToReplace)
{
    // Noise: no format packs it below the limit.
    ASSERT_TRUE(ImgSetSize(Buff, 0, 200, 160, itWord));
    {
        const int32_t h = Buff->ImgArr[0].hImgZ;
        ASSERT_TRUE(ArrOpenSession(h, ArrSessionWrite));
        auto *P = static_cast<uint8_t *>(ArrGetData(h));
        uint32_t X = 12345;
        for (int64_t k = 0; k < ArrGetDataSize(h); ++k)
            P[k] = uint8_t((X = X * 1103515245u + 12345u) >> 24);
        ArrCloseSession(h, ArrSessionWrite);
    }
    ImgSetStatDefined(Buff, 0, false);
    ImgUpdateDisplayRange(Buff, 0, true);
    TBitmap Frame;
    Frame.SetPixelFormat(pf24bit);
    Frame.SetSize(200, 160);
    for (int32_t Y = 0; Y < 160; ++Y)
        for (int32_t X = 0; X < 600; ++X)
            Frame.ScanLine(Y)[X] = uint8_t((X * 7919 + Y * 104729) >> 3);

    auto Export = [this](const char *Ext, bool Library, bool As8) {
        return [=, this](const QString &Name) {
            GflSetLoaded(Library);
            QString N = Name;
            return ImgExportFile(N, Buff, 0, Ext, As8, 100, false);
        };
    };
    const struct {
        const char *Name;
        std::function<bool(const QString &)> Write;
    } Cases[] = {
        {"std.bmp", Export("bmp", false, false)},
        {"std.jpg", Export("jpg", false, false)},
        {"lib.png", Export("png", true, false)},
        {"lib.tif", Export("tif", true, false)},
        {"lib.gif", Export("gif", true, false)},
        {"pal.bmp", Export("bmp", true, true)},
        {"values.spe", Export("spe", true, false)},
        {"raw.rawvo",
         [this](const QString &Name) {
             tSaveImgInfo Info;
             Info.FileNameImg = Name;
             return ImgFileWriteRaw(Buff, 0, Info);
         }},
        {"movie.avi",
         [&Frame](const QString &Name) {
             TAVIFileOptions O;
             AviOptionsInit(O, 200, 160);
             O.Compress = false;
             TAVICompressor C;
             if (C.Open(Name, O) != 0)
                 return false;
             const bool Frames = C.WriteFrame(Frame) == 0;
             return C.Close() == 0 && Frames;
         }},
    };
    const QByteArray Old(3000, 'k');
    const QFile::Permissions Rights = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString Name = Dir + C.Name;
        foreign::WriteBytes(Name, Old);
        ASSERT_TRUE(QFile::setPermissions(Name, Rights));
        const auto Ok = testutil::ImgTestWithin(2048, [&] { return C.Write(Name); });
        if (!Ok)
            GTEST_SKIP() << "no file-size limit";
        EXPECT_FALSE(*Ok);
        EXPECT_EQ(testutil::ReadFileBytes(Name), Old);
        EXPECT_EQ(QDir(Dir).entryList(QDir::Files | QDir::Hidden), QStringList{C.Name});

        EXPECT_TRUE(C.Write(Name));
        const QByteArray New = testutil::ReadFileBytes(Name);
        EXPECT_GT(New.size(), 2048);
        EXPECT_NE(New.left(3000), Old);
        EXPECT_EQ(QFile::permissions(Name) & 0x7077, Rights) << "the rights of the file replaced"; // not the user bits
        EXPECT_EQ(QDir(Dir).entryList(QDir::Files | QDir::Hidden), QStringList{C.Name});
        QFile::remove(Name);
    }
}

TEST_F(SaveAsTest, TheSaveListFollowsTheImage)
{
    struct {
        const char *Name;
        int32_t Type;
        bool Encrypted, Library;
        int32_t Last;
        QStringList Own; // the entries after the four monochrome TIFF ones
        const char *Next; // the entry after the own ones
    } Cases[] = {
        {"Word", itWord, false, true, 5, {"Raw Image format       (*.rawvo)"}, "BMP RGB8 pallete (*.bmp)"},
        {"Word, no library", itWord, false, false, 5, {"Raw Image format       (*.rawvo)"}, "Windows bitmap (*.bmp)"},
        {"RGB24", itRGB24, false, true, 7,
         {"Raw Image format       (*.rawvo)", "TIFF RGB24 (*.tif)", "TIFF RGB48 (*.tif)"}, "BMP RGB8 pallete (*.bmp)"},
        {"RGB24 enciphered", itRGB24, true, true, 6, {"TIFF RGB24 (*.tif)", "TIFF RGB48 (*.tif)"}, nullptr},
        {"Float enciphered", itFloat32, true, true, 4, {}, nullptr},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        GflSetLoaded(C.Library);
        int32_t Last = 0;
        const QStringList E = Entries(ImgFileSaveList(C.Type, C.Encrypted, Last));
        EXPECT_EQ(Last, C.Last);
        ASSERT_GE(E.size(), Last);
        EXPECT_EQ(E[0], "TIFF Monochrome( 8-bits) (*.tif)");
        EXPECT_EQ(E[3], "TIFF Monochrome(64-bits) (*.tif)");
        EXPECT_EQ(E.mid(4, Last - 4), C.Own);
        if (C.Next) {
            ASSERT_GT(E.size(), Last + 1);
            EXPECT_EQ(E[Last], C.Next);
            // The foreign formats follow, their BMP writer first.
            EXPECT_TRUE(E[Last + (C.Library ? 1 : 0)].contains("(*.bmp)")) << E[Last + 1].toStdString();
        } else {
            EXPECT_EQ(E.size(), Last);
        }
    }
    // Positions as codes: without Raw the RGB entries are still codes 6 and 7.
    EXPECT_EQ(ImgFileSaveCode(5, 6, true), 6);
    EXPECT_EQ(ImgFileSaveCode(6, 6, true), 7);
    EXPECT_EQ(ImgFileSaveCode(5, 7, false), 5);
    EXPECT_EQ(ImgFileSaveCode(9, 7, false), 9);
}

TEST_F(SaveAsTest, TheNameOrTheSettingsChooseTheFormat)
{
    ImgFileFilterIndexes[0] = 4;
    const struct {
        const char *Name;
        int32_t Type;
        bool Encrypted;
        int32_t Want;
    } Names[] = {
        {"/d/a.tif", itFloat32, false, 3}, {"/d/a.TIFF", itWord, false, 2}, {"/d/a.Tif", itRGB48, false, 7},
        {"/d/a.tif", itRGB24, false, 6},   {"/d/a.tif", itRGBF32, false, -1}, {"/d/a.RawVo", itByte, false, 5},
        {"/d/a.png", itWord, false, -1},   {"/d/a.png", itWord, true, 3},     {"/d.x/a", itWord, false, 4},
    };
    for (const auto &C : Names) {
        SCOPED_TRACE(C.Name);
        EXPECT_EQ(ImgFileFilterOfName(C.Name, C.Type, C.Encrypted), C.Want);
    }
    const struct {
        int32_t Default, LastSave, Last, Want;
    } Starts[] = {
        {8, 1, 5, 8},  // JPEG stands after the 8-bit and the library's BMP
        {6, 3, 5, 3},  // no RGB entries: the last position
        {6, 1, 5, -1}, // neither: the dialog keeps its own
        {2, 4, 5, 2},  {0, 4, 7, 4}, {7, 1, 7, 7},
    };
    for (const auto &C : Starts) {
        SCOPED_TRACE(C.Default);
        ImgFileFilterIndexes[2] = C.Default;
        ImgFileFilterIndexes[0] = C.LastSave;
        EXPECT_EQ(ImgFileDefaultSaveFilter(C.Last), C.Want);
    }
}

// Without a dialog the extension decides; the file has exactly the name
// asked for, the image is no longer an unsaved acquisition and the burn
// choices are gone.
TEST_F(SaveAsTest, SavedWithoutDialogByTheExtension)
{
    PImgBuffer F = FBuffs.New("FLT", 1, 7, 5, itFloat32);
    testutil::ImgTestFill(F, 0, 9);
    const struct {
        PImgBuffer B;
        const char *Name;
        int32_t Type; // -1: a foreign file
    } Cases[] = {{F, "float.tif", itFloat32}, {Buff, "word.rawvo", itWord}, {Buff, "word.TiFf", itWord},
                 {Buff, "word.png", -1}};
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Name);
        const QString File = Dir + C.Name;
        ImgSetScanned(C.B, 0, true);
        C.B->ImgArr[0].OprHdrImg.DiskFileName.clear();
        ImgBuffSetBurnTools(C.B, true);
        ImgBuffSetBurnMicInfo(C.B, true);
        const int32_t hData = C.B->ImgArr[0].hImgZ;
        ArrSetCanBeSwapped(hData, true);
        tSaveImgInfo Info;
        ImgFileInitSaveInfo(Info);
        Info.FileNameImg = File;
        ASSERT_TRUE(ImgFileSaveAs(C.B, 0, Info, false));
        EXPECT_EQ(Info.FileNameImg, File);
        EXPECT_EQ(QDir(Dir).entryList({QString(C.Name).section('.', 0, 0) + ".*"}, QDir::Files, QDir::Name)
                      .filter(QString(C.Name).section('.', 1), Qt::CaseInsensitive),
                  QStringList{C.Name});
        if (C.Type >= 0) {
            QByteArray Pixels;
            EXPECT_EQ(ReadBack(File, &Pixels), C.Type);
            EXPECT_EQ(Pixels, testutil::ImgTestPixels(C.B, 0));
        } else {
            EXPECT_EQ(Identify(File), "PNG 7x5 DirectClass");
            TFileHdrImg FH;
            TDataHdrImg DH;
            EXPECT_TRUE(ImgFileReadInfoBlock(File, FH, DH)); // the own data rides along
        }
        EXPECT_FALSE(ImgIsScanned(C.B, 0));
        bool Swappable = true;
        EXPECT_TRUE(ArrGetCanBeSwapped(hData, Swappable));
        EXPECT_FALSE(Swappable); // a saved image's pixels stay in memory
        EXPECT_EQ(C.B->ImgArr[0].OprHdrImg.DiskFileName, File);
        EXPECT_FALSE(ImgBuffGetBurnTools(C.B));
        EXPECT_FALSE(ImgBuffGetBurnMicInfo(C.B));
    }
}

TEST_F(SaveAsTest, AFailedSaveSaysWhy)
{
    testutil::TMessageCatcher Catcher;
    tSaveImgInfo Info;
    ImgFileInitSaveInfo(Info);
    ImgBuffSetBurnTools(Buff, true);
    Info.FileNameImg = Dir + "no/such/a.tif";
    ImgSetScanned(Buff, 0, true);
    EXPECT_FALSE(ImgFileSaveAs(Buff, 0, Info, false));
    ASSERT_EQ(Catcher.Messages.size(), 1);
    EXPECT_EQ(Catcher.Messages[0], "Can not save file|" + Dir + "no/such/a.tif|Folder is NOT exists");
    EXPECT_TRUE(ImgIsScanned(Buff, 0));
    EXPECT_FALSE(ImgBuffGetBurnTools(Buff));
    // A file where a folder should be: no such folder either.
    testutil::WriteFileBytes(Dir + "plain", "x");
    EXPECT_EQ(ImgFileSaveFailReason(Dir + "plain/a.tif"), "Folder is NOT exists");

    // A folder the user may not add files to is write protected, not a
    // matter of rights to take up with the administrator.
    testutil::RunUnprivileged([&] {
        const QString Locked = testutil::MakeTempFolder("locked") + "/";
        testutil::WriteFileBytes(Locked + "ro.tif", "x");
        QFile::setPermissions(Locked + "ro.tif", QFile::ReadOwner);
        QFile::setPermissions(Locked, QFile::ReadOwner | QFile::ExeOwner);
        Catcher.Messages.clear();
        for (const QString Name : {"new.tif", "ro.tif"}) {
            Info.FileNameImg = Locked + Name;
            Info.iFilter = -1;
            EXPECT_FALSE(ImgFileSaveAs(Buff, 0, Info, false));
        }
        QFile::setPermissions(Locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(Catcher.Messages,
                  (QStringList{"Can not save file|" + Locked + "new.tif|Folder is WRITE PROTECTED",
                               "Can not save file|" + Locked + "ro.tif|It marked as READONLY"}));
        EXPECT_EQ(testutil::ReadFileBytes(Locked + "ro.tif"), "x");
    });
}

// A writable file in a folder that takes no new files cannot be replaced
// (the new file is made beside it first); the message says why.
TEST_F(SaveAsTest, AWritableFileInAProtectedFolderSaysWhy)
{
    testutil::RunUnprivileged([&] {
        const QString Locked = testutil::MakeTempFolder("locked") + "/";
        testutil::WriteFileBytes(Locked + "rw.tif", "x");
        ASSERT_TRUE(QFile::setPermissions(Locked + "rw.tif", QFile::ReadOwner | QFile::WriteOwner));
        ASSERT_TRUE(QFile::setPermissions(Locked, QFile::ReadOwner | QFile::ExeOwner));
        tSaveImgInfo Info;
        Info.FileNameImg = Locked + "rw.tif";
        EXPECT_FALSE(ImgFileSaveTiff(Buff, 0, itWord, Info));
        EXPECT_EQ(testutil::ReadFileBytes(Info.FileNameImg), "x");
        EXPECT_EQ(ImgFileSaveFailReason(Info.FileNameImg), "Folder is WRITE PROTECTED");
        QFile::setPermissions(Locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
}

// The image's information goes into the new file before it takes the old
// one's place: when it cannot be added, the save fails and the old file stays.
TEST_F(SaveAsTest, InformationThatCannotBeAddedFailsTheSave)
{
    testutil::TMessageCatcher Catcher;
    const bool Library = GflIsLoaded();
    GflSetLoaded(true);
    for (const QString Name : {"info.jpg", "info.rawvo"}) {
        SCOPED_TRACE(Name.toStdString());
        const QString File = Dir + Name;
        auto Save = [&] {
            tSaveImgInfo Info;
            ImgFileInitSaveInfo(Info);
            Info.FileNameImg = File;
            Info.iFilter = -1;
            return ImgFileSaveWrite(Buff, 0, Info);
        };
        ASSERT_TRUE(Save());
        int64_t Start = -1;
        {
            QFile F(File);
            ASSERT_TRUE(F.open(QIODevice::ReadOnly));
            Start = ImgInfoBlockStart(F);
        }
        ASSERT_GT(Start, 0);
        const int64_t Whole = QFileInfo(File).size();
        const QByteArray Old = testutil::ReadFileBytes(File);
        Catcher.Messages.clear();
        const auto Ok = testutil::ImgTestWithin((Start + Whole) / 2, Save);
        if (!Ok)
            GTEST_SKIP() << "no file-size limit";
        EXPECT_FALSE(*Ok);
        EXPECT_EQ(Catcher.Messages.size(), 1);
        EXPECT_EQ(testutil::ReadFileBytes(File), Old);
        EXPECT_FALSE(QFile::exists(Dir + "." + Name + ".part"));
    }
    GflSetLoaded(Library);
}

// Without the library, a name the save list does not know is exported as
// what it names, not as a palette bitmap under another name.
TEST_F(SaveAsTest, AnUnlistedNameWithoutTheLibraryKeepsItsFormat)
{
    const bool Library = GflIsLoaded();
    GflSetLoaded(false);
    tSaveImgInfo Info;
    ImgFileInitSaveInfo(Info);
    Info.FileNameImg = Dir + "plain.jpg";
    Info.iFilter = -1;
    EXPECT_TRUE(ImgFileSaveWrite(Buff, 0, Info));
    GflSetLoaded(Library);
    EXPECT_TRUE(testutil::ReadFileBytes(Dir + "plain.jpg").startsWith("\xFF\xD8"));
    EXPECT_EQ(QDir(Dir).entryList(QDir::Files | QDir::Hidden), QStringList{"plain.jpg"});
}

// Every entry of the save list, chosen in the dialog, writes what it names.
TEST_F(SaveAsTest, EveryEntryOfTheDialogWritesItsFormat)
{
    PImgBuffer B = Rgb();
    int32_t Last = 0;
    const QString List = ImgFileSaveList(itRGB24, false, Last);
    ASSERT_EQ(Last, 7);
    const struct {
        int Position;
        const char *Typed;
        int32_t Type;        // own files: the item type read back
        const char *Foreign; // else: what ImageMagick reads
    } Cases[] = {
        {1, "e1.tif", itByte, nullptr},
        {2, "e2.tif", itWord, nullptr},
        {3, "e3.tif", itFloat32, nullptr},
        {4, "e4.tif", itFloat64, nullptr},
        {5, "e5.rawvo", itRGB24, nullptr},
        {6, "e6.tif", itRGB24, nullptr},
        {7, "e7.tif", itRGB48, nullptr},
        {8, "e8.bmp", -1, "BMP3 7x5 PseudoClass"},
        {9, "e9.bmp", -1, "BMP3 7x5 DirectClass"},
        {PositionOf(List, "*.jpg"), "e10.jpg", -1, "JPEG 7x5 DirectClass"},
        {PositionOf(List, "*.gif"), "e11.gif", -1, "GIF 7x5 PseudoClass"},
        {PositionOf(List, "*.png"), "e12.png", -1, "PNG 7x5 DirectClass"},
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(C.Typed);
        ASSERT_GT(C.Position, 0);
        QString Title;
        bool ScaleBox = false, ToolsBox = false, QualityRow = false;
        OnFileDialog(Dlg, [&](QFileDialog &W) {
            Title = W.windowTitle();
            ChooseFileType(W, C.Position);
            ScaleBox = Dlg->FFrame->chbxBurnScale->isEnabled();
            ToolsBox = Dlg->FFrame->chbxBurnTool->isEnabled();
            QualityRow = Dlg->FFrame->pnlSaveJpegOptions->isVisible();
            Dlg->FFrame->tbQuality->setValue(40);
            TypeNameAndAccept(W, C.Typed);
        });
        tSaveImgInfo Info;
        ImgFileInitSaveInfo(Info);
        ASSERT_TRUE(ImgFileSaveAs(B, 0, Info, true));
        const QString File = Dir + C.Typed;
        EXPECT_EQ(Title, "Save: image 1");
        // The pane offers what the entry can carry.
        const QString Typed = C.Typed;
        EXPECT_EQ(ScaleBox, !Typed.endsWith(".rawvo"));
        EXPECT_EQ(ToolsBox, !(C.Position >= 2 && C.Position <= 5) && C.Position != 7);
        EXPECT_EQ(QualityRow, Typed.endsWith(".jpg"));
        EXPECT_EQ(Info.FileNameImg, File);
        EXPECT_EQ(Info.iFilter, C.Position);
        EXPECT_EQ(ImgFileFilterIndexes[0], C.Position);
        if (C.Type >= 0) {
            QByteArray Pixels;
            EXPECT_EQ(ReadBack(File, &Pixels), C.Type);
            if (C.Type == itRGB24) {
                EXPECT_EQ(Pixels, testutil::ImgTestPixels(B, 0));
            }
        } else {
            EXPECT_EQ(Identify(File), C.Foreign);
        }
        if (QString(C.Typed).endsWith(".jpg")) {
            EXPECT_EQ(foreign::Run("identify", {"-format", "%Q", File}).Out, "40");
        }
        // The hooks and the title are the next flow's.
        EXPECT_FALSE(Dlg->OnFileSelect);
        EXPECT_EQ(Dlg->Title(), "Save");
    }
    // Enciphered: no Raw entry, and the entry at its place writes RGB24.
    ImgSetEncryptMode(B, 0, 1);
    OnFileDialog(Dlg, [](QFileDialog &W) {
        ChooseFileType(W, 5);
        TypeNameAndAccept(W, "enc.tif");
    });
    tSaveImgInfo Info;
    ImgFileInitSaveInfo(Info);
    ASSERT_TRUE(ImgFileSaveAs(B, 0, Info, true));
    EXPECT_EQ(Info.iFilter, 6);
    ImgSetEncryptMode(B, 0, 0);
    EXPECT_EQ(ReadBack(Dir + "enc.tif"), itRGB24);
}

TEST_F(SaveAsTest, TheDialogStartsFromTheSettingsAndACancelSavesNothing)
{
    ImgFileFilterIndexes[2] = 8; // JPEG
    ImgBuffSetBurnTools(Buff, true);
    int Position = 0;
    QString Name;
    OnFileDialog(Dlg, [&](QFileDialog &W) {
        Position = Dlg->FilterIndex();
        Name = QFileInfo(Dlg->FileName()).fileName();
        W.reject();
    });
    tSaveImgInfo Info;
    ImgFileInitSaveInfo(Info);
    EXPECT_FALSE(ImgFileSaveAs(Buff, 2, Info, false));
    EXPECT_EQ(Position, 8);
    EXPECT_EQ(Name, ImgGetName(Buff, 2));
    EXPECT_TRUE(QDir(Dir).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(Info.FileNameImg.isEmpty());
    EXPECT_FALSE(Dlg->OnFileSelect);
    EXPECT_EQ(ImgFileFilterIndexes[0], 1);

    // The 16-bit entry cannot carry burnt tools: the box starts disabled,
    // also when the open dialog ran last.
    ImgFileFilterIndexes[2] = 2;
    FileDlgCurrent = 0;
    bool ToolsEnabled = true, ToolsTicked = true;
    OnFileDialog(Dlg, [&](QFileDialog &W) {
        ToolsEnabled = Dlg->FFrame->chbxBurnTool->isEnabled();
        ToolsTicked = Dlg->FFrame->chbxBurnTool->isChecked();
        W.reject();
    });
    EXPECT_FALSE(ImgFileSaveAs(Buff, 2, Info, true));
    EXPECT_FALSE(ToolsEnabled);
    EXPECT_FALSE(ToolsTicked);

    // The burn-scale box: the buffer's choice, always, or never.
    const struct {
        int32_t Setting;
        bool Buffer, Ticked;
    } Scale[] = {{0, true, true}, {0, false, false}, {1, false, true}, {2, true, false}};
    for (const auto &C : Scale) {
        SCOPED_TRACE(C.Setting);
        ProgSettings.BurnScale = C.Setting;
        ImgBuffSetBurnScale(Buff, C.Buffer);
        bool Ticked = !C.Ticked;
        OnFileDialog(Dlg, [&](QFileDialog &W) {
            Ticked = Dlg->FFrame->chbxBurnScale->isChecked();
            W.reject();
        });
        EXPECT_FALSE(ImgFileSaveAs(Buff, 2, Info, true));
        EXPECT_EQ(Ticked, C.Ticked);
    }
}

TEST_F(SaveAsTest, SavingSelectedImagesNeedsTwo)
{
    testutil::TMessageCatcher Catcher;
    ImgSetSelected(Buff, 0, true);
    EXPECT_FALSE(ImgFileSaveSelected(Buff));
    EXPECT_EQ(Catcher.Messages, QStringList{"Select more than one images!"});
}

TEST_F(SaveAsTest, SelectedImagesAskOnceAndNeverOverwriteUnasked)
{
    Buff->ContrastMode = 1;
    Buff->flgSingleForm = 1; // one window: each image shows while it is saved
    for (const int32_t I : {1, 3, 4, 6})
        ImgSetSelected(Buff, I, true);
    ImgSetNameText(Buff, 3, "same");
    ImgSetNameText(Buff, 4, "same");
    ImgSetNameText(Buff, 6, "kept");
    testutil::WriteFileBytes(Dir + "kept.tif", "old");
    int Dialogs = 0;
    OnFileDialog(Dlg, [&](QFileDialog &W) {
        ++Dialogs;
        ChooseFileType(W, 2);
        TypeNameAndAccept(W, "first.tif");
    });
    QString Question;
    testutil::OnMessageBox([&](TMessagesForm &F) {
        Question = F.lblMsg->text();
        F.btnMsg2->click(); // don't save this one
    });
    EXPECT_FALSE(ImgFileSaveSelected(Buff)); // one image was left unsaved
    EXPECT_EQ(Dialogs, 1);
    EXPECT_EQ(ImgBuffGetActive(Buff), 6);
    EXPECT_TRUE(Question.contains(Dir + "kept.tif")) << Question.toStdString();
    EXPECT_EQ(testutil::ReadFileBytes(Dir + "kept.tif"), "old");
    const struct {
        int32_t Index;
        const char *File;
    } Saved[] = {{1, "first.tif"}, {3, "same.tif"}, {4, "same (2).tif"}};
    for (const auto &S : Saved) {
        SCOPED_TRACE(S.File);
        QByteArray Pixels;
        EXPECT_EQ(ReadBack(Dir + S.File, &Pixels), itWord);
        EXPECT_EQ(Pixels, testutil::ImgTestPixels(Buff, S.Index));
    }
    EXPECT_EQ(QDir(Dir).entryList(QDir::Files).size(), 4);

    // Contrast mode NONE asks first; No writes nothing.
    Buff->ContrastMode = 0;
    QDir(Dir).removeRecursively();
    QDir().mkpath(Dir);
    testutil::OnMessageBox([](TMessagesForm &F) { F.btnMsg2->click(); });
    EXPECT_FALSE(ImgFileSaveSelected(Buff));
    EXPECT_TRUE(QDir(Dir).entryList(QDir::Files).isEmpty());
}

TEST_F(SaveAsTest, ExportThroughItsOwnDialog)
{
    tSaveImgInfo Info;
    ImgFileInitSaveInfo(Info);
    Info.bIsExport = true;
    QString Title, Shown;
    OnFileDialog(Dlg, [&](QFileDialog &W) {
        Title = W.windowTitle();
        Shown = W.selectedNameFilter();
        // Nothing chosen: the name gets the extension of the entry shown first.
        TypeNameAndAccept(W, "ex");
    });
    ASSERT_TRUE(ImgFileSave(Buff, 1, Info, false));
    EXPECT_EQ(Title, "Export: image 2");
    EXPECT_TRUE(Shown.startsWith("Portable Network Graphics")) << Shown.toStdString();
    EXPECT_EQ(Identify(Dir + "ex.png"), "PNG 7x5 DirectClass");
    EXPECT_TRUE(Info.FileNameImg.isEmpty()); // an export leaves the options alone

    testutil::TMessageCatcher Catcher;
    Info.FileNameImg = Dir + "no/such/ex.png";
    EXPECT_FALSE(ImgFileSave(Buff, 1, Info, false));
    EXPECT_EQ(Catcher.Messages, QStringList{"Can not save to file|" + Dir + "no/such/ex.png"});
    // Enciphered images are never exported, and nothing is said.
    Catcher.Messages.clear();
    ImgSetEncryptMode(Buff, 1, 2);
    Info.FileNameImg = Dir + "enc.png";
    EXPECT_FALSE(ImgFileSave(Buff, 1, Info, false));
    EXPECT_TRUE(Catcher.Messages.isEmpty());
    EXPECT_FALSE(QFile::exists(Dir + "enc.png"));
}

TEST_F(SaveAsTest, TheGalleryAsksFolderAndFormatWithoutAnOverwriteQuestion)
{
    int32_t Filter = 0, Quality = 0, Last = 0;
    QString Folder = "x", Ext;
    OnFileDialog(Dlg, [](QFileDialog &W) { W.reject(); });
    EXPECT_FALSE(ImgFileAskSaveFormat(Filter, Quality, Last, Folder, Ext));
    EXPECT_EQ(Filter, 2);
    EXPECT_EQ(Last, 6);
    EXPECT_EQ(Ext, "TIF");
    EXPECT_TRUE(Folder.isEmpty());
    EXPECT_TRUE(Dlg->Options() & ofOverwritePrompt);

    testutil::WriteFileBytes(Dir + "g.jpg", "x");
    bool Asked = false;
    const QPointer<QTimer> Watch = testutil::OnMessageBox(
        [&](TMessagesForm &F) {
            Asked = true;
            F.btnMsg2->click();
        },
        true);
    int Start = 0;
    OnFileDialog(Dlg, [&](QFileDialog &W) {
        Start = Dlg->FilterIndex();
        ChooseFileType(W, 4);
        Dlg->FFrame->tbQuality->setValue(70);
        TypeNameAndAccept(W, "g.jpg");
    });
    EXPECT_TRUE(ImgFileAskSaveFormat(Filter, Quality, Last, Folder, Ext));
    delete Watch.data();
    EXPECT_FALSE(Asked);
    EXPECT_EQ(Start, 2);
    EXPECT_EQ(Filter, 4);
    EXPECT_EQ(ImgFileFilterIndexes[0], 4);
    EXPECT_EQ(Ext, "JPG");
    EXPECT_EQ(Folder, Dir);
    EXPECT_EQ(Quality, 70);
    EXPECT_TRUE(Dlg->Options() & ofOverwritePrompt);
}

TEST_F(SaveAsTest, TheSeriesDialogCarriesTheBuffersBurnChoices)
{
    const TImgFileSeriesDialog Saved = ImgFileSeriesDialogHook;
    ImgFileSeriesDialogHook = ImgFileSeriesDialog;
    ImgSetSelected(Buff, 2, true);
    ImgSetSelected(Buff, 5, true);
    ImgBuffSetBurnScale(Buff, false);
    OnFileDialog(Dlg, [&](QFileDialog &W) {
        Dlg->FFrame->chbxBurnScale->click();
        TypeNameAndAccept(W, "series.tif");
    });
    EXPECT_TRUE(ImgFileSaveSeries(Buff, QString(), true));
    EXPECT_EQ(ImgFileGetImageCount(Dir + "series.tif"), 2);
    EXPECT_TRUE(ImgBuffGetBurnScale(Buff));
    EXPECT_EQ(FileDlgPathToImages, Dir);

    OnFileDialog(Dlg, [](QFileDialog &W) { W.reject(); });
    EXPECT_FALSE(ImgFileSaveSeries(Buff, QString(), true));
    ImgFileSeriesDialogHook = Saved;
}

} // namespace

// A colour image is never offered a grey entry first: that save would drop
// its colours. Other defaults stand as the settings give them.
TEST_F(SaveAsTest, AColourImageStartsOnAnEntryThatKeepsItsColours)
{
    PImgBuffer Rgb48 = FBuffs.New("RGB48", 1, 7, 5, itRGB48);
    const struct {
        PImgBuffer B;
        int32_t SaveDefault, LastPosition, Want;
    } Cases[] = {
        {Rgb(), 2, 1, 6},   // TIFF Monochrome(16-bits) -> TIFF RGB24
        {Rgb48, 1, 1, 7},   // TIFF Monochrome( 8-bits) -> TIFF RGB48
        {Rgb(), 0, 3, 6},   // the last position, a grey one
        {Rgb(), 5, 1, 5},   // Raw keeps the image as it is
        {Rgb(), 7, 1, 7},   // TIFF RGB48 keeps the colours
        {Rgb(), 8, 1, 10},  // JPEG
        {Buff, 2, 1, 2},    // a grey image as the settings say
    };
    for (const auto &C : Cases) {
        SCOPED_TRACE(testing::Message() << C.SaveDefault << " " << C.LastPosition);
        ImgFileFilterIndexes = {C.LastPosition, 1, C.SaveDefault};
        int Position = 0;
        QString Type;
        OnFileDialog(Dlg, [&](QFileDialog &W) {
            Position = Dlg->FilterIndex();
            Type = W.selectedNameFilter();
            W.reject();
        });
        tSaveImgInfo Info;
        ImgFileInitSaveInfo(Info);
        EXPECT_FALSE(ImgFileSaveAs(C.B, 0, Info, true));
        EXPECT_EQ(Position, C.Want);
        if (C.Want == 6) {
            EXPECT_TRUE(Type.startsWith("TIFF RGB24")) << Type.toStdString();
        }
    }
}

// A 16-bit image with a line, a rectangle and a marker: the 16-bit entry it
// starts on cannot carry burnt tools, the 8-bit TIFF and the picture formats
// can, and what the box asks for reaches the file.
TEST_F(SaveAsTest, BurnToolsFollowsTheChosenEntryAndReachesTheFile)
{
    ASSERT_TRUE(ImgSetSize(Buff, 0, 40, 30, itWord));
    {
        const int32_t H = ImgGetDataHandle(Buff, 0);
        TArrSession S(H, ArrSessionWrite);
        for (int32_t Y = 0; Y < 30; ++Y)
            for (int32_t X = 0; X < 40; ++X)
                ArrPutDoubleXY(H, X, Y, 1000 + (X * 7 + Y * 13) % 50);
    }
    ImgToolDeleteAll(Buff, 0);
    for (const int32_t Kind : {int32_t(ttLine), int32_t(ttRectangle), int32_t(ttMarker)}) {
        const int32_t T = ImgToolCreate(Buff, 0, Kind, 0);
        ASSERT_GE(T, 0) << Kind;
        ImgToolSetVisible(Buff, 0, T, true);
    }
    ImgSetStatDefined(Buff, 0, false);
    ImgUpdateStat(Buff, 0);
    ImgUpdateDisplayRange(Buff, 0, true);
    const QByteArray Before = testutil::ImgTestPixels(Buff, 0);
    ProgSettings.BurnScale = 2;
    ImgFileFilterIndexes = {1, 1, 2};

    // Saves through the dialog on entry Position, ticking the box when Burn;
    // whether the box was enabled before and after the choice.
    const auto Save = [&](int Position, const QString &Name, bool Burn) {
        std::pair<bool, bool> Enabled{true, false};
        OnFileDialog(Dlg, [&](QFileDialog &W) {
            Enabled.first = Dlg->FFrame->chbxBurnTool->isEnabled();
            ChooseFileType(W, Position);
            Enabled.second = Dlg->FFrame->chbxBurnTool->isEnabled();
            if (Burn)
                Dlg->FFrame->chbxBurnTool->click();
            TypeNameAndAccept(W, Name);
        });
        tSaveImgInfo Info;
        ImgFileInitSaveInfo(Info);
        EXPECT_TRUE(ImgFileSaveAs(Buff, 0, Info, true));
        return Enabled;
    };
    int32_t Last = 0;
    const QString List = ImgFileSaveList(itWord, false, Last);
    EXPECT_EQ(Save(1, "burnt.tif", true), std::make_pair(false, true)) << "starts on TIFF Monochrome(16-bits)";
    Save(1, "plain.tif", false);
    EXPECT_EQ(Save(PositionOf(List, "*.png"), "burnt.png", true), std::make_pair(false, true));
    Save(PositionOf(List, "*.png"), "plain.png", false);
    EXPECT_EQ(Save(2, "w16.tif", false), std::make_pair(false, false));
    EXPECT_EQ(testutil::ImgTestPixels(Buff, 0), Before) << "the image keeps its values";

    QByteArray Burnt, Plain;
    ASSERT_EQ(ReadBack(Dir + "burnt.tif", &Burnt), itByte);
    ASSERT_EQ(ReadBack(Dir + "plain.tif", &Plain), itByte);
    EXPECT_NE(Burnt, Plain) << "the tools in the 8-bit file";
    const QImage BurntPng(Dir + "burnt.png"), PlainPng(Dir + "plain.png");
    ASSERT_FALSE(BurntPng.isNull());
    EXPECT_NE(BurntPng, PlainPng) << "the tools in the picture";
}

// A colour picture saved as JPEG holds the image's colours, as another
// reader sees them: a yellow square on a transparent ground stays yellow.
TEST_F(SaveAsTest, AColourJpegKeepsTheColours)
{
    const QString Png = Dir + "rgb.png";
    foreign::Convert({"-size", "16x16", "xc:yellow", "-bordercolor", "none", "-border", "4", "PNG32:" + Png});
    PImgBuffer B = FBuffs.New("YELLOW", 1, 2, 2, itByte);
    ASSERT_TRUE(ImgFileOpen(B, 0, Png));
    OnFileDialog(Dlg, [&](QFileDialog &W) {
        ChooseFileType(W, PositionOf(Dlg->Filter(), "*.jpg"));
        Dlg->FFrame->tbQuality->setValue(100);
        TypeNameAndAccept(W, "y.jpg");
    });
    tSaveImgInfo Info;
    ImgFileInitSaveInfo(Info);
    ASSERT_TRUE(ImgFileSaveAs(B, 0, Info, true));
    const QByteArray Ppm = foreign::Run("djpeg", {"-pnm", Dir + "y.jpg"}).Out;
    ASSERT_TRUE(Ppm.startsWith("P6\n24 24\n255\n")) << Ppm.left(20).toStdString();
    const QByteArray Px = Ppm.mid(13);
    ASSERT_EQ(Px.size(), 24 * 24 * 3);
    const auto At = [&Px](int X, int Y, int C) { return int(uint8_t(Px[(Y * 24 + X) * 3 + C])); };
    for (int Y = 6; Y < 18; ++Y)
        for (int X = 6; X < 18; ++X) {
            ASSERT_GE(At(X, Y, 0), 250) << X << "," << Y;
            ASSERT_GE(At(X, Y, 1), 250) << X << "," << Y;
            ASSERT_LE(At(X, Y, 2), 5) << X << "," << Y;
        }
}
