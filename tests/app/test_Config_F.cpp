/*
 * Drives the configuration panel and its icon chooser through a real main window, and checks the
 * reading of icon pictures on its own. The fixture sets up three named configurations in the
 * global arrays, puts the user's icons aside and gives them back afterwards. The tests click
 * buttons or call the form's methods, then compare the widgets with CfgNames, CfgArr and
 * CfgActInd. Where a click opens a message box, its answer has to be armed before the click.
 */
#include "app/Config_F.h"
#include "app/Config_U.h"
#include "app/Main_F.h"
#include "app/SelectIcon_F.h"
#include "core/Config_H.h"
#include "core/Events_H.h"
#include "core/Service_L.h"
#include "services/Resource_F.h"
#include "platform/Messages.h"

#include "FormLook.h"
#include "MessageBoxDriver.h"
#include "TestBuffers.h"
#include "TestUtil.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

using namespace testutil;

// A main window over a list of three defined configurations.
class ConfigPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Going through size 0 keeps the entries of an earlier test out of the three used here.
        CfgResize(0);
        CfgResize(3);
        CfgActInd = 0;
        for (int32_t I = 0; I < 3; ++I) {
            // The name is held twice. An empty entry in CfgNames marks the slot as undefined,
            // while the copy in CfgArr lets a test bring the name back.
            CfgNames[size_t(I)] = QStringLiteral("Cfg %1").arg(I + 1);
            CfgArr[size_t(I)].NameConfig = CfgNames[size_t(I)];
            CfgArr[size_t(I)].ConfigReady = -1;
        }
        ProgServiceView = false;
        ResourceModuleNeeded()->ResetGlyphCfg();
        SavedUser = CfgUserGlyphs->Images;
        CfgUserGlyphs->Images.clear();
        // This reset comes after the user's icons are taken out, so the glyph list holds the
        // built-in icons alone and the icon test can count from FInitCfgImgNum.
        ResourceModule->ResetGlyphCfg();
        Main = std::make_unique<TMainForm>();
        Main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
        // The box belongs to the main window, so it can be filled only once that window exists.
        CfgFillBox();
    }
    void TearDown() override
    {
        // A test that never opened these forms leaves null pointers here, and deleting null does
        // nothing.
        delete ConfigForm;
        delete SelectIconForm;
        Main.reset();
        CfgStoreFilesHook = nullptr;
        CfgUserGlyphs->Images = SavedUser;
        // The glyph list is built again only after the saved icons are back, so that it matches
        // them.
        ResourceModule->ResetGlyphCfg();
        SelectIconFileHook = nullptr;
        CfgResize(0);
        ProgServiceView = false;
    }
    QStringList BoxItems() const
    {
        QStringList L;
        for (int I = 0; I < Main->cmbxConfig->count(); ++I)
            L << Main->cmbxConfig->itemText(I);
        return L;
    }
    // An image file of the test's own: left half red, right half blue.
    QString Fixture(int W, int H)
    {
        QImage Img(W, H, QImage::Format_RGB32);
        QPainter P(&Img);
        P.fillRect(0, 0, W / 2, H, Qt::red);
        // The right part takes the remainder, so an odd width is covered too: 5 gives 2 red and 3
        // blue columns.
        P.fillRect(W / 2, 0, W - W / 2, H, Qt::blue);
        // The painter has to finish before the image it paints on is saved.
        P.end();
        const QString F = MakeTempFolder(QStringLiteral("icon")) + QStringLiteral("/pic.bmp");
        EXPECT_TRUE(Img.save(F, "BMP"));
        return F;
    }

    std::unique_ptr<TMainForm> Main;
    std::vector<QImage> SavedUser;
};

