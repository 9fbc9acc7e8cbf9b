// The LUT window and the palette chooser, offscreen: showing reads the active
// image's palette, clicks give palettes at once, OK keeps and Cancel restores,
// and the toolbar imports, deletes and exports palette files.
#include "DialogDriver.h"
#include "EventRecorder.h"
#include "LayoutEntry.h"
#include "MessageBoxDriver.h"
#include "TestBuffers.h"
#include "TestUtil.h"

#include "core/Config_H.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/LUTSelect_F.h"
#include "imagewindow/LUTSelect_U.h"
#include "imagewindow/PaletteEdit_U.h"
#include "imagewindow/SelectPalette_F.h"
#include "render/Palette_L.h"
#include "services/MsgForm.h"
#include "services/WndFunc_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <gtest/gtest.h>

#include <deque>

namespace {

// Answers the program's boxes in turn: a text for a value question (OK), or
// true / false for Yes / No and OK / Cancel; records each box's text.
class TBoxAnswers {
public:
    struct TAnswer {
        bool Ok = true;
        QString Value; // null: leave the value as offered
    };
    TBoxAnswers(std::initializer_list<TAnswer> Answers) : FAnswers(Answers)
    {
        MsgCreateForm();
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (!MessagesForm || !MessagesForm->isVisible() || FAnswers.empty())
                return;
            const TAnswer A = FAnswers.front();
            FAnswers.pop_front();
            Texts << MessagesForm->lblMsg->text();
            Offered << MessagesForm->cbbParameterValue[0]->currentText();
            if (!A.Value.isNull())
                MessagesForm->cbbParameterValue[0]->setEditText(A.Value);
            (A.Ok ? MessagesForm->btnMsg1 : MessagesForm->btnMsg2)->click();
        });
        FTimer.start();
    }
    QStringList Texts, Offered;
    size_t Left() const { return FAnswers.size(); }

private:
    std::deque<TAnswer> FAnswers;
    QTimer FTimer;
};

// Types Path's name into the next file dialog, opened on Path's folder, and
// accepts it.
void AnswerFileDialog(const QString &Path)
{
    testutil::WhenTopLevelShown<QFileDialog>([Path](QFileDialog &D) {
        auto *Name = D.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(Name);
        D.setDirectory(QFileInfo(Path).absolutePath());
        Name->setText(QFileInfo(Path).fileName());
        auto *Box = D.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QPushButton *B = Box->button(D.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                               : QDialogButtonBox::Open);
        ASSERT_TRUE(B);
        B->click();
    });
}

class LutWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        FSavedDoc = ProgDocFolder;
        FSavedAct = ActImgBuff;
        ProgDocFolder = testutil::MakeTempFolder(QStringLiteral("lut")) + QStringLiteral("/");
        Rec.Attach();
        Img = Buffs.New(QStringLiteral("L"), 2, 7, 5, itWord);
        ActImgBuff = Img;
        PalListBuild();
    }
    void TearDown() override
    {
        PalEdDone();
        LutDone();
        PalListDone();
        ActImgBuff = FSavedAct;
        ProgDocFolder = FSavedDoc;
    }
    tImg &Active() { return ImgSlot(Img, Img->iActImg); }
    TLUTForm *Show()
    {
        auto *F = qobject_cast<TLUTForm *>(LutFormCreate());
        F->show();
        return F;
    }
    void Click(TLUTForm *F, int Row)
    {
        QListWidget *L = F->lstPaletteList;
        L->scrollToItem(L->item(Row));
        QTest::mouseClick(L->viewport(), Qt::LeftButton, {}, L->visualItemRect(L->item(Row)).center());
    }
    void AddUserFile(const QString &Name)
    {
        tPalette P = PalList[4];
        P.stName = Name;
        QDir().mkpath(PalLutFolder());
        PalWriteFile(P, PalLutFolder() + Name + QStringLiteral(".xml"));
    }

    testutil::TEventRecorder Rec;
    testutil::TTestBuffers Buffs{Rec};
    PImgBuffer Img = nullptr;

private:
    QString FSavedDoc;
    PImgBuffer FSavedAct = nullptr;
};

