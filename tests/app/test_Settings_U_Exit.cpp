// Updates of the settings file at exit: what is watched, what is written and
// which files are left alone.
#include "app/Settings_U.h"

#include "MessageBoxDriver.h"
#include "MessageCatcher.h"
#include "TestUtil.h"
#include "app/Config_U.h"
#include "core/Errors_L.h"
#include "core/Img_H.h"
#include "services/Msg_L.h"
#include "services/PrmInspect_L.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <gtest/gtest.h>

namespace {

// Returns an empty array when the file cannot be opened, so an equality check against known bytes
// also fails for a file that has vanished.
QByteArray SetExitRead(const QString &Name)
{
    QFile F(Name);
    return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
}

// Succeeds only if the bytes were written in full. A read-only file makes the open fail for an
// ordinary user, so permissions must be opened up before a rewrite.
bool SetExitWrite(const QString &Name, const QByteArray &Data)
{
    QFile F(Name);
    return F.open(QIODevice::WriteOnly | QIODevice::Truncate) && F.write(Data) == Data.size();
}

// Points the program at a settings folder of its own and makes sure there is an active buffer,
// since the watched tool properties are changed through ActImgBuff.
class SettingsExitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Stored before the fallback to MainImgBuff, so that TearDown can also restore a null
        // pointer.
        FAct = ActImgBuff;
        if (!ActImgBuff)
            ActImgBuff = &MainImgBuff;
        FFolder = ProgSettingsFolder;
        FScale = ActImgBuff->ScaleViewProps;
        FLegend = ActImgBuff->ToolLegendViewProps;
        FName = NewImgBaseName;
        // The functions that take no folder, such as SettingsSaveToolProps, work on this one. The
        // slash at the end is needed because the file name is appended directly.
        ProgSettingsFolder = testutil::MakeTempFolder(QStringLiteral("setexit%1")) + QLatin1Char('/');
        File = ProgSettingsFolder + QStringLiteral("Pictora.xml");
    }
    void TearDown() override
    {
        // A test that stops at an ASSERT can leave a watch running, and starting a second one for
        // the tool properties throws.
        ImgBuffDefaultsWatcher.reset();
        ToolPropsWatcher.reset();
        // Must come before ActImgBuff itself is restored: the saved properties belong to the
        // buffer used during the test, and the old pointer may be null.
        ActImgBuff->ScaleViewProps = FScale;
        ActImgBuff->ToolLegendViewProps = FLegend;
        NewImgBaseName = FName;
        ProgLanguage.clear();
        QFile::setPermissions(File, QFile::ReadOwner | QFile::WriteOwner);
        ProgSettingsFolder = FFolder;
        ActImgBuff = FAct;
    }
    QString Value(const char *Path) const
    {
        TXMLConfig D;
        D.LoadConfig(File);
        QString V;
        D.GetData(QString::fromLatin1(Path), QString(), QString(), V, QStringLiteral("<none>"));
        return V;
    }

    QString File;
    PImgBuffer FAct = nullptr;
    QString FFolder;
    TScaleViewProps FScale;
    TToolLegendViewProps FLegend;
    QString FName;
};

TEST_F(SettingsExitTest, DefaultNameAndLanguageWrittenOnlyWhenChanged)
{
    ASSERT_TRUE(SetExitWrite(File, "<?xml version=\"1.0\"?>\n<Pictora><ImageBuffer><DefImgName>old</DefImgName></ImageBuffer></Pictora>\n"));
    const QByteArray Before = SetExitRead(File);
    ProgLanguage = QStringLiteral("English");
    SettingsWatchImgBuffDefaults();
    ASSERT_NE(ImgBuffDefaultsWatcher, nullptr);
    // What counts is a change since the watch began, not a difference from the file: the file has
    // no Language at all, and still it must stay byte for byte the same.
    SettingsSaveImgBuffDefaults();
    // Saving ends the watch, whether or not anything was written, so each round below starts a new
    // one.
    EXPECT_EQ(ImgBuffDefaultsWatcher, nullptr);
    EXPECT_EQ(SetExitRead(File), Before);

    SettingsWatchImgBuffDefaults();
    ProgLanguage = QStringLiteral("Deutsch");
    SettingsSaveImgBuffDefaults();
    EXPECT_EQ(Value("Pictora/Language"), QStringLiteral("Deutsch"));
    // Only the language changed, yet the default name is written along with it and replaces "old".
    EXPECT_EQ(Value("Pictora/ImageBuffer/DefImgName"), NewImgBaseName);

    // Never creates the file.
    QFile::remove(File);
    SettingsWatchImgBuffDefaults();
    // A real change, so that the missing file is the only reason for not writing.
    ProgLanguage = QStringLiteral("Français");
    SettingsSaveImgBuffDefaults();
    EXPECT_FALSE(QFile::exists(File));
}