TEST_F(ConfigPanelTest, BoxListsDefinedConfigurationsAndDrawsTheirIcons)
{
    // With slot 1 undefined the box leaves it out, so rows and slots part: row 0 is slot 0 and row
    // 1 is slot 2.
    CfgNames[1].clear();
    CfgFillBox();
    EXPECT_EQ(BoxItems(), (QStringList{QStringLiteral("Cfg 1"), QStringLiteral("Cfg 3")}));
    // Item 1 is configuration 2 (slot 2): its icon at (1, 2), none for icon 0.
    const TImageList &L = ResourceModule->GlyphListCfg24;
    // The list must reach index 2, which is read directly below.
    ASSERT_GT(L.Images.size(), 2u);
    CfgArr[2].nIconInd = 2;
    CfgArr[0].nIconInd = 0;
    QAbstractItemDelegate *D = Main->cmbxConfig->itemDelegate();
    for (const int Row : {0, 1}) {
        QImage Canvas(120, 30, QImage::Format_RGB32);
        // Green is neither the background colour given to the delegate nor left over from an
        // earlier row, as each row gets a new canvas.
        Canvas.fill(Qt::green);
        QPainter P(&Canvas);
        QStyleOptionViewItem O;
        O.rect = QRect(0, 0, 120, 30);
        O.palette.setColor(QPalette::Base, Qt::white);
        D->paint(&P, O, Main->cmbxConfig->model()->index(Row, 0));
        P.end();
        const QImage Icon = L.Images[2].convertToFormat(QImage::Format_RGB32);
        // The icon's own pixels (opaque ones) where they were drawn.
        int Same = 0, Opaque = 0;
        // Only fully opaque pixels are compared, because the others blend with the background and
        // would differ even in a correct drawing.
        for (int Y = 0; Y < 24; ++Y)
            for (int X = 0; X < 24; ++X)
                if (qAlpha(L.Images[2].pixel(X, Y)) == 255) {
                    ++Opaque;
                    Same += Canvas.pixel(1 + X, 2 + Y) == Icon.pixel(X, Y);
                }
        // Row 1 must match in every opaque pixel. Row 0 has icon 0, which draws nothing, so at
        // least one pixel has to differ.
        if (Row == 1)
            EXPECT_EQ(Same, Opaque);
        else
            EXPECT_LT(Same, Opaque);
    }
    // Typed keys are discarded.
    Main->cmbxConfig->setCurrentIndex(0);
    // The Down key would normally move the box to row 1; staying on row 0 shows that the key was
    // dropped.
    QTest::keyClick(Main->cmbxConfig, Qt::Key_Down);
    EXPECT_EQ(Main->cmbxConfig->currentIndex(), 0);
}

TEST_F(ConfigPanelTest, PanelSlidesOutBelowTheMainWindowAndCannotBeMoved)
{
    Main->MainShowConfigPanel(CfgActInd);
    ASSERT_TRUE(ConfigForm);
    TConfigForm &P = *ConfigForm;
    EXPECT_TRUE(P.isVisible());
    EXPECT_EQ(P.height(), P.CfgPanelFullHeight);
    // The slide takes ten steps from a height of 10: a full height of 210 would give (210 - 10) /
    // 10 = 20 a step.
    EXPECT_EQ(P.FHeightStep, (P.CfgPanelFullHeight - 10) / 10); // 1000 ms over the full height
    // The frame counts, not just the client area. A window at left 100 and 800 wide with a panel
    // of 300 puts the panel at 100 + 800 - 300 - 4 = 596.
    const QRect M = Main->frameGeometry();
    EXPECT_EQ(P.x(), M.left() + M.width() - P.width() - 4);
    EXPECT_EQ(P.y(), M.top() + M.height());
    EXPECT_EQ(P.edNameCfg->text(), QStringLiteral("Cfg 1"));
    const QPoint At = P.pos();
    // The panel has to return to its place by itself. Events are processed first, so that a
    // correction still in the queue can take effect.
    P.move(At + QPoint(50, 40));
    QApplication::processEvents();
    EXPECT_EQ(P.pos(), At);
    EXPECT_FALSE(P.FUpdateFormPosition);
    // ▲ folds it away; opening it for another configuration than the active
    // one folds it.
    P.btnHide->click();
    EXPECT_FALSE(P.isVisible());
    Main->MainShowConfigPanel(CfgActInd);
    EXPECT_TRUE(P.isVisible());
    Main->MainShowConfigPanel(2);
    EXPECT_FALSE(P.isVisible());
    // A right click on the box opens it.
    QContextMenuEvent E(QContextMenuEvent::Mouse, QPoint(5, 5), Main->cmbxConfig->mapToGlobal(QPoint(5, 5)));
    // sendEvent delivers the event at once, so the panel can be checked on the next line.
    QApplication::sendEvent(Main->cmbxConfig, &E);
    EXPECT_TRUE(P.isVisible());
    // A configuration applied elsewhere folds it.
    Main->MainOnProgMessage(12);
    EXPECT_FALSE(P.isVisible());
}

