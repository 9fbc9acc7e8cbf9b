// The window layout files: the XML file of one slot written and read back,
// and the older binary file of all slots read from bytes written here.
#include "TestFiles.h"
#include "TestUtil.h"
#include "core/Errors_L.h"
#include "services/Service_L_Ctrl.h"
#include "services/WndFunc_L.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QtEndian>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>
#include <vector>

namespace {

// Two distinct GUIDs stand for two kinds of window, so a test can tell an entry bound by its GUID
// from one bound by its name or position.
const QString WndFuncLayoutGuidA = "{11111111-2222-3333-4444-555555555555}";
const QString WndFuncLayoutGuidB = "{66666666-7777-8888-9999-AAAAAAAAAAAA}";

using testutil::WriteFileBytes;

// Width and height come from the rectangle's size, not its right and bottom edges: QRect(1, 2, 3,
// 4) gives nWidth 3 and nHeight 4. Fields not set here keep the defaults of tWndHdr, which the
// saved file shows as zeros.
tWndHdr Placed(const QString &Name, const QString &GUID, QRect R)
{
    tWndHdr E;
    E.stFormName = Name;
    E.stGUID = GUID;
    E.nLeft = R.left();
    E.nTop = R.top();
    E.nWidth = R.width();
    E.nHeight = R.height();
    return E;
}

// The layout lives in globals: WndTables holds the entries of each slot, WndStackOrders the
// stacking, WndActiveSlot the slot in use. Saving writes one slot's table to a named file, and
// loading fills the tables from the files that match a pattern. Tests therefore reset the registry
// between the two steps, so that what they read afterwards can come only from the file. The
// fixture supplies a fresh registry and a folder for each test.
class WndLayoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry is shared by the whole process, so entries left by an earlier test are
        // dropped before a new one is set up.
        WndDone();
        WndInit();
        Dir = testutil::MakeTempFolder("wnd") + "/";
        // The loader puts the file number in place of %d. File numbers start at 1 and slots at 0,
        // so PCT_WND_1.xml belongs to slot 0.
        Pattern = Dir + "PCT_WND_%d.xml";
    }
    void TearDown() override
    {
        // The widgets are destroyed while the registry they were registered with still exists. The
        // WndInit below then leaves a fresh registry for whatever test runs next.
        Forms.clear();
        WndDone();
        WndInit();
    }
    // Takes the file number, not the slot: the file of slot 1 is SlotFile(2).
    QString SlotFile(int32_t Number) const { return Dir + QString("PCT_WND_%1.xml").arg(Number); }
    // Neither index is checked, so the entry must exist. A size ASSERT before the call turns a
    // missing entry into a test failure instead of an access out of range.
    static tWndHdr &At(int32_t Slot, int32_t Index) { return WndTables[size_t(Slot)][size_t(Index)]; }

    QString Dir, Pattern;
    // Owns the widgets a test registers; the tests themselves work with raw pointers into this
    // list.
    std::vector<std::unique_ptr<QWidget>> Forms;
};

TEST_F(WndLayoutTest, FileHoldsOneWindowElementPerPlacedEntryWithAttributesInOrder)
{
    // With twelve slots the valid indexes are 0 to 11, which makes the 12 used further down the
    // first one out of range.
    WndSetSlotCount(12);
    TArrWnd &T = WndTables[1];
    // The ampersand must be escaped in the attribute, and the negative left edge must keep its
    // sign.
    tWndHdr A = Placed("Info & Form", WndFuncLayoutGuidA, QRect(-10, 20, 300, 200));
    A.nTag = 5;
    A.nHorzScrollBarPos = 1;
    A.nVertScrollBarPos = 2;
    A.nWindowState = 2;
    // Any value but 0 counts as visible, so -1 is written as "true".
    A.bVisible = -1;
    // Each parameter becomes eight hex digits, lowest byte first: 0x12345678 gives 78563412, -1
    // gives FFFFFFFF and 256 gives 00010000. Six of them make the 48 digits of Params.
    A.nPrmArr = {1, -1, 0x12345678, 0, 0, 256};
    T.push_back(A);
    // Width and height add up to 0, so this entry has no placement and is left out of the file.
    T.push_back(Placed("NoPlace", WndFuncLayoutGuidB, QRect(0, 0, 0, 0)));
    T.push_back(Placed("Second", WndFuncLayoutGuidB, QRect(1, 2, 3, 4)));
    T.push_back(Placed("Negative", WndFuncLayoutGuidB, QRect(1, 2, 5, -5))); // 5 + -5 is no placement
    // A sum of 1 is enough for a placement, even with a height of 0. The empty GUID is still
    // written, as an empty attribute.
    T.push_back(Placed("Third", "", QRect(0, 0, 1, 0)));

    WndSavePlacements(SlotFile(2), 1);
    // The whole file is compared byte for byte, so attribute order, indentation and line ends are
    // part of the format. Three of the five entries appear, and no stacking elements, because the
    // slot's stack order is empty.
    const QByteArray Expected =
        "<?xml version=\"1.0\"?>\n"
        "<Wnd_Configuration>\n"
        "  <Window Name=\"Info &amp; Form\" GUID=\"{11111111-2222-3333-4444-555555555555}\" "
        "Left=\"-10\" Top=\"20\" Width=\"300\" Height=\"200\" Tag=\"5\" ScrollBar_Horz=\"1\" "
        "ScrollBar_Vert=\"2\" Window_State=\"2\" Visible=\"true\" "
        "Params=\"01000000FFFFFFFF785634120000000000000000" "00010000\"/>\n"
        "  <Window Name=\"Second\" GUID=\"{66666666-7777-8888-9999-AAAAAAAAAAAA}\" Left=\"1\" "
        "Top=\"2\" Width=\"3\" Height=\"4\" Tag=\"0\" ScrollBar_Horz=\"0\" ScrollBar_Vert=\"0\" "
        "Window_State=\"0\" Visible=\"false\" Params=\"" + QByteArray(48, '0') + "\"/>\n"
        "  <Window Name=\"Third\" GUID=\"\" Left=\"0\" Top=\"0\" Width=\"1\" Height=\"0\" Tag=\"0\" "
        "ScrollBar_Horz=\"0\" ScrollBar_Vert=\"0\" Window_State=\"0\" Visible=\"false\" Params=\"" +
        QByteArray(48, '0') + "\"/>\n"
        "</Wnd_Configuration>\n";
    EXPECT_EQ(testutil::ReadFileBytes(SlotFile(2)), Expected);

    // A slot that is not below the number of tables writes nothing.
    WndSavePlacements(SlotFile(13), 12);
    WndSavePlacements(SlotFile(14), -1);
    EXPECT_FALSE(QFile::exists(SlotFile(13)));
    EXPECT_FALSE(QFile::exists(SlotFile(14)));
}

