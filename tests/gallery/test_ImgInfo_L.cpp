// The image information rows without the window: fill rules, editing
// rules, the report table cut from the grid's text, the stored edits.
#include "gallery/ImgInfo_L.h"

#include "core/Metric_H.h"

#include <gtest/gtest.h>

namespace {

// A missing row yields a marker text instead of a null pointer, so a comparison fails with a
// readable message.
QVariant ValueOf(const TImgInfoFill &F, const char *Ident)
{
    const TImgInfoValue *V = F.Find(Ident);
    return V ? V->Value : QVariant(QStringLiteral("<none>"));
}
// Returns the row's shown state, with -2 for a row that is not in the fill at all. This keeps
// "absent" apart from "present but hidden", which is 0.
int ShownOf(const TImgInfoFill &F, const QString &Ident)
{
    const TImgInfoValue *V = F.Find(Ident);
    return V ? V->Shown : -2;
}
// Groups are kept in a list of their own beside the rows, so they are searched here by identifier;
// -1 means not found.
int GroupOf(const TImgInfoFill &F, const char *Ident)
{
    for (const TImgInfoGroupState &G : F.Groups)
        if (G.Ident == Ident)
            return G.Shown;
    return -1;
}

TEST(ImgInfoFill, MagnificationTexts)
{
    // A magnification of 0 gives a question mark. A name that is itself a number stands alone,
    // even if it differs from the value, as "2.5" does for 25000, and an empty name gives an empty
    // text. Other names get the value in brackets, rounded to the given digits without trailing
    // zeros: 12500.125 with one digit becomes 12500.1.
    const struct {
        double Magn;
        const char *Name;
        int Digits;
        const char *Want;
    } Cases[] = {{0, "", 2, "?"},          {1.0, "x", 2, "x"},           {25000, "25000", 2, "25000"},
                 {25000, "2.5", 2, "2.5"}, {25000, "", 2, ""},           {25000, "SA 25k", 2, "SA 25k (25000)"},
                 {12500.5, "SA 25k", 2, "SA 25k (12500.5)"}, {12500.125, "SA", 1, "SA (12500.1)"}};
    for (const auto &C : Cases)
        EXPECT_EQ(ImgInfoMagnificationText(C.Magn, C.Name, C.Digits), C.Want) << C.Magn << " " << C.Name;
}

TEST(ImgInfoFill, TypeTextByFirstFlagBit)
{
    // When several type flags are set, one wins over the rest: 64-bit float over 8-bit data,
    // 32-bit float over 16-bit, and 16-bit over 8-bit. The second argument chooses between the
    // monochrome and the RGB wording.
    EXPECT_EQ(ImgInfoTypeText(fhiData8 | fhiFloat64, 0), "Monochrome(64-bits)");
    EXPECT_EQ(ImgInfoTypeText(fhiData16 | fhiFloat32, 8), "RGB float");
    EXPECT_EQ(ImgInfoTypeText(fhiData16 | fhiData8, 8), "RGB48");
    EXPECT_EQ(ImgInfoTypeText(fhiData8, 0), "Monochrome( 8-bits)");
    EXPECT_EQ(ImgInfoTypeText(fhiData8, 8), "RGB24");
    EXPECT_EQ(ImgInfoTypeText(0, 0), "Monochrome");
    EXPECT_EQ(ImgInfoTypeText(0, 8), "RGB");
}

TEST(ImgInfoFill, RowsFromHeaders)
{
    TDataHdrImg D;
    TFileHdrImg F;
    F.Flags = fhiData16;
    D.Xsize = 640;
    D.Ysize = 480;
    D.DataExposure = 1500;
    // Volts in the header, kilovolts in the row: 200500 is shown as 200.5.
    D.EMSHightVoltage = 200500;
    // Any factor that is neither 0 nor 1 should count as a calibration; both of those values are
    // tried further down.
    D.MetricCoeffX = 0.25f;
    D.HorzGrpImg = 2;
    D.VertGrpImg = 4;
    D.nDriftShiftX = -3;
    D.nDriftShiftY = 7;
    D.bWasShifted = 1;
    D.AuthorCreator = "Zo\xEB";
    D.ImageShiftPosX = 0;
    D.ImageShiftPosY = 5;
    D.LongComment = "c";
    TImgInfoFillOptions O;
    O.ShowHiddenInfo = true;
    // No conversion functions are set in the options yet, so width and height come out as plain
    // pixel counts.
    TImgInfoFill R = ImgInfoFillValues("/data/run 1/img.tif", D, F, O);
    EXPECT_EQ(ValueOf(R, "ImgInfo.Name"), "img.tif");
    EXPECT_EQ(ValueOf(R, "ImgInfo.Path"), "/data/run 1/");
    EXPECT_EQ(ValueOf(R, "ImgInfo.General.Exposure").toInt(), 2); // 1.5 ms, halves to even
    EXPECT_EQ(ValueOf(R, "ImgInfo.General.HighVoltage").toDouble(), 200.5);
    EXPECT_EQ(ValueOf(R, "ImgInfo.General.Size"), "640x480");
    EXPECT_EQ(ValueOf(R, "ImgInfo.Special.Binning"), "2:4");
    EXPECT_EQ(ValueOf(R, "ImgInfo.Special.Shift"), "-3:7");
    EXPECT_TRUE(R.ShiftResetEnabled);
    EXPECT_TRUE(ValueOf(R, "ImgInfo.Special.Calibrated").toBool());
    EXPECT_EQ(ValueOf(R, "ImgInfo.Author"), QString::fromUtf8("Zoë"));
    EXPECT_EQ(R.Comment, "c");
    // A file shown for another window: pixel counts, whatever image the window showed last.
    const TImgInfoValue *W = R.Find("ImgInfo.General.Width");
    ASSERT_TRUE(W);
    EXPECT_EQ(W->Value, "640");
    // The unit text carries <$ and $> marks, which the caption must not show, so they are taken
    // out of the expected text too.
    EXPECT_EQ(W->Caption, "Width, " + MetricLengthUnitText(0).remove("<$").remove("$>"));
    // Magnification and camera length exclude each other: this image shows the first, and once the
    // centred FFT flag is set below the second takes its place.
    EXPECT_EQ(ShownOf(R, "ImgInfo.General.Magnification"), 1);
    EXPECT_EQ(ShownOf(R, "ImgInfo.General.CameraLength"), 0);
    // Image shift (0, 5) stays hidden; the goniometer shows with hidden information.
    EXPECT_EQ(GroupOf(R, "ImgInfo.ImageShift"), 0);
    EXPECT_EQ(GroupOf(R, "ImgInfo.Goniometer"), 1);
    EXPECT_EQ(ShownOf(R, "ImgInfo.Special.Microscope.Info"), 1);

    // Different factors for the two axes reveal a mix-up: 640 * 0.5 is 320 and 480 / 3 is 160.
    O.MetricX = [](double X) { return X * 0.5; };
    O.MetricY = [](double Y) { return Y / 3; };
    O.MetricUnit = 3;
    D.MetricCoeffX = 1;
    F.Flags |= fhiFFTCentred;
    O.ShowHiddenInfo = false;
    R = ImgInfoFillValues("img.tif", D, F, O);
    // A file name without a folder leaves the path empty, with no lone slash.
    EXPECT_EQ(ValueOf(R, "ImgInfo.Path"), "");
    EXPECT_EQ(ValueOf(R, "ImgInfo.General.Width"), "320");
    EXPECT_EQ(ValueOf(R, "ImgInfo.General.Height"), "160");
    EXPECT_FALSE(ValueOf(R, "ImgInfo.Special.Calibrated").toBool());
    EXPECT_EQ(ShownOf(R, "ImgInfo.General.Magnification"), 0);
    EXPECT_EQ(ShownOf(R, "ImgInfo.General.CameraLength"), 1);
    EXPECT_EQ(GroupOf(R, "ImgInfo.Goniometer"), 0);
    EXPECT_EQ(GroupOf(R, "ImgInfo.ComputerInfo"), 0);
    EXPECT_EQ(ShownOf(R, "ImgInfo.Special.Microscope.Info"), 0);
    // Zero means that no factor was stored, and like 1 it does not count as calibrated.
    D.MetricCoeffX = 0;
    EXPECT_FALSE(ValueOf(ImgInfoFillValues("a", D, F, O), "ImgInfo.Special.Calibrated").toBool());
}

TEST(ImgInfoFill, ComputerInformation)
{
    QString Xml = "<ComputerInfo>";
    // Twelve items against ten rows: items 1 to 10 are filled in order, with the element name as
    // caption, and the rest are left out.
    for (int i = 1; i <= 12; ++i)
        Xml += QString("<Item%1>v%1</Item%1>").arg(i);
    Xml += "<Empty/></ComputerInfo>";
    TDataHdrImg D;
    D.ComputerInfo = Xml;
    TImgInfoFillOptions O;
    O.ShowHiddenInfo = O.ShowComputerInfo = true;
    TImgInfoFill R = ImgInfoFillValues("a.tif", D, {}, O);
    EXPECT_EQ(GroupOf(R, "ImgInfo.ComputerInfo"), 1);
    for (int i = 1; i <= 10; ++i) {
        const TImgInfoValue *V = R.Find(QString("ImgInfo.ComputerInfo.%1").arg(i));
        ASSERT_TRUE(V);
        EXPECT_EQ(V->Caption, QString("Item%1").arg(i));
        EXPECT_EQ(V->Value, QString("v%1").arg(i));
        EXPECT_EQ(V->Shown, 1);
    }
    EXPECT_FALSE(R.Find("ImgInfo.ComputerInfo.11"));

    // A root that is never closed, a root without any text in it and a root with another name.
    // Each must hide the group without stopping the fill, which the specimen row shows.
    for (const char *Bad : {"<ComputerInfo><A>x</A>", "<ComputerInfo><Empty/></ComputerInfo>", "<Other><A>x</A></Other>"}) {
        D.ComputerInfo = Bad;
        D.Specimen = "after";
        R = ImgInfoFillValues("a.tif", D, {}, O);
        EXPECT_EQ(GroupOf(R, "ImgInfo.ComputerInfo"), 0) << Bad;
        // 0 and not -2: the row is still part of the fill and is explicitly hidden, so a grid that
        // showed it for an earlier image can take it away.
        EXPECT_EQ(ShownOf(R, "ImgInfo.ComputerInfo.1"), 0) << Bad;
        EXPECT_EQ(ValueOf(R, "ImgInfo.Specimen"), "after");
    }
}

TEST(ImgInfoFill, CreatedFollowsTheClock)
{
    const TDateTime T = PlatDateTimeFromQt(QDateTime(QDate(2024, 2, 3), QTime(15, 4, 5)));
    // The expected date uses the same format setting as the code, so the test does not depend on
    // the machine's locale.
    const QString Date = PlatFormatDateTime(FormatSettings.ShortDateFormat, T);
    // The 24-hour form ends in a space, in the place where the 12-hour form has AM or PM.
    EXPECT_EQ(ImgInfoCreatedText(T, false), Date + " 15:04:05 ");
    EXPECT_EQ(ImgInfoCreatedText(T, true), Date + " 3:04:05 PM");
}

TEST(ImgInfoRules, ReadOnlyByEditabilityAndServiceView)
{
    // The four flags follow the order of the four calls below. The author's identifier is in lower
    // case on purpose, as the lookup must ignore case. Path, computer and microscope rows are
    // never locked by this rule, and the creation time always is.
    const struct {
        const char *Ident;
        bool Plain, Service, Foreign, ForeignService;
    } Rows[] = {
        // read-only when: editable, editable + service, not editable, not editable + service
        {"ImgInfo.Name", false, false, true, true},
        {"imginfo.author", false, false, true, true},
        {"ImgInfo.General.Magnification", true, false, true, true},
        {"ImgInfo.Special.Encrypted", true, false, true, true},
        {"ImgInfo.Path", false, false, false, false},
        {"ImgInfo.ComputerInfo.3", false, false, false, false},
        {"ImgInfo.Special.Microscope.Info", false, false, false, false},
        {"ImgInfo.General.Created", true, true, true, true},
    };
    for (const auto &R : Rows) {
        SCOPED_TRACE(R.Ident);
        EXPECT_EQ(ImgInfoRowReadOnly(R.Ident, true, false), R.Plain);
        EXPECT_EQ(ImgInfoRowReadOnly(R.Ident, true, true), R.Service);
        EXPECT_EQ(ImgInfoRowReadOnly(R.Ident, false, false), R.Foreign);
        EXPECT_EQ(ImgInfoRowReadOnly(R.Ident, false, true), R.ForeignService);
    }
}

// The grid text as the property grid gives it.
const QString GridText = "Name\t\t\timg.tif\r"
                         "Path\t\t\t/d/\r"
                         "General\r"
                         "\tExposure, ms\t\t\t5\r"
                         "Special\r"
                         "\tData type\t\t\tRGB24\r"
                         "Goniometer\r"
                         "\tX\t\t\t3\r"
                         "Specimen\t\t\tgrid\r"
                         "Author\t\t\tme\r";

// Turns the table, which is stored column by column, into a list of rows, taking from each row
// only as many cells as its count in ParamsArr says.
std::vector<QStringList> Rows(const TStrGridTable &T)
{
    std::vector<QStringList> R;
    for (int32_t y = 0; y < T.nLenY; ++y) {
        QStringList L;
        for (int32_t x = 0; x < T.ParamsArr[size_t(y)]; ++x)
            L << T.StrArray[size_t(x)][size_t(y)];
        R.push_back(L);
    }
    return R;
}

TEST(ImgInfoReport, CellsFromTheGridText)
{
    TStrGridTable T;
    TImgInfoReportTexts X;
    // The three tabs between a name and its value count as one cell break, and the line break in
    // the comment starts a new row.
    ASSERT_TRUE(ImgInfoReportFromText(GridText, "first\r\nsecond", X, T));
    EXPECT_EQ(T.nLenX, 2);
    // While General and Special count as closed, their headings are cut but the rows under them
    // stay. The Goniometer heading is kept and gets an empty second cell.
    const std::vector<QStringList> Closed = {{"Name", "img.tif"}, {"Path", "/d/"},     {"Exposure, ms", "5"},
                                             {"Data type", "RGB24"}, {"Goniometer", ""}, {"X", "3"},
                                             {"Specimen", "grid"},   {"Author", "me"},   {"Comment", "first"},
                                             {"", "second"}};
    EXPECT_EQ(Rows(T), Closed);

    X.GeneralOpen = true;
    ASSERT_TRUE(ImgInfoReportFromText(GridText, "", X, T));
    const auto R = Rows(T);
    // Still ten rows: the General heading is added, and the second comment line of the first case
    // is gone.
    ASSERT_EQ(R.size(), 10u);
    EXPECT_EQ(R[2], QStringList{"General"});
    EXPECT_EQ(R[3], (QStringList{"Exposure, ms", "5"}));
    // An empty comment still gets its row, with a single space as the value.
    EXPECT_EQ(R.back(), (QStringList{"Comment", " "}));

    // A lone line feed moves the rest into the next column of the same row.
    ASSERT_TRUE(ImgInfoReportFromText("", "a\nb", X, T));
    // Three columns: the Comment label, "a" and "b".
    EXPECT_EQ(T.nLenX, 3);
    EXPECT_EQ(T.nLenY, 1);
    EXPECT_EQ(T.StrArray[2][0], "b");
}

TEST(ImgInfoEdits, VoltsCommentsAndNames)
{
    int32_t V = 0;
    EXPECT_TRUE(ImgInfoKvToVolts(200.5, V));
    EXPECT_EQ(V, 200500);
    // This is the lowest 32-bit value exactly, so it must still be accepted; the positive
    // 2147483.648 below is one volt above the highest and must not be.
    EXPECT_TRUE(ImgInfoKvToVolts(-2147483.648, V));
    EXPECT_EQ(V, INT32_MIN);
    EXPECT_FALSE(ImgInfoKvToVolts(2147483.648, V));
    EXPECT_FALSE(ImgInfoKvToVolts(std::nan(""), V));
    // The refused values leave the output as the last successful call set it.
    EXPECT_EQ(V, INT32_MIN);

    TDataHdrImg H;
    // Filled with a visible character, so that the check of the first byte proves the narrow field
    // was cleared.
    H.DataInfo.fill('x');
    ImgInfoStoreComment(H, QString(200, QChar(0x3A9)));
    EXPECT_EQ(H.LongComment.size(), 200);
    EXPECT_EQ(H.DataInfo[0], '\0');
    // The wide field has 128 places: 126 characters at 0 to 125, the ellipsis at 126 and the
    // closing zero at 127. The long comment keeps all 200.
    EXPECT_EQ(H.DataInfoW[125], u'\x3A9');
    EXPECT_EQ(H.DataInfoW[126], u'\x2026'); // the copy shows it is cut
    EXPECT_EQ(H.DataInfoW[127], u'\0');
    ImgInfoStoreComment(H, "");
    EXPECT_TRUE(H.LongComment.isEmpty());
    EXPECT_EQ(H.DataInfoW[0], u'\0');

    // Exactly one slash joins folder and name, whether or not the folder ends in one, and no
    // extension is added to a name without one.
    EXPECT_EQ(ImgInfoRenameTarget("/img/run", "new.tif"), "/img/run/new.tif");
    EXPECT_EQ(ImgInfoRenameTarget("/img/run/", "new"), "/img/run/new");
    EXPECT_EQ(ImgInfoRenameTarget("", "new"), "new");
    // An empty result means the name is refused, because it contains a folder or a drive, with
    // either kind of slash.
    EXPECT_EQ(ImgInfoRenameTarget("/img", "other/new"), "");
    EXPECT_EQ(ImgInfoRenameTarget("/img", "C:\\new"), "");
}

} // namespace