// The buttons of the bar and of the panel show pictures with their hints.
TEST_F(ConfigPanelTest, ButtonsShowGlyphsWithHints)
{
    EXPECT_TRUE(testutil::HasGlyphAndHint(Main->btnDatabase));
    Main->MainShowConfigPanel(CfgActInd);
    ASSERT_TRUE(ConfigForm);
    for (QToolButton *B : {ConfigForm->btnNew, ConfigForm->btnDeleteCfg, ConfigForm->btnSetCfg, ConfigForm->btnSettings})
        EXPECT_TRUE(testutil::HasGlyphAndHint(B));
    // Showing and hiding the settings changes the picture.
    const QImage Shown = ConfigForm->btnSettings->icon().pixmap(24).toImage();
    ConfigForm->btnSettings->click();
    EXPECT_NE(ConfigForm->btnSettings->icon().pixmap(24).toImage(), Shown);
    EXPECT_TRUE(testutil::HasGlyphAndHint(ConfigForm->btnSettings));
    ConfigForm->btnSettings->click();
    EXPECT_EQ(ConfigForm->btnSettings->icon().pixmap(24).toImage(), Shown);
}

TEST_F(ConfigPanelTest, RenameTakesTheTextOrTheDefaultName)
{
    CfgActInd = 1;
    Main->MainShowConfigPanel(CfgActInd);
    TConfigForm &P = *ConfigForm;
    // An empty text falls back to a name made from the slot counted from one, so index 1 becomes
    // Config.2.
    for (const auto &[Typed, Name] : {std::pair{QStringLiteral("Low dose"), QStringLiteral("Low dose")},
                                      {QString(), QStringLiteral("Config.2")}}) {
        P.edNameCfg->setText(Typed);
        P.CfgPanelTakeName();
        EXPECT_EQ(CfgArr[1].NameConfig, Name);
        EXPECT_EQ(CfgNames[1], Name);
        EXPECT_EQ(BoxItems()[1], Name);
        // Renaming must not lose the selected row.
        EXPECT_EQ(Main->cmbxConfig->currentIndex(), 1);
    }
    // Enter in the edit takes it too.
    P.edNameCfg->setFocus();
    P.edNameCfg->setText(QStringLiteral("Tilt"));
    QTest::keyClick(P.edNameCfg, Qt::Key_Return);
    EXPECT_EQ(CfgNames[1], QStringLiteral("Tilt"));
}