TEST_F(WndLayoutTest, EveryValueComesBackFromTheFile)
{
    WndSetSlotCount(12);
    tWndHdr A = Placed("Info & Form", WndFuncLayoutGuidA, QRect(-10, 20, 300, 200));
    A.nTag = -5;
    A.nHorzScrollBarPos = 11;
    A.nVertScrollBarPos = 12;
    A.nWindowState = 1;
    A.bVisible = 1;
    // The extremes of int32_t show that no bit is lost on the way through the hex text.
    A.nPrmArr = {1, -1, 0x12345678, INT32_MIN, INT32_MAX, 256};
    WndTables[0].push_back(A);
    WndTables[0].push_back(Placed("Second", WndFuncLayoutGuidB, QRect(1, 2, 3, 4)));
    // Shown over an image window; the hidden second one has no place.
    WndStackOrders[0] = {{-1, -1, "Image window 2"}, {0, 0, QString()}, {0, 1, QString()}};
    WndSavePlacements(SlotFile(1), 0);

    // Empties the tables, so that the values checked below can come only from the file.
    WndDone();
    WndInit();
    ASSERT_TRUE(WndLoadPlacements(Pattern));
    ASSERT_EQ(WndTables.size(), 12u);
    ASSERT_EQ(WndTables[0].size(), 2u);
    const tWndHdr &R = At(0, 0);
    EXPECT_EQ(R.stFormName, A.stFormName);
    EXPECT_EQ(R.stGUID, A.stGUID);
    EXPECT_EQ(QRect(R.nLeft, R.nTop, R.nWidth, R.nHeight), QRect(-10, 20, 300, 200));
    EXPECT_EQ(R.nTag, -5);
    EXPECT_EQ(R.nHorzScrollBarPos, 11);
    EXPECT_EQ(R.nVertScrollBarPos, 12);
    EXPECT_EQ(R.nWindowState, 1);
    // The file stores just true or false, so the exact number is not promised after loading, only
    // that it is not 0.
    EXPECT_NE(R.bVisible, 0);
    EXPECT_EQ(R.nPrmArr, A.nPrmArr);
    EXPECT_EQ(At(0, 1).stFormName, "Second");
    EXPECT_EQ(At(0, 1).bVisible, 0);
    // Three targets went in and two come back: the one with index 1 points to the entry whose
    // bVisible is 0. The image window is found by its key, the registered window by its index with
    // an empty key.
    ASSERT_EQ(WndStackOrders[0].size(), 2u);
    EXPECT_EQ(WndStackOrders[0][0].Key, "Image window 2");
    EXPECT_EQ(WndStackOrders[0][1].Key, QString());
    EXPECT_EQ(WndStackOrders[0][1].Index, 0);
    EXPECT_TRUE(WndTables[1].empty());
}