TEST_F(LutWindowTest, ShowClickOkAndCancel)
{
    // Registered under its key with the window registry.
    int32_t Entry = -1;
    EXPECT_TRUE(WndFindByGUID(WndActiveSlot, QString::fromLatin1(LutFormGUID), Entry));

    // An image whose palette is the "Rainbow" table gets it again as its own.
    Active().DataHdrImg.IndexPalette = 0;
    Active().DataHdrImg.ImgPal = PalList[3].ArrPal;
    TLUTForm *F = Show();
    EXPECT_EQ(F->windowTitle(), QStringLiteral("LUT"));
    EXPECT_EQ(F->property("HelpContext").toInt(), 12400);
    EXPECT_EQ(F->lstPaletteList->count(), 7);
    EXPECT_EQ(LutSelIndex, 3);
    EXPECT_EQ(LutOrigIndex, 3);
    EXPECT_EQ(Active().DataHdrImg.IndexPalette, PalImageOwnTable);

    // A click gives the palette at once; Cancel gives back what the image had.
    Click(F, 1);
    EXPECT_EQ(LutSelIndex, 1);
    EXPECT_TRUE(PalTablesEqual(Active().DataHdrImg.ImgPal, PalList[1].ArrPal));
    F->btnCancel->click();
    EXPECT_FALSE(F->isVisible());
    EXPECT_TRUE(PalTablesEqual(Active().DataHdrImg.ImgPal, PalList[3].ArrPal));
    EXPECT_EQ(Active().DataHdrImg.IndexPalette, 0);

    // A table that is in no list palette comes back too (not the palette
    // found at an earlier showing).
    tArrPal Own{};
    for (size_t i = 0; i < 256; ++i)
        Own[i] = {uint8_t(i / 2), 9, uint8_t(255 - i)};
    Active().DataHdrImg.ImgPal = Own;
    Show();
    EXPECT_EQ(LutOrigIndex, 3);
    Click(F, 5);
    F->btnCancel->click();
    EXPECT_TRUE(PalTablesEqual(Active().DataHdrImg.ImgPal, Own));

    // OK keeps the selection.
    Show();
    Click(F, 5);
    F->btnOk->click();
    EXPECT_FALSE(F->isVisible());
    EXPECT_TRUE(PalTablesEqual(Active().DataHdrImg.ImgPal, PalList[5].ArrPal));
    EXPECT_EQ(Active().DataHdrImg.IndexPalette, PalImageOwnTable);
    const auto Ev = Rec.Delivered();
    EXPECT_NE(std::find(Ev.begin(), Ev.end(), testutil::OnWnd({EvtWndRender, EvtBufPrm(Img), Img->iActImg})), Ev.end());
}

// A LUT window left shown comes back at the next start with its palettes
// listed, made by the registry from the layout, and so does Image > LUT then.
TEST_F(LutWindowTest, AWindowBroughtBackByTheLayoutListsThePalettes)
{
    LutRegisterCreator();
    const testutil::TShownInLayout Shown(LutFormGUID, QRect(50, 60, 420, 380));
    ASSERT_GE(Shown.Entry, 0);
    WndActivateSlot(WndActiveSlot);
    ASSERT_TRUE(LUTForm && LUTForm->isVisible());
    EXPECT_EQ(LUTForm->lstPaletteList->count(), PalListCount());
    LutShow();
    EXPECT_EQ(LUTForm->lstPaletteList->count(), PalListCount());
}

TEST_F(LutWindowTest, DeleteUserPalettes)
{
    for (const char *N : {"U1", "U2", "U3"})
        AddUserFile(QString::fromLatin1(N));
    PalListBuild();
    TLUTForm *F = Show();
    ASSERT_EQ(F->lstPaletteList->count(), 10);

    // Standard palettes cannot be deleted: no question.
    {
        TBoxAnswers Boxes{{true, {}}};
        Click(F, 2);
        F->btnDeletePalette->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(Boxes.Texts.isEmpty());
    }
    EXPECT_EQ(PalListCount(), 10);

    // In the middle the index stays and names the next palette; No keeps it.
    const int Middle = PalListFindName(QStringLiteral("U2"));
    ASSERT_GE(Middle, 7);
    Click(F, Middle);
    {
        TBoxAnswers Boxes{{false, {}}, {true, {}}};
        F->btnDeletePalette->click();
        EXPECT_EQ(PalListCount(), 10);
        F->btnDeletePalette->click();
        EXPECT_EQ(Boxes.Texts.value(1), QStringLiteral("Are you sure to delete palette \"U2\" from list?"));
    }
    EXPECT_EQ(PalListCount(), 9);
    EXPECT_FALSE(QFileInfo::exists(PalLutFolder() + QStringLiteral("U2.xml")));
    EXPECT_EQ(LutSelIndex, Middle);
    EXPECT_EQ(F->lstPaletteList->count(), 9);
    EXPECT_TRUE(PalTablesEqual(Active().DataHdrImg.ImgPal, PalList[size_t(Middle)].ArrPal));

    // The last one: the one before becomes the selection.
    Click(F, 8);
    {
        TBoxAnswers Boxes{{true, {}}};
        F->btnDeletePalette->click();
    }
    EXPECT_EQ(PalListCount(), 8);
    EXPECT_EQ(LutSelIndex, 7);
}