TEST_F(ConfigPanelTest, DeleteActivatesTheNearestDefinedConfiguration)
{
    struct TCase {
        int32_t Active;
        std::vector<int32_t> Undefined;
        int32_t Next;
    };
    // Slot 1 with both neighbours defined goes to 2, so the one above wins over the one below.
    // Slot 2 has none above and falls to 1, or to 0 when 1 is undefined.
    for (const TCase &C : {TCase{2, {}, 1}, {1, {}, 2}, {0, {}, 1}, {2, {1}, 0}, {0, {1}, 2}}) {
        SCOPED_TRACE(C.Active);
        // The deletion in the round before cleared a name, so all three are restored from the copy
        // in CfgArr.
        for (int32_t I = 0; I < 3; ++I)
            CfgNames[size_t(I)] = CfgArr[size_t(I)].NameConfig;
        for (int32_t U : C.Undefined)
            CfgNames[size_t(U)].clear();
        CfgActInd = C.Active;
        CfgFillBox();
        TConfigForm *P = ConfigFormNeeded();
        // The collector must exist before the click, since it answers the box that the click
        // opens.
        TMessageBoxCollector Boxes; // Yes
        P->btnDeleteCfg->click();
        EXPECT_EQ(Boxes.Texts, QStringList{QStringLiteral("Are you sure to delete active configuration?")});
        EXPECT_TRUE(CfgNames[size_t(C.Active)].isEmpty());
        EXPECT_EQ(CfgActInd, C.Next);
        // The box is counted in rows, not slots: when slot 2 is the only one left, it stands in
        // row 0.
        EXPECT_EQ(Main->cmbxConfig->currentIndex(), CfgIndexToBox(C.Next));
        // Deleting clears the slot but does not remove it, so the indices of the other
        // configurations stay valid.
        EXPECT_EQ(CfgCount, 3);
    }
    // No: nothing changes. The last defined one cannot be deleted.
    for (int32_t I = 0; I < 3; ++I)
        CfgNames[size_t(I)] = CfgArr[size_t(I)].NameConfig;
    CfgActInd = 0;
    QString Caption, Text;
    MsgCreateForm();
    // The handler clicks the first visible button other than the first one, which is the refusal
    // here.
    OnMessageBox([](TMessagesForm &B) {
        for (QPushButton *Btn : {B.btnMsg1, B.btnMsg2, B.btnMsg3})
            if (Btn->isVisible() && Btn != B.btnMsg1)
                return Btn->click();
    });
    ConfigForm->btnDeleteCfg->click();
    EXPECT_FALSE(CfgNames[0].isEmpty());
    // With slots 1 and 2 undefined, slot 0 is the last one defined and its deletion must be
    // refused.
    CfgNames[1].clear();
    CfgNames[2].clear();
    // Text is filled when the box opens, so it can be read only after the click below.
    ReadAndCloseMessageBoxNow(Caption, Text);
    ConfigForm->btnDeleteCfg->click();
    EXPECT_EQ(Text, QStringLiteral("Last configuration can not be deleted."));
    EXPECT_FALSE(CfgNames[0].isEmpty());
}

TEST_F(ConfigPanelTest, NewDefinesASlotWithoutActivatingIt)
{
    CfgNames[1].clear();
    CfgFillBox();
    Main->MainShowConfigPanel(CfgActInd);
    // The free slot 1 is used before the list grows, and its name follows its place: Config.2.
    ConfigForm->btnNew->click();
    EXPECT_EQ(CfgNames[1], QStringLiteral("Config.2"));
    EXPECT_EQ(CfgActInd, 0);
    EXPECT_EQ(BoxItems().size(), 3);
    EXPECT_FALSE(ConfigForm->isVisible());
    // The panel is folded by now, but click() works on a hidden button as long as it is enabled.
    ConfigForm->btnNew->click(); // no free slot: one is appended
    EXPECT_EQ(CfgCount, 4);
    EXPECT_EQ(CfgNames[3], QStringLiteral("Config.4"));
}