TEST_F(WndLayoutTest, LoadedWindowsBindToCreatorsAndToKindsThatAlreadyHaveAForm)
{
    int Calls = 0;
    // Counts its calls, so that a load that opened a window would show at the end of the test.
    const TCreateForm Create = [&Calls]() -> QWidget * {
        ++Calls;
        return nullptr;
    };
    // Registering a creator already adds an entry to the tables, here index 0 of slot 0; the form
    // registered next takes index 1.
    WndRegisterCreator(Create, WndFuncLayoutGuidA);
    auto *Existing = new QWidget;
    Forms.emplace_back(Existing);
    Existing->setObjectName("ExistingForm");
    Existing->setGeometry(33, 44, 100, 100);
    // The entry takes over the form's geometry, which is where the left edge of 33 checked below
    // comes from.
    WndRegisterForm(Existing, WndFuncLayoutGuidB);
    WndTables[1].clear(); // slot 1: only what the file brings

    // The first element meets an entry that has a creator but no form, the second a GUID whose
    // entry already has a live form, and the third has neither a known GUID nor the usual element
    // name.
    WriteFileBytes(SlotFile(1), "<?xml version=\"1.0\"?>\n<Wnd_Configuration>\n"
                          "  <Window Name=\"Renamed\" GUID=\"" + WndFuncLayoutGuidA.toLower().toUtf8() +
                              "\" Left=\"5\" Width=\"10\" Height=\"10\"/>\n"
                          "  <Window Name=\"Another\" GUID=\"" + WndFuncLayoutGuidB.toUtf8() +
                              "\" Left=\"6\" Width=\"10\" Height=\"10\"/>\n"
                          "  <Other Name=\"AnyName\" GUID=\"\" Left=\"7\"/>\n"
                          "  <!-- a comment is not a window -->\n"
                          "</Wnd_Configuration>\n");
    WriteFileBytes(SlotFile(2), "<?xml version=\"1.0\"?>\n<Wnd_Configuration>\n"
                          "  <Window Name=\"Free\" GUID=\"" + WndFuncLayoutGuidA.toUtf8() + "\" Left=\"8\"/>\n"
                          "</Wnd_Configuration>\n");
    ASSERT_TRUE(WndLoadPlacements(Pattern));

    // Two entries were there before the load. "Renamed" fills the creator's entry, while "Another"
    // and "AnyName" are appended, which makes four.
    ASSERT_EQ(WndTables[0].size(), 4u);
    EXPECT_EQ(At(0, 0).stFormName, "Renamed") << "bound to the creator entry by GUID";
    EXPECT_EQ(At(0, 0).nLeft, 5);
    EXPECT_EQ(At(0, 1).pForm, Existing);
    EXPECT_EQ(At(0, 1).nLeft, 33) << "the form's own entry is untouched";
    EXPECT_EQ(At(0, 2).stFormName, "Another");
    EXPECT_EQ(At(0, 2).nLeft, 6);
    EXPECT_EQ(At(0, 2).pForm, nullptr);
    EXPECT_EQ(At(0, 3).stFormName, "AnyName") << "any element below the root is a window";
    EXPECT_EQ(At(0, 3).nLeft, 7);
    ASSERT_EQ(WndTables[1].size(), 1u);
    EXPECT_EQ(At(1, 0).stFormName, "Free");
    EXPECT_FALSE(At(1, 0).pCreateFormFunc) << "slot 1 had no entry of the creator";
    EXPECT_TRUE(At(0, 0).pCreateFormFunc);
    EXPECT_EQ(Calls, 0) << "loading applies nothing";
}

TEST_F(WndLayoutTest, MissingValuesTakeTheirDefaults)
{
    // The second element lacks nearly everything the first one has, so a value carried over from
    // the first would show in it.
    WriteFileBytes(SlotFile(1), "<?xml version=\"1.0\"?>\n<Wnd_Configuration>\n"
                          "  <Window Name=\"A\" Left=\"100\" Top=\"50\" Width=\"80.5\" Height=\"81.5\" "
                          "Tag=\"4\" Visible=\"true\" Params=\"07000000\"/>\n"
                          "  <Window Name=\"B\" Top=\"x\"/>\n"
                          "</Wnd_Configuration>\n");
    ASSERT_TRUE(WndLoadPlacements(Pattern));
    ASSERT_EQ(WndTables[0].size(), 2u);
    // Rounding halves upwards would give 81 for 80.5. Together with 81.5, which gives 82, the pair
    // tells the two rules apart.
    EXPECT_EQ(At(0, 0).nWidth, 80) << "rounded, halves to even";
    EXPECT_EQ(At(0, 0).nHeight, 82);
    // Eight digits fill one parameter, 07000000 being 7 with the lowest byte first; the other five
    // stay 0.
    EXPECT_EQ(At(0, 0).nPrmArr, (std::array<int32_t, 6>{7, 0, 0, 0, 0, 0}));
    // Nothing of the element before carries over.
    const tWndHdr &B = At(0, 1);
    // Top="x" is no number and counts as 0, like the attributes that are missing.
    EXPECT_EQ(QRect(B.nLeft, B.nTop, B.nWidth, B.nHeight), QRect(0, 0, 0, 0));
    EXPECT_EQ(B.nTag, 0);
    EXPECT_EQ(B.bVisible, 0);
    EXPECT_EQ(B.nPrmArr, (std::array<int32_t, 6>{}));
    EXPECT_EQ(B.stGUID, "");
}