TEST_F(SettingsExitTest, ChangedToolPropsListedOnceAndWrittenOnYes)
{
    // Gives the update a file to work on, holding the values from before the changes.
    SettingsSave(ProgSettingsFolder);
    SettingsWatchToolProps();
    ASSERT_NE(ToolPropsWatcher, nullptr);
    EXPECT_THROW(SettingsWatchToolProps(), EPictoraError);
    TScaleViewProps &S = ActImgBuff->ScaleViewProps;
    S.ScalePosX += 5;
    S.ScalePosY += 5;
    // Both coordinates moved, but they share one entry in the list.
    EXPECT_EQ(SettingsChangedToolProps(), QStringLiteral("Scale Position"));
    S.ScaleHeight += 1;
    S.ScaleTxtBkgVis = S.ScaleTxtBkgVis ? 0 : 1;
    // Flipping the bit is a change whatever the style was before. The position changed earlier is
    // still listed, as the comparison goes back to the start of the watch.
    ActImgBuff->ToolLegendViewProps.ToolLegendFontStyle ^= fsBold;
    EXPECT_EQ(SettingsChangedToolProps(),
              QStringLiteral("Scale Position, Scale Size, Scale Text Bkg.Visibility, Legend Font Style"));

    // No: the file stays, the list goes.
    {
        const QByteArray Before = SetExitRead(File);
        // The catcher lives only in this block, so the second half can take its question from a
        // message box instead.
        testutil::TMessageCatcher Refuse;
        SettingsSaveToolProps();
        EXPECT_EQ(Refuse.Messages.size(), 1);
        EXPECT_EQ(SetExitRead(File), Before);
        EXPECT_EQ(ToolPropsWatcher, nullptr);
    }

    // The new watch starts from the present values, so the changes refused above no longer count
    // as changes.
    SettingsWatchToolProps();
    S.ScalePosY += 7;
    S.ScaleTxtBkgVis = S.ScaleTxtBkgVis ? 0 : 1;
    QString Caption, Text;
    // Has to be arranged before the save, which waits for the answer to its question. Caption and
    // Text are filled by the time the save returns.
    testutil::ReadAndCloseMessageBoxNow(Caption, Text);
    SettingsSaveToolProps();
    EXPECT_TRUE(Text.contains(QStringLiteral("Changed properties:"))) << Text.toStdString();
    EXPECT_EQ(ToolPropsWatcher, nullptr);
    TXMLConfig D;
    ASSERT_TRUE(D.LoadConfig(File));
    int32_t Y = 0;
    D.GetData(QStringLiteral("Pictora/Config/Tools/Scale"), QStringLiteral("Position"), QStringLiteral("Y"), Y, -1);
    // The file from the start of the test held a Y smaller by 12 (5 + 7), so a match means the new
    // value was written.
    EXPECT_EQ(Y, S.ScalePosY);
    // The background switch counts as a change but is not written here.
    bool Txt = false;
    D.GetData(QStringLiteral("Pictora/Config/Tools/Scale"), QStringLiteral("ScaleTxtBkgVis"), QString(), Txt, false);
    EXPECT_EQ(Txt, FScale.ScaleTxtBkgVis != 0);
}

// Stopped with nobody to answer: no question, the changes are written.
TEST_F(SettingsExitTest, ChangedToolPropsWrittenUnaskedWhenUnattended)
{
    SettingsSave(ProgSettingsFolder);
    SettingsWatchToolProps();
    ActImgBuff->ScaleViewProps.ScalePosY += 9;
    // Runs on any way out of the test, including a failed ASSERT, so later tests are not left in
    // unattended mode.
    const auto Restore = qScopeGuard([] { MsgUnattended = false; });
    MsgUnattended = true;
    testutil::TMessageCatcher Catcher;
    SettingsSaveToolProps();
    EXPECT_TRUE(Catcher.Messages.isEmpty());
    EXPECT_EQ(ToolPropsWatcher, nullptr);
    TXMLConfig D;
    ASSERT_TRUE(D.LoadConfig(File));
    int32_t Y = 0;
    D.GetData(QStringLiteral("Pictora/Config/Tools/Scale"), QStringLiteral("Position"), QStringLiteral("Y"), Y, -1);
    EXPECT_EQ(Y, ActImgBuff->ScaleViewProps.ScalePosY);
}