TEST_F(ConfigPanelTest, StoreAsDefaultOnlyInTheServiceView)
{
    std::vector<bool> Stores;
    // The hook records which kind of store the panel asks for, in the order of the calls.
    CfgStoreFilesHook = [&Stores](bool AsDefault) { Stores.push_back(AsDefault); };
    TConfigForm *P = ConfigFormNeeded();
    for (const bool SV : {false, true}) {
        ProgServiceView = SV;
        P->CfgPanelStore(true);
        P->CfgPanelStore(false);
    }
    // Outside the service view a request for a default store turns into an ordinary one, giving
    // false, false. Inside it the request stands, giving true, false.
    EXPECT_EQ(Stores, (std::vector<bool>{false, false, true, false}));
    // The drop-down of the store buttons follows the service view.
    EXPECT_FALSE(P->btnSaveDropDown->isHidden());
    for (const bool SV : {false, true}) {
        ProgServiceView = SV;
        // The message follows the change of the global, because the panel reads the new value when
        // it is told. isHidden is used since isVisible would also be false for a panel that was
        // never shown.
        PlatSendMessage(P, MainMsgBroadcast, 10, 0);
        EXPECT_EQ(!P->btnSaveDropDown->isHidden(), SV);
    }
}

TEST_F(ConfigPanelTest, IconFromAnImageFileAddedAppliedAndRemoved)
{
    TResourceModule *R = ResourceModule;
    // Built is the number of built-in icons and so also the index of the first user icon; Built -
    // 1 is the last built-in one.
    const int32_t Built = R->FInitCfgImgNum;
    ASSERT_EQ(int32_t(R->GlyphListCfg24.Images.size()), Built);
    Main->MainShowConfigPanel(CfgActInd);
    TConfigForm &P = *ConfigForm;
    P.CfgPanelToggleIconChooser();
    ASSERT_TRUE(SelectIconForm);
    TSelectIconForm &C = *SelectIconForm;
    EXPECT_EQ(C.parentWidget(), P.pnlSelectIcon);
    EXPECT_EQ(P.height(), P.CfgPanelFullHeight + C.height());
    EXPECT_EQ(P.btnSettings->toolTip(), QStringLiteral("Hide settings"));
    EXPECT_TRUE(C.btnOk->isEnabled());

    // A 240 x 120 picture becomes a 24 x 24 icon of both its halves.
    const QString File = Fixture(240, 120);
    // The hook supplies the file name, so the button can be clicked without a person choosing a
    // file.
    SelectIconFileHook = [&File] { return File; };
    C.btnAddIcon->click();
    ASSERT_EQ(int32_t(R->GlyphListCfg24.Images.size()), Built + 1);
    ASSERT_EQ(CfgUserGlyphs->Images.size(), 1u);
    const QImage Icon = CfgUserGlyphs->Images[0];
    EXPECT_EQ(Icon.size(), QSize(24, 24));
    // Columns 2 and 21 lie well away from the middle at 12, where scaling may mix the two colours.
    // The limits 200 and 50 leave room for smoothing.
    EXPECT_GT(qRed(Icon.pixel(2, 12)), 200);
    EXPECT_LT(qBlue(Icon.pixel(2, 12)), 50);
    EXPECT_GT(qBlue(Icon.pixel(21, 12)), 200);
    EXPECT_LT(qRed(Icon.pixel(21, 12)), 50);
    EXPECT_EQ(C.lvIcons->count(), Built + 1);

    // Remove shows only for the user's icons.
    C.IconChooserSetIndex(Built - 1);
    EXPECT_TRUE(C.btnDeleteIcon->isHidden());
    C.IconChooserSetIndex(Built);
    EXPECT_FALSE(C.btnDeleteIcon->isHidden());
    // Choosing it previews it; Apply gives it to the active configuration.
    EXPECT_FALSE(P.imgCfgIcon->pixmap().isNull());
    C.btnOk->click();
    EXPECT_EQ(CfgArr[0].nIconInd, Built);
    EXPECT_EQ(P.btnSettings->toolTip(), QStringLiteral("Show settings"));
    EXPECT_EQ(P.height(), P.CfgPanelFullHeight);
    EXPECT_FALSE(C.isVisible());

    // A second icon; configurations point at both, one past them.
    C.AddIconFromFile(Fixture(30, 30));
    ASSERT_EQ(int32_t(R->GlyphListCfg24.Images.size()), Built + 2);
    CfgArr[1].nIconInd = Built + 1;
    CfgArr[2].nIconInd = Built - 1;
    // Removing the first user icon: its user shows none, the one after it
    // keeps its picture, built-in icons stay.
    P.CfgPanelToggleIconChooser();
    C.IconChooserSetIndex(Built);
    C.btnDeleteIcon->click();
    EXPECT_EQ(int32_t(R->GlyphListCfg24.Images.size()), Built + 1);
    EXPECT_EQ(CfgUserGlyphs->Images.size(), 1u);
    // Removing index Built sets a reference to it to 0, moves Built + 1 down to Built and leaves
    // Built - 1 as it was. Without the shift, configuration 1 would point past the end of the
    // list.
    EXPECT_EQ(CfgArr[0].nIconInd, 0);
    EXPECT_EQ(CfgArr[1].nIconInd, Built);
    EXPECT_EQ(CfgArr[2].nIconInd, Built - 1);
    // The selection steps back to the icon before the removed one, although another user icon has
    // moved into its place.
    EXPECT_EQ(C.FImageIndex, Built - 1);
    // Removing the only user icon left selects the last built-in one.
    C.IconChooserSetIndex(Built);
    C.btnDeleteIcon->click();
    EXPECT_EQ(C.FImageIndex, Built - 1);
    EXPECT_TRUE(C.btnDeleteIcon->isHidden());
    EXPECT_TRUE(CfgUserGlyphs->Images.empty());
    EXPECT_EQ(CfgArr[1].nIconInd, 0);
}