TEST_F(WndLayoutTest, ParamsFillOnlyTheSixParameters)
{
    // The first case holds 29 bytes, of which the six parameters take 24. In "010" the pair 01
    // sets the lowest byte of the first parameter and the single digit left over is dropped.
    const struct {
        const char *Hex;
        std::array<int32_t, 6> Expected;
    } Cases[] = {
        {"0100000002000000030000000400000005000000060000000700000008", {1, 2, 3, 4, 5, 6}},
        {"ffffffff", {-1, 0, 0, 0, 0, 0}},
        {"01000000zz000000", {1, 0, 0, 0, 0, 0}}, // stops at the first pair that is not hex
        {"010", {1, 0, 0, 0, 0, 0}},
        {"", {}},
    };
    for (const auto &C : Cases) {
        // Each case starts with empty tables, so entry 0 is the element of its own file.
        WndDone();
        WndInit();
        WriteFileBytes(SlotFile(1), QByteArray("<Wnd_Configuration><Window Name=\"A\" Params=\"") + C.Hex +
                                  "\"/></Wnd_Configuration>");
        ASSERT_TRUE(WndLoadPlacements(Pattern));
        EXPECT_EQ(At(0, 0).nPrmArr, C.Expected) << C.Hex;
    }
}

TEST_F(WndLayoutTest, SlotsWithoutAFileKeepTheirTables)
{
    EXPECT_FALSE(WndLoadPlacements(Pattern)) << "no file at all";
    WndTables[0].push_back(Placed("Kept", WndFuncLayoutGuidA, QRect(1, 1, 1, 1)));
    // Files 2, 4 and 5 belong to slots 1, 3 and 4. The missing file 3 must not end the search
    // before file 4 is read.
    WriteFileBytes(SlotFile(2), "<Wnd_Configuration><Window Name=\"S1\"/></Wnd_Configuration>");
    WriteFileBytes(SlotFile(4), "<Wnd_Configuration><Window Name=\"S3\"/></Wnd_Configuration>");
    WriteFileBytes(SlotFile(5), "<OtherRoot><Window Name=\"S4\"/></OtherRoot>");
    EXPECT_TRUE(WndLoadPlacements(Pattern));
    EXPECT_EQ(WndTables[0].size(), 1u);
    EXPECT_EQ(At(1, 0).stFormName, "S1");
    EXPECT_TRUE(WndTables[2].empty());
    EXPECT_EQ(At(3, 0).stFormName, "S3");
    EXPECT_TRUE(WndTables[4].empty()) << "a file without the root element";

    // What is left is file 5, which exists but has another root; the result is true only if at
    // least one layout was taken.
    QFile::remove(SlotFile(2));
    QFile::remove(SlotFile(4));
    EXPECT_FALSE(WndLoadPlacements(Pattern)) << "only a file without the root";
}

// The settings folder is the user's: a "%" in it is no format specifier.
TEST_F(WndLayoutTest, FolderWithPercentSignsStoresAndLoads)
{
    // The second folder name contains a %d of its own, so the number must go into the file name's
    // %d and not into the first one found in the path.
    for (const char *Folder : {"100% done", "%d %s %%"}) {
        WndDone();
        WndInit();
        WndSetSlotCount(12);
        const QString In = testutil::MakeTempFolder(Folder) + "/";
        WndTables[1].push_back(Placed("Layout", WndFuncLayoutGuidA, QRect(5, 6, 70, 80)));
        WndSavePlacements(In + "PCT_WND_2.xml", 1);

        WndDone();
        WndInit();
        ASSERT_TRUE(WndLoadPlacements(In + "PCT_WND_%d.xml")) << Folder;
        ASSERT_EQ(WndTables[1].size(), 1u) << Folder;
        EXPECT_EQ(At(1, 0).stFormName, "Layout");
        EXPECT_EQ(QRect(At(1, 0).nLeft, At(1, 0).nTop, At(1, 0).nWidth, At(1, 0).nHeight),
                  QRect(5, 6, 70, 80));
    }
}

TEST_F(WndLayoutTest, SaveFailureReachesTheCaller)
{
    WndSetSlotCount(12);
    WndTables[0].push_back(Placed("A", WndFuncLayoutGuidA, QRect(1, 1, 1, 1)));
    try {
        // The folder "missing" is not created, so the file can't be opened for writing.
        WndSavePlacements(Dir + "missing/PCT_WND_1.xml", 0);
        FAIL() << "no exception";
    } catch (const EPictoraError &E) {
        // Only the start of the message is compared; the text after the path is left open.
        EXPECT_TRUE(QString(E.what()).startsWith("Can not save file \"" + Dir + "missing/PCT_WND_1.xml\""))
            << E.what();
    }
}

// ---- the older binary file ----