TEST_F(SettingsExitTest, FileDialogKeysInAnyCase)
{
    // The keys are spelled unlike the program's own "PathToImages", and SaveOmeInfo is missing, to
    // check both updating and adding.
    ASSERT_TRUE(SetExitWrite(File, "<?xml version=\"1.0\"?>\n<Pictora><Config><Current>0</Current></Config>"
                       "<FileDlg><pathtoimages>/old/</pathtoimages><LASTOPENFILTERINDEXIMG>1</LASTOPENFILTERINDEXIMG>"
                       "<SaveDefaultExt>7</SaveDefaultExt></FileDlg></Pictora>\n"));
    const int32_t Act = CfgActInd;
    const auto Filters = ImgFileFilterIndexes;
    CfgActInd = 2;
    FileDlgPathToImages = QStringLiteral("/new/");
    // This entry is the one stored as the last open filter, so the 1 in the file must become 4.
    ImgFileFilterIndexes[1] = 4;
    ProgSettings.SaveOmeInfo = true;
    SettingsSaveFileDlg(ProgSettingsFolder);
    CfgActInd = Act;
    EXPECT_EQ(Value("Pictora/Config/Current"), QStringLiteral("2"));
    EXPECT_EQ(Value("Pictora/FileDlg/pathtoimages"), QStringLiteral("/new/"));
    EXPECT_EQ(Value("Pictora/FileDlg/LASTOPENFILTERINDEXIMG"), QStringLiteral("4"));
    // A key the update does not deal with keeps its value.
    EXPECT_EQ(Value("Pictora/FileDlg/SaveDefaultExt"), QStringLiteral("7"));
    EXPECT_EQ(Value("Pictora/FileDlg/SaveOmeInfo"), QStringLiteral("true"));
    FileDlgPathToImages.clear();
    ImgFileFilterIndexes = Filters; // the open dialogs of later tests start from it
    ProgSettings = TProgSettings();
}

// Files the update must not touch: read-only, damaged, of another root, missing.
TEST_F(SettingsExitTest, FileDialogUpdateLeavesOtherFilesAlone)
{
    FileDlgPathToImages = QStringLiteral("/new/");
    const QByteArray Good = "<?xml version=\"1.0\"?>\n<Pictora><FileDlg><PathToImages>/old/</PathToImages></FileDlg></Pictora>\n";
    struct Case {
        const char *Name;
        QByteArray Bytes;
        bool ReadOnly;
    };
    const Case Cases[] = {
        {"read-only", Good, true},
        {"damaged", "<?xml version=\"1.0\"?>\n<Pictora><FileDlg><PathToImages>/old/", false},
        {"other root", "<?xml version=\"1.0\"?>\n<Other><FileDlg><PathToImages>/old/</PathToImages></FileDlg></Other>\n", false},
    };
    for (const Case &C : Cases) {
        SCOPED_TRACE(C.Name);
        // Shared by both ways of running a case. A failed ASSERT inside leaves only the lambda,
        // and the loop goes on.
        const auto Check = [&] {
            ASSERT_TRUE(SetExitWrite(File, C.Bytes));
            // The permission is taken away only after the bytes are in place, as the write would
            // fail otherwise.
            if (C.ReadOnly)
                QFile::setPermissions(File, QFile::ReadOwner);
            SettingsSaveFileDlg(ProgSettingsFolder);
            EXPECT_EQ(SetExitRead(File), C.Bytes);
            // A leftover Pictora.~xml would mean that a save had been started even though the
            // content looks the same.
            EXPECT_FALSE(QFile::exists(ProgSettingsFolder + QStringLiteral("Pictora.~xml")));
        };
        QFile::setPermissions(File, QFile::ReadOwner | QFile::WriteOwner);
        if (!C.ReadOnly) {
            Check();
            continue;
        }
        // A read-only file binds only a user who is not the superuser.
        testutil::RunUnprivileged([&] {
            // The run under another user gets a folder it creates itself, since it may not be
            // allowed to write in the one made by SetUp.
            ProgSettingsFolder = testutil::MakeTempFolder(QStringLiteral("setexit")) + QLatin1Char('/');
            File = ProgSettingsFolder + QStringLiteral("Pictora.xml");
            Check();
        });
    }
    QFile::setPermissions(File, QFile::ReadOwner | QFile::WriteOwner);
    // Last case, a missing file: the update must not create one.
    QFile::remove(File);
    SettingsSaveFileDlg(ProgSettingsFolder);
    EXPECT_FALSE(QFile::exists(File));
    FileDlgPathToImages.clear();
}

} // namespace