TEST_F(ConfigPanelTest, ChosenIconNotAppliedWhenThePanelIsClosed)
{
    CfgArr[0].nIconInd = 1;
    Main->MainShowConfigPanel(CfgActInd);
    TConfigForm &P = *ConfigForm;
    P.CfgPanelToggleIconChooser();
    // The choice of icon 2 lives only in the chooser until Apply; the configuration keeps icon 1.
    SelectIconForm->IconChooserSetIndex(2);
    P.btnHide->click();
    EXPECT_EQ(CfgArr[0].nIconInd, 1);
    EXPECT_FALSE(SelectIconForm->isVisible());
    EXPECT_TRUE(P.pnlSelectIcon->isHidden());
    Main->MainShowConfigPanel(CfgActInd);
    // The expected image goes through a pixmap as well, because that conversion may change the
    // pixel format and upset the comparison.
    EXPECT_EQ(P.imgCfgIcon->pixmap().toImage(),
              QPixmap::fromImage(ResourceModule->GlyphListCfg24.Images[1]).toImage());
}

TEST_F(ConfigPanelTest, ChooserWithoutApplyCallbackDisablesApply)
{
    // Made on its own, the chooser has nobody to hand an icon to, so Apply stays off.
    TSelectIconForm F;
    F.show();
    EXPECT_FALSE(F.btnOk->isEnabled());
}

// A picture written by an independent tool makes an icon of its colours.
TEST(CfgIconRead, IconFromAPictureOfAnotherProgram)
{
    const QString Convert = QStandardPaths::findExecutable(QStringLiteral("convert"));
    if (Convert.isEmpty())
        GTEST_SKIP() << "convert (imagemagick) is not installed";
    const QString Dir = MakeTempFolder(QStringLiteral("convert"));
    const QString File = Dir + QStringLiteral("/halves.png");
    QProcess P;
    // The two squares of colour are joined side by side, giving 60 + 60 = 120 by 30. Lime is full
    // green, which the limit of 200 below needs.
    P.start(Convert, {"-size", "60x30", "xc:red", "-size", "60x30", "xc:lime", "+append", File});
    // A program that fails to start or runs past a minute ends the test here, before its file is
    // looked for.
    ASSERT_TRUE(P.waitForFinished(60000));
    ASSERT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::exists(File));
    QFile F(File);
    ASSERT_TRUE(F.open(QIODevice::ReadOnly));
    QImage Img, Icon;
    ASSERT_TRUE(CfgIconReadImage(F.readAll(), Img));
    EXPECT_EQ(Img.size(), QSize(120, 30));
    ASSERT_TRUE(CfgIconMake(Img, 24, 24, Icon));
    EXPECT_EQ(Icon.size(), QSize(24, 24));
    EXPECT_GT(qRed(Icon.pixel(3, 10)), 200);
    EXPECT_LT(qGreen(Icon.pixel(3, 10)), 50);
    EXPECT_GT(qGreen(Icon.pixel(20, 10)), 200);
    EXPECT_LT(qRed(Icon.pixel(20, 10)), 50);
}