class LegacyFile {
public:
    // The header is 16 bytes, four little-endian integers with the slot count at offset 4, the
    // records per slot at 8 and the active slot at 12. Records follow directly, all those of slot
    // 0 first, so the caller must add them in that order.
    LegacyFile(int32_t Slots, int32_t PerSlot, int32_t Active)
    {
        Int(0);
        Int(Slots);
        Int(PerSlot);
        Int(Active);
    }
    // One record as a test describes it. Values 0 to 3 are left, top, width and height, 4 is the
    // tag and 8 the visibility.
    struct Rec {
        QByteArray Name;
        // Any other value lets a test claim a length that does not match the name's bytes.
        int LengthByte = -1; // -1: the name's length
        int32_t Values[9] = {};
        int32_t Prm[6] = {};
    };
    void Add(const Rec &R)
    {
        // The 100 bytes are 8 of filler, 1 length byte, 31 for the name, 36 for the nine values
        // from offset 40 and 24 for the six parameters from offset 76.
        QByteArray B(100, '\0');
        B.replace(0, 8, "UNUSED..");
        B[8] = char(R.LengthByte >= 0 ? R.LengthByte : R.Name.size());
        // Replaces as many bytes as the name has, so the record stays 100 bytes long. The name
        // must not exceed 31 bytes, or the values written next overwrite its end.
        B.replace(9, R.Name.size(), R.Name);
        for (int i = 0; i < 9; ++i)
            qToLittleEndian<int32_t>(R.Values[i], B.data() + 40 + 4 * i);
        for (int i = 0; i < 6; ++i)
            qToLittleEndian<int32_t>(R.Prm[i], B.data() + 76 + 4 * i);
        Bytes += B;
    }
    QByteArray Bytes;

private:
    void Int(int32_t V)
    {
        char B[4];
        qToLittleEndian<int32_t>(V, B);
        // The length is given explicitly because the bytes may be zero, and text without a length
        // would end at the first of them.
        Bytes.append(B, 4);
    }
};

TEST_F(WndLayoutTest, LegacyFileFillsEverySlotAndAppliesTheActiveOne)
{
    auto *Form = new QWidget;
    Forms.emplace_back(Form);
    Form->setObjectName("InfoForm");
    WndRegisterForm(Form, WndFuncLayoutGuidA);

    LegacyFile L(12, 2, 3);
    for (int s = 0; s < 12; ++s) {
        LegacyFile::Rec Info;
        // The reader cuts the name at the underscore and turns it to upper case, giving INFOFORM,
        // which still finds the entry of the form named InfoForm.
        Info.Name = "infoform_12";
        Info.Values[0] = 100 + s;                    // left
        Info.Values[1] = 30;                          // top
        Info.Values[2] = 220;                         // width
        Info.Values[3] = 130;                         // height
        Info.Values[4] = 9;                           // tag
        Info.Values[8] = s == 3 ? 5 : 0;              // visible: any value but 0
        Info.Prm[0] = s;
        L.Add(Info);
        LegacyFile::Rec Other;
        Other.Name = QByteArray("\xe9t\xe9_x", 5);   // ANSI "été_x"
        Other.Values[2] = 10;
        L.Add(Other);
    }
    WriteFileBytes(Dir + "PCT_WND.CFG", L.Bytes);
    // Unlike loading the XML files, this call also applies the active slot to the windows.
    ASSERT_TRUE(WndReadLegacyPlacements(Dir + "PCT_WND.CFG"));

    EXPECT_EQ(WndActiveSlot, 3);
    for (int32_t s = 0; s < 12; ++s) {
        ASSERT_EQ(WndTables[size_t(s)].size(), 2u) << s;
        const tWndHdr &E = At(s, 0);
        EXPECT_EQ(E.stFormName, "INFOFORM");
        // The records carry no GUID; the one from the registration must survive when a record is
        // matched by its name.
        EXPECT_EQ(E.stGUID, WndFuncLayoutGuidA) << "the GUID stays";
        EXPECT_EQ(E.nLeft, 100 + s);
        EXPECT_EQ(E.nTag, 9);
        EXPECT_EQ(E.nPrmArr[0], s);
        // The bytes c3 89 are É in UTF-8: the name was decoded as ANSI text, raised to upper case
        // and cut before "_x".
        EXPECT_EQ(At(s, 1).stFormName, QString::fromUtf8("\xc3\x89T\xc3\x89"));
        EXPECT_EQ(At(s, 1).nWidth, 10);
    }
    EXPECT_EQ(At(3, 0).pForm, Form);
    EXPECT_TRUE(Form->isVisible()) << "the active slot was applied";
    // The stored place is that of the frame, but the stored size is that of the contents. The left
    // edge is 100 + 3 for slot 3.
    EXPECT_EQ(QRect(Form->frameGeometry().topLeft(), Form->size()), QRect(103, 30, 220, 130));
}

TEST_F(WndLayoutTest, LegacyNameLengthIsKeptInsideItsField)
{
    LegacyFile L(12, 1, 0);
    for (int s = 0; s < 12; ++s) {
        LegacyFile::Rec R;
        R.Name = QByteArray(31, 'N');
        // Claims 255 characters where the field holds 31.
        R.LengthByte = 255;
        L.Add(R);
    }
    // The bytes after the field (the left edge) must not become part of the name.
    for (int s = 0; s < 12; ++s)
        qToLittleEndian<int32_t>(0x41414141, L.Bytes.data() + 16 + 100 * s + 40);
    WriteFileBytes(Dir + "PCT_WND.CFG", L.Bytes);
    ASSERT_TRUE(WndReadLegacyPlacements(Dir + "PCT_WND.CFG"));
    EXPECT_EQ(At(0, 0).stFormName, QString(31, 'N'));
    // The same four bytes are still read as the left edge, here in the last of the twelve slots.
    EXPECT_EQ(At(11, 0).nLeft, 0x41414141);
}

