#include "DialogDriver.h"
#include "LogTestReceiver.h"
#include "TestUtil.h"
#include "services/Log_L.h"
#include "services/MailLog_H.h"
#include "services/Resource_F.h"

#include "FormLook.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QInputDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <map>
#include <set>


namespace {

// The log monitor: "type/code: text" of every line that arrived.
class TResLogReceiver : public TLogMonitor {
public:
    TResLogReceiver() : TLogMonitor(QStringLiteral("reslog")) {}
    // A long text goes out over several records of the monitor's fixed width, each with the message's type
    // and code: records in a row with one type and code make one line (this dialog logs one message).
    QStringList Take()
    {
        QStringList R;
        QString Text;
        int32_t Type = -1;
        uint16_t Code = 0;
        const auto Flush = [&] {
            if (Type >= 0)
                R << QStringLiteral("%1/%2: %3").arg(Type).arg(Code).arg(Text);
            Text.clear();
        };
        for (const TLogMonRecord &Rec : TLogMonitor::Take()) {
            if (Rec.LineType < 0)
                continue;
            const QString Part = QString::fromUtf8(Rec.TextBytes());
            if (Rec.LineType != Type || Rec.MsgCode != Code)
                Flush();
            Type = Rec.LineType;
            Code = Rec.MsgCode;
            Text += Part;
        }
        Flush();
        return R;
    }
};

using testutil::WhenTopLevelShown;

TEST(MakeDisplayPath, Cases)
{
    struct TCase {
        const char *Path;
        int32_t MaxL;
        const char *Want;
    } Cases[] = {
        {R"(C:\Data\Projects\Camera\Series\2018\Samples)", 30, R"(C:\...\Series\2018\Samples)"},
        {R"(C:\Data\Projects\Camera\Series\2018\Samples)", 50, R"(C:\Data\Projects\Camera\Series\2018\Samples)"},
        {R"(\\server\share\a\b\c)", 16, R"(\\server\...\b\c)"},
        {R"(C:\Data\Projects)", 16, R"(C:\Data\Projects)"},        // fits
        {R"(C:\Data\Projects\Camera)", 5, R"(C:\Da)"},             // MaxL below 6: cut
        {R"(C:\VeryLongFolderName)", 10, R"(C:\VeryLon)"},        // one level: cut
        {R"(NoDelimitersAtAllHere)", 8, R"(NoDelimi)"},
        // Last level too long for what is left: cut, marked with "...".
        {R"(C:\a\b\AVeryLongLastFolderName)", 20, R"(C:\...\AVeryLongL...)"},
        // A rooted path keeps its root; it is no network path.
        {"/home/user/data/series/2018/samples", 25, "/.../series/2018/samples"},
        {"/home/user/data/series/2018/samples", 40, "/home/user/data/series/2018/samples"},
    };
    for (const auto &C : Cases) {
        const QString Got = MakeDisplayPath(QString::fromUtf8(C.Path), C.MaxL);
        EXPECT_EQ(QString::fromUtf8(C.Want), Got) << C.Path << " " << C.MaxL;
        EXPECT_LE(Got.size(), C.MaxL) << C.Path;
    }
}

TEST(FolderDialog, DefaultsAndWidth)
{
    TFolderDialog D;
    EXPECT_EQ(100, D.NewFolderWidth());
    EXPECT_EQ(BrowseFlag(TBrowseInfoFlags::ShowPath), D.FFlags);
    EXPECT_TRUE(D.FNewFolderVisible);
    EXPECT_EQ(QStringLiteral("New folder"), D.NewFolderCaption());
    for (int32_t W : {0, -5}) {
        D.SetNewFolderWidth(150);
        D.SetNewFolderWidth(W);
        EXPECT_EQ(100, D.NewFolderWidth()) << W;
    }
}

class FolderDialogRun : public ::testing::Test {
protected:
    QString FRoot = testutil::MakeTempFolder("folderdlg");
};

TEST_F(FolderDialogRun, ChoosesPreselectedFolderAndLogsIt)
{
    ASSERT_TRUE(QDir(FRoot).mkpath("Series/2018"));
    const QString Want = QDir::cleanPath(FRoot + "/Series/2018");
    TResLogReceiver Log;
    TFolderDialog D;
    D.SetFolder(Want);
    QString Status;
    WhenTopLevelShown<QFileDialog>([&](QFileDialog &Dlg) {
        if (auto *S = Dlg.findChild<QLabel *>("FolderStatus"))
            Status = S->text();
        static_cast<QDialog &>(Dlg).accept();
    });
    ASSERT_TRUE(D.Execute());
    EXPECT_EQ(Want, D.Folder());
    EXPECT_EQ(Want, D.SelectedFolder());
    EXPECT_EQ(QStringList{QStringLiteral("4/0: FolderDlg: %1").arg(Want)}, Log.Take());
    EXPECT_FALSE(D.DialogHandle());
    EXPECT_FALSE(D.NewFolderHandle());
    EXPECT_EQ(MakeDisplayPath(Want, 50), Status);
}

TEST_F(FolderDialogRun, CancelKeepsFolderAndLogsNothing)
{
    TResLogReceiver Log;
    TFolderDialog D;
    D.SetFolder(FRoot);
    WhenTopLevelShown<QFileDialog>([](QFileDialog &Dlg) { Dlg.reject(); });
    EXPECT_FALSE(D.Execute());
    EXPECT_EQ(FRoot, D.Folder());
    EXPECT_TRUE(Log.Take().isEmpty());
}

// New Folder makes all missing levels inside the selection; a cancel after
// that still leaves the new folder as Folder.
TEST_F(FolderDialogRun, NewFolderThenCancel)
{
    TFolderDialog D;
    D.SetFolder(FRoot);
    bool ButtonSeen = false;
    WhenTopLevelShown<QFileDialog>([&](QFileDialog &Dlg) {
        auto *Btn = Dlg.findChild<QPushButton *>("NewFolderButton");
        ButtonSeen = Btn != nullptr && Btn->isEnabled() && Btn->text() == D.NewFolderCaption();
        QFileDialog *Outer = &Dlg;
        WhenTopLevelShown<QInputDialog>([Outer](QInputDialog &In) {
            In.setTextValue("Samples/Day 1");
            In.accept();
            QTimer::singleShot(50, Outer, [Outer] { Outer->reject(); });
        });
        if (Btn != nullptr)
            Btn->click();
        else
            Dlg.reject();
    });
    EXPECT_FALSE(D.Execute());
    EXPECT_TRUE(ButtonSeen);
    const QString Made = QDir::cleanPath(FRoot + "/Samples/Day 1");
    EXPECT_TRUE(QFileInfo(Made).isDir());
    EXPECT_EQ(Made, D.Folder());
}

TEST(ResourceModule, DialogsListsAndUserCfgGlyphs)
{
    ResourceModuleDone();
    TResourceModule *M = ResourceModuleNeeded();
    ASSERT_NE(nullptr, M->FolderDialog);
    ASSERT_NE(nullptr, M->OpenDialogVo);
    ASSERT_NE(nullptr, M->SaveDialogVo);
    EXPECT_EQ(32, M->ilBuffer.Width);
    EXPECT_EQ(25, M->ilBuffer.Height);
    EXPECT_EQ(42, M->ilBuffer100.Width);
    EXPECT_EQ(3, M->InitCfgImgNum());
    ASSERT_NE(nullptr, CfgUserGlyphs);
    // The lists the glyph table names hold pictures of their size, visible
    // where the table names an icon and empty in the places it leaves out;
    // the disabled list follows the outline list.
    const std::map<QString, const TImageList *> Lists = {{"ilOutlineGlyphList24", &M->ilOutlineGlyphList24},
                                                         {"ilOutlineGlyphListWnd24", &M->ilOutlineGlyphListWnd24},
                                                         {"GlyphListCfg24", &M->GlyphListCfg24}};
    std::map<const TImageList *, std::set<size_t>> Named;
    QFile Table(":/glyphs/Glyphs.tsv");
    ASSERT_TRUE(Table.open(QIODevice::ReadOnly | QIODevice::Text));
    for (const QString &Line : QString::fromUtf8(Table.readAll()).split('\n')) {
        const QStringList Field = Line.simplified().split(' ');
        if (Field.size() >= 3 && !Line.startsWith('#') && Lists.count(Field[0]))
            Named[Lists.at(Field[0])].insert(size_t(Field[1].toInt()));
    }
    for (const auto &[Name, L] : Lists) {
        SCOPED_TRACE(Name.toStdString());
        ASSERT_GE(L->Images.size(), 3u);
        for (size_t i = 0; i < L->Images.size(); ++i) {
            EXPECT_EQ(L->Images[i].size(), QSize(L->Width, L->Height));
            EXPECT_EQ(testutil::ImageShowsSomething(L->Images[i]), Named[L].count(i) > 0) << i;
        }
    }
    EXPECT_GE(M->ilOutlineGlyphListWnd24.Images.size(), size_t(GlyphWndIndexes + 1));
    EXPECT_GE(M->ilOutlineGlyphList24.Images.size(), size_t(GlyphDatabase + 1));
    EXPECT_EQ(M->ilOutlineGlyphListDisabled24.Images.size(), M->ilOutlineGlyphList24.Images.size());

    // The user's icons follow the module's own; a reset drops any others.
    QImage Icon(24, 24, QImage::Format_ARGB32);
    Icon.fill(Qt::red);
    CfgUserGlyphs->Images = {Icon, Icon};
    M->GlyphListCfg24.Images.push_back(Icon); // one more, added and not kept
    M->ResetGlyphCfg();
    ASSERT_EQ(5u, M->GlyphListCfg24.Images.size());
    EXPECT_EQ(Icon, M->GlyphListCfg24.Images[4]);

    ResourceModuleDone();
    EXPECT_EQ(nullptr, CfgUserGlyphs);
    EXPECT_EQ(nullptr, ResourceModule);
}

} // namespace