TEST(CfgIconRead, ImageSizesCheckedBeforeDecoding)
{
    // Encodes a plain grey picture in memory, so these cases need no files.
    const auto Encode = [](int W, int H, const char *Fmt) {
        QImage Img(W, H, QImage::Format_RGB32);
        Img.fill(Qt::gray);
        QByteArray B;
        QBuffer Dev(&B);
        Dev.open(QIODevice::WriteOnly);
        Img.save(&Dev, Fmt);
        return B;
    };
    QImage Out;
    EXPECT_TRUE(CfgIconReadImage(Encode(3, 2, "PNG"), Out));
    EXPECT_EQ(Out.size(), QSize(3, 2));
    EXPECT_TRUE(CfgIconReadImage(Encode(5, 7, "BMP"), Out));
    EXPECT_FALSE(CfgIconReadImage(QByteArray("not an image"), Out));
    // The first 30 bytes still hold the size fields but no picture data, so a readable header
    // alone is not enough.
    EXPECT_FALSE(CfgIconReadImage(Encode(3, 2, "PNG").left(30), Out));
    // A header that claims more pixels than allowed is refused unread.
    QByteArray Huge = Encode(1, 1, "PNG");
    const QByteArray Side = QByteArray::fromHex("000186A0"); // 100000
    // In a PNG the width stands at byte 16 and the height at byte 20, four bytes each with the
    // highest first. The header now claims 100000 x 100000, or 10,000,000,000 pixels, in a file
    // made from a single one.
    Huge.replace(16, 4, Side);
    Huge.replace(20, 4, Side);
    EXPECT_FALSE(CfgIconReadImage(Huge, Out));
}

} // namespace

namespace {

// A refused buffer size stops the change whatever the error box answered.
TEST_F(ConfigPanelTest, ChangeRefusedByALockedImageKeepsTheActiveConfiguration)
{
    TEventRecorder Channels;
    Channels.Attach();
    TTestBuffers Buffers(Channels);
    tImgBuff *B = Buffers.New(QStringLiteral("L"), 3, 4, 3, itByte);
    // The image at index 2 is locked. A buffer size of 1 would drop it and is refused, while 3
    // covers the indices 0 to 2 and is accepted.
    B->ImgArr[2].OprHdrImg.LockImg = -1;
    PImgBuffer Saved = ActImgBuff;
    ActImgBuff = B;
    CfgArr[1].LbuffImg = 1;
    CfgArr[2].LbuffImg = 3;
    for (const bool Answer : {true, false}) {
        MsgCreateForm();
        // The box is once answered by its first button and once just closed. The cast makes both
        // branches void, as close() returns a bool and click() does not.
        OnMessageBox([Answer](TMessagesForm &F) { Answer ? F.btnMsg1->click() : (void)F.close(); });
        Main->ChangeActCfg(1);
        EXPECT_EQ(CfgActInd, 0);
        // The box must show the active configuration again, not the one that was asked for.
        EXPECT_EQ(Main->cmbxConfig->currentIndex(), 0);
    }
    Main->ChangeActCfg(2);
    EXPECT_EQ(CfgActInd, 2);
    EXPECT_EQ(Main->cmbxConfig->currentIndex(), 2);
    // The global returns to its former buffer before Buffers goes out of scope, so it does not
    // keep pointing at a buffer of this test.
    ActImgBuff = Saved;
}

} // namespace