TEST_F(WndLayoutTest, LegacyHeaderThatDoesNotMatchIsIgnoredWhole)
{
    // The first case has ten full records of 100 bytes behind its header, so its length is
    // consistent and only the slot count of 10 rules it out. The short header has 10 of its 16
    // bytes.
    const struct {
        const char *What;
        QByteArray Bytes;
        // The expected return value: it tells that the file could be opened, not that anything in
        // it was used.
        bool Opens;
    } Cases[] = {
        {"ten slots", LegacyFile(10, 1, 4).Bytes + QByteArray(1000, '\x01'), true},
        {"negative record count", LegacyFile(12, -1, 4).Bytes, true},
        {"short header", LegacyFile(12, 1, 4).Bytes.left(10), true},
        {"empty file", QByteArray(), true},
    };
    for (const auto &C : Cases) {
        WndDone();
        WndInit();
        // Differs from the 4 in the headers, so a header taken in part would show.
        WndActiveSlot = 1;
        WriteFileBytes(Dir + "PCT_WND.CFG", C.Bytes);
        EXPECT_EQ(WndReadLegacyPlacements(Dir + "PCT_WND.CFG"), C.Opens) << C.What;
        EXPECT_EQ(WndActiveSlot, 1) << C.What;
        ASSERT_EQ(WndTables.size(), 12u);
        for (const TArrWnd &T : WndTables)
            EXPECT_TRUE(T.empty()) << C.What;
    }
    EXPECT_FALSE(WndReadLegacyPlacements(Dir + "none.CFG"));
}

TEST_F(WndLayoutTest, LegacyRecordsCutShortAreSkipped)
{
    LegacyFile L(12, 3, 12); // an active slot out of range is not taken
    LegacyFile::Rec R;
    R.Name = "A";
    R.Values[2] = 7;
    L.Add(R);
    R.Name = "B";
    L.Add(R);
    // Has 60 of its 100 bytes, and slots 1 to 11 have none at all. Both complete records before it
    // must still be taken.
    L.Bytes += QByteArray(60, '\0'); // the third record of slot 0 is incomplete
    WndActiveSlot = 2;
    WriteFileBytes(Dir + "PCT_WND.CFG", L.Bytes);
    ASSERT_TRUE(WndReadLegacyPlacements(Dir + "PCT_WND.CFG"));
    EXPECT_EQ(WndActiveSlot, 2);
    ASSERT_EQ(WndTables[0].size(), 2u);
    EXPECT_EQ(At(0, 1).stFormName, "B");
    EXPECT_TRUE(WndTables[1].empty());
}

// ---- the whole road: windows closed and opened again where they were ----

class TLayoutForm : public QWidget {
public:
    // Follows the order a form needs: name and design geometry first, then the registration that
    // reads them, then the restore. A geometry set after the restore would overwrite the stored
    // place.
    TLayoutForm(const QString &Name, const QString &GUID)
    {
        setObjectName(Name);
        setGeometry(10, 10, 150, 100); // the design place
        WndRegisterForm(this, GUID);
        WndRestoreForm(this);
    }
};

TEST_F(WndLayoutTest, WindowsReopenWhereTheyWereClosed)
{
    std::unique_ptr<QWidget> First, Second;
    // Run once per simulated start. The creators keep the new window in First or Second, which own
    // it, and hand the registry a plain pointer.
    const auto Register = [&] {
        WndRegisterCreator([&]() -> QWidget * {
            First = std::make_unique<TLayoutForm>("MeasureForm", WndFuncLayoutGuidA);
            return First.get();
        }, WndFuncLayoutGuidA);
        WndRegisterCreator([&]() -> QWidget * {
            Second = std::make_unique<TLayoutForm>("PeakForm", WndFuncLayoutGuidB);
            return Second.get();
        }, WndFuncLayoutGuidB);
    };
    // First run: the user opens both windows and moves them; configuration 2
    // (slot 1) is active.
    Register();
    WndActivateSlot(1);
    First.reset(new TLayoutForm("MeasureForm", WndFuncLayoutGuidA));
    Second.reset(new TLayoutForm("PeakForm", WndFuncLayoutGuidB));
    First->setGeometry(120, 90, 310, 205);
    First->show();
    Second->setGeometry(260, 140, 180, 160);
    Second->show();
    WndSetFormTag(Second.get(), 4);
    // Brings the places of the live windows into the tables. The save that follows writes what the
    // tables hold, so without this step the moves above would be missing from the file.
    WndStorePlacements(-1);
    WndSavePlacements(Dir + "PCT_WND_2.xml", WndActiveSlot);
    // With the windows gone and the registry reset, the next run can get them back only through
    // the creators.
    First.reset();
    Second.reset();
    WndDone();
    WndInit();

    // Next run: the same start-up.
    Register();
    ASSERT_TRUE(WndLoadPlacements(Pattern));
    EXPECT_EQ(First, nullptr);
    // Activating the slot calls the creators of the entries stored as visible; the load before it
    // has opened nothing.
    WndActivateSlot(1);
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Second, nullptr);
    EXPECT_TRUE(First->isVisible());
    EXPECT_TRUE(Second->isVisible());
    EXPECT_EQ(First->geometry(), QRect(120, 90, 310, 205));
    EXPECT_EQ(Second->geometry(), QRect(260, 140, 180, 160));
    EXPECT_EQ(At(1, 1).nTag, 4);
    EXPECT_EQ(At(1, 0).pForm, First.get());
    First.reset();
    Second.reset();
}

} // namespace