TEST_F(LutWindowTest, ImportAsksForANewNameAndExportWritesTheChosenName)
{
    const QString Outside = testutil::MakeTempFolder(QStringLiteral("ext")) + QStringLiteral("/");
    tPalette P = PalList[1];
    P.stName = QStringLiteral("From file");
    PalWriteFile(P, Outside + QStringLiteral("in.xml"));
    TLUTForm *F = Show();

    {
        // The name of an existing palette in other letters asks again, with
        // the file's name offered.
        TBoxAnswers Boxes{{true, QStringLiteral("SOLAR(standard)")}, {true, QStringLiteral("Mine")}};
        AnswerFileDialog(Outside + QStringLiteral("in.xml"));
        F->btnAddPalette->click();
        ASSERT_EQ(Boxes.Texts.size(), 2);
        EXPECT_EQ(Boxes.Texts[0], QStringLiteral("Enter name of palette"));
        EXPECT_EQ(Boxes.Texts[1], QStringLiteral("Palette with such name is already exist. Please, enter new name of palette"));
        EXPECT_EQ(Boxes.Offered[1], QStringLiteral("From file"));
    }
    const int Mine = PalListFindName(QStringLiteral("Mine"));
    ASSERT_EQ(Mine, 7);
    EXPECT_TRUE(QFileInfo::exists(PalLutFolder() + QStringLiteral("Mine.xml")));
    EXPECT_EQ(LutSelIndex, Mine);
    EXPECT_EQ(F->lstPaletteList->count(), 8);
    EXPECT_TRUE(PalTablesEqual(Active().DataHdrImg.ImgPal, PalList[1].ArrPal));

    // Cancel at the name question imports nothing.
    {
        TBoxAnswers Boxes{{false, {}}};
        AnswerFileDialog(Outside + QStringLiteral("in.xml"));
        F->btnAddPalette->click();
    }
    EXPECT_EQ(PalListCount(), 8);

    // Export "Red" as Warm.xml: named Warm, type 0, a table per channel.
    Click(F, 4);
    AnswerFileDialog(Outside + QStringLiteral("Warm.xml"));
    F->btnSavePalette->click();
    tPalette Back;
    ASSERT_TRUE(PalReadFile(Outside + QStringLiteral("Warm.xml"), Back));
    EXPECT_EQ(Back.stName, QStringLiteral("Warm"));
    EXPECT_EQ(Back.nType, 0);
    EXPECT_TRUE(PalTablesEqual(Back.ArrPal, PalList[4].ArrPal));
    EXPECT_EQ(PalListCount(), 8);
}

TEST_F(LutWindowTest, ChooserAnswersIndexOrMinusOne)
{
    TSelectPaletteForm *C = SelectPaletteFormGet();
    int32_t i = 2;
    testutil::WhenTopLevelShown<TSelectPaletteForm>([](TSelectPaletteForm &D) {
        EXPECT_EQ(D.lblPaletteName->text(), PalListGetName(2));
        D.btnCancel->click();
    });
    C->SelectActivePalette(i);
    EXPECT_EQ(i, -1);

    i = 0;
    testutil::WhenTopLevelShown<TSelectPaletteForm>([](TSelectPaletteForm &D) {
        QListWidget *L = D.lstSelectPalette;
        QTest::mouseClick(L->viewport(), Qt::LeftButton, {}, L->visualItemRect(L->item(5)).center());
        EXPECT_EQ(D.lblPaletteName->text(), PalListGetName(5));
        D.btnOk->click();
    });
    C->SelectActivePalette(i);
    EXPECT_EQ(i, 5);
}

} // namespace