// The shown windows of a layout come back stacked as the user left them,
// bottom to top, through the file; a hidden one has no place in the order.
TEST_F(WndLayoutTest, ShownWindowsComeBackInTheStackingOrderTheyWereLeftIn)
{
    SvcCtrlInit();
    const QString Guids[] = {"{0B0B0B0B-0000-0000-0000-000000000001}", "{0B0B0B0B-0000-0000-0000-000000000002}",
                             "{0B0B0B0B-0000-0000-0000-000000000003}", "{0B0B0B0B-0000-0000-0000-000000000004}"};
    std::vector<QWidget *> F;
    for (int i = 0; i < 4; ++i) {
        Forms.push_back(std::make_unique<QWidget>());
        F.push_back(Forms.back().get());
        F[size_t(i)]->setObjectName(QStringLiteral("Stacked%1").arg(i));
        F[size_t(i)]->setGeometry(40 + 30 * i, 60, 200, 120);
        WndRegisterForm(F[size_t(i)], Guids[i]);
    }
    for (int i = 0; i < 3; ++i)
        F[size_t(i)]->show();
    // The first one brought up again: the order is 1, 2, 0 from the bottom.
    SvcBringUpForm(F[0]);
    WndStorePlacements(-1);
    WndSavePlacements(SlotFile(1), 0);
    // Gives a window's place in the stored order, counted from 1 at the bottom, 0 if its entry has
    // no place there, or -1 if its GUID is not found.
    const auto Z = [&](int i) {
        int32_t Index = -1;
        if (!WndFindByGUID(0, Guids[i], Index))
            return -1;
        const std::vector<TWndStackTarget> &O = WndStackOrders[0];
        const auto At = std::find_if(O.begin(), O.end(), [Index](const TWndStackTarget &T) { return T.Index == Index; });
        return At == O.end() ? 0 : int(At - O.begin()) + 1;
    };
    EXPECT_LT(0, Z(1));
    EXPECT_LT(Z(1), Z(2));
    EXPECT_LT(Z(2), Z(0));
    // 0 and not -1: the window that was not shown has an entry in the table but no place in the
    // order.
    EXPECT_EQ(Z(3), 0);

    // Shown in another order, then the layout read back and applied.
    for (QWidget *W : F)
        W->hide();
    // Leaves 2, 1, 0 from bottom to top, while the file says 1, 2, 0. Window 0 is on top either
    // way, so the two below it show whether the order was really applied.
    for (int i = 2; i >= 0; --i)
        F[size_t(i)]->show();
    ASSERT_TRUE(WndLoadPlacements(Pattern));
    WndActivateSlot(0);
    std::vector<QWidget *> Order;
    for (QWidget *W : SvcWindowStack())
        if (std::find(F.begin(), F.end(), W) != F.end() && W->isVisible())
            Order.push_back(W);
    EXPECT_EQ(Order, (std::vector<QWidget *>{F[0], F[2], F[1]})) << "topmost first";
    EXPECT_FALSE(F[3]->isVisible());
}

// Image windows, outside the registry, keep their places in the order by the
// key the hook gives them; a window marked as not shown again (a gallery) is
// written hidden. A start holds the stacking until it has shown what it opens
// itself: a window of the order that shows only after the layout was applied
// still ends in its place, and one that the start did not show (an image of
// the last session not opened again) is not waited for. What the user
// activates meanwhile stays on top.
TEST_F(WndLayoutTest, ImageWindowsAndLateWindowsComeBackInTheOrderTheyWereLeftIn)
{
    SvcCtrlInit();
    // The key comes from a property that only the image windows set; for registered windows the
    // hook returns an empty string.
    const testutil::TKeep<std::function<QString(const QWidget *)>> KeepHook(
        WndStackKeyHook, [](const QWidget *W) { return W->property("TestKey").toString(); });
    const QString Guids[] = {"{0C0C0C0C-0000-0000-0000-000000000001}", "{0C0C0C0C-0000-0000-0000-000000000002}",
                             "{0C0C0C0C-0000-0000-0000-000000000003}"};
    // Shows and activations reach the stacking as in the program.
    WndPlacementInstall();
    // Registered 0..2 (2 is a gallery), image windows 3, 4 and 5.
    std::vector<QWidget *> F;
    for (int i = 0; i < 6; ++i) {
        Forms.push_back(std::make_unique<QWidget>());
        F.push_back(Forms.back().get());
        F.back()->setObjectName(QStringLiteral("Keyed%1").arg(i));
        F.back()->setGeometry(40 + 30 * i, 60, 200, 120);
    }
    F[2]->setProperty(WndPropNotReshown, true);
    for (int i = 0; i < 3; ++i)
        WndRegisterForm(F[size_t(i)], Guids[i]);
    // Holds the characters that must be escaped in an XML attribute, so that the key survives
    // being written and read.
    F[3]->setProperty("TestKey", QStringLiteral("Image \"1\" & <2>"));
    F[4]->setProperty("TestKey", QStringLiteral("Image 3"));
    F[5]->setProperty("TestKey", QStringLiteral("Image 5"));
    // Left bottom to top: 3, 1, 5, 2, 4, 0.
    for (int i : {3, 1, 5, 2, 4, 0})
        SvcBringUpForm(F[size_t(i)]);
    WndStorePlacements(-1);
    WndSavePlacements(SlotFile(1), 0);
    const QString Text = QString::fromUtf8(testutil::ReadFileBytes(SlotFile(1)));
    EXPECT_TRUE(Text.contains(QStringLiteral("<Stacked_Window Key=\"Image &quot;1&quot; &amp; &lt;2&gt;\"")));
    EXPECT_TRUE(Text.contains(QRegularExpression(QStringLiteral("Name=\"Keyed2\"[^>]*Visible=\"false\""))))
        << "a gallery's window is not written as shown";

    // A fresh start: the layout read and applied while the start holds the
    // stacking, the first window and one image window there, another shown
    // later by the start; the image window of slot 5 does not come back.
    for (QWidget *W : F)
        W->hide();
    WndDone();
    WndInit();
    for (int i = 0; i < 3; ++i)
        WndRegisterForm(F[size_t(i)], Guids[i]);
    ASSERT_TRUE(WndLoadPlacements(Pattern));
    // Six windows were left open. Without the gallery the order from the bottom is 3, 1, 5, 4, 0.
    ASSERT_EQ(WndStackOrders[0].size(), 5u) << "the gallery, written hidden, has no place";
    // Must come before the first window is shown, so that the order is settled only at the release
    // and can include windows that appear in between.
    WndStackHold();
    F[4]->show();
    WndActivateSlot(0);
    EXPECT_FALSE(F[2]->isVisible());
    F[3]->show();
    EXPECT_TRUE(WndStackPending()) << "the start has not shown all it opens";
    WndStackRelease();
    // The release does not have to finish the stacking at once, so the test lets events run until
    // nothing is pending, for five seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([] { return !WndStackPending(); }, 5000));
    const auto Order = [&F] {
        std::vector<QWidget *> R;
        for (QWidget *W : SvcWindowStack())
            if (std::find(F.begin(), F.end(), W) != F.end() && W->isVisible())
                R.push_back(W);
        return R;
    };
    // Window 5 was not shown, which leaves 3, 1, 4, 0 from the bottom; read from the top that is
    // 0, 4, 1, 3.
    EXPECT_EQ(Order(), (std::vector<QWidget *>{F[0], F[4], F[1], F[3]})) << "topmost first";

    // Again, with the user at work before the start is over: the window he
    // activates stays in front of the restored ones.
    for (QWidget *W : F)
        W->hide();
    WndStackHold();
    WndActivateSlot(0);
    F[4]->show();
    EXPECT_TRUE(F[0]->testAttribute(Qt::WA_ShowWithoutActivating)) << "a window of the start took the keyboard";
    EXPECT_TRUE(F[4]->testAttribute(Qt::WA_ShowWithoutActivating));
    QTest::keyClick(F[1], Qt::Key_Down); // the test's keys come as the user's
    // What shows while the start is not over leaves the keyboard alone: what
    // the start still shows, and what the user opens, which comes up over
    // the order when the start is over.
    F[3]->show();
    EXPECT_TRUE(F[3]->testAttribute(Qt::WA_ShowWithoutActivating));
    // Neither registered nor given a key, so the stored order knows nothing of it.
    QWidget Opened;
    Opened.show();
    EXPECT_TRUE(Opened.testAttribute(Qt::WA_ShowWithoutActivating));
    SvcBringUpForm(F[1]);
    // Sent directly, so that the activation reaches the window whatever the window system does
    // with focus.
    QEvent Activated(QEvent::WindowActivate);
    QApplication::sendEvent(F[1], &Activated);
    WndStackRelease();
    ASSERT_TRUE(QTest::qWaitFor([] { return !WndStackPending(); }, 5000));
    ASSERT_EQ(Order().size(), 4u);
    EXPECT_EQ(Order().front(), F[1]) << "the window the user activated is not in front";
    const std::vector<QWidget *> All = SvcWindowStack();
    // The list starts with the topmost window, so the smaller position is the higher window.
    EXPECT_LT(std::find(All.begin(), All.end(), &Opened), std::find(All.begin(), All.end(), F[0]))
        << "the window the user opened lies under the restored ones";
    // The attribute may last only as long as the hold; left set, it would keep a window from
    // taking the keyboard the next time it is shown.
    for (QWidget *W : {F[0], F[3], F[4], &Opened})
        EXPECT_FALSE(W->testAttribute(Qt::WA_ShowWithoutActivating)) << "shown again, it would not take the keyboard";
    // The fixture does not undo the install, so the test has to.
    WndPlacementUninstall();
}
