// OME metadata refreshed from an image's headers before a converted copy is
// saved: the pixel-type texts, each value taken, what is kept, and that a
// document read from a file keeps what the program does not know.
#include "EventRecorder.h"
#include "TestBuffers.h"
#include "TestUtil.h"
#include "core/Type_H.h"
#include "files/OmeInfo_L_Fill.h"
#include "imagebuffer/ImgProp_L.h"
#include "platform/CodePage.h"
#include "services/LanguageTranslator_L.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a new buffer of two Word images, with known values in the headers of image 0.
// SetUp attaches no OmeInfo, so the test itself decides whether the fill meets no object, a new
// one or one read from text.
class OmeFillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Buff = FBuffs.New(QStringLiteral("OMEFILL"), 2, 64, 48, itWord);
        ASSERT_EQ(Buff->ImgArr.size(), 2u);
        TDataHdrImg &D = Hdr();
        D.SoftwareName = "Pictora Viewer";
        D.MicroscopeType = QStringLiteral("T-300");
        D.EMSMagnification = 50000;
        // In volts, while the OME detector takes kV: 200000 here is expected as 200 there.
        D.EMSHightVoltage = 200000;
        D.AuthorCreator = "Ann";
        D.DateTime = PlatDateTimeFromQt(QDateTime(QDate(2017, 3, 1), QTime(14, 5, 9)));
        D.Specimen = QStringLiteral("grid 4");
        // Differs from the 16 bits of the pixel type on purpose of the check: ImagePixelsSignBits
        // must come from this field, not from the type.
        D.NumBits = 14;
        D.Xsize = 64;
        D.Ysize = 48;
        D.MetricCoeffX = 2e-6f; // mm: 2 nm
        Buff->ImgArr[0].FileHdrImg.Flags = fhiData16;
    }
    TDataHdrImg &Hdr() { return Buff->ImgArr[0].DataHdrImg; }
    // Puts a new object in the header of image 0 in place of any earlier one, so values from a
    // previous fill cannot make a later check pass. Without Text the document stays as Create made
    // it. The reference is to the object the header now holds; do not use it after the next
    // Attach.
    TOmeInfo &Attach(const QString &Text = {})
    {
        auto O = TOmeInfo::Create();
        if (!Text.isEmpty())
            O->AssignXMLText(Text);
        Hdr().OmeInfo = O;
        return *O;
    }

    // FBuffs is built with a reference to FEvents, so FEvents must be declared first: members are
    // built in this order and destroyed in reverse.
    testutil::TEventRecorder FEvents;
    testutil::TTestBuffers FBuffs{FEvents};
    PImgBuffer Buff = nullptr;
};

TEST_F(OmeFillTest, PixelTypeTexts)
{
    // Rows with two flags fix the precedence: a float or fhiMono16 flag wins over the fhiData flag
    // beside it, so fhiMono16 with fhiData16 is int32, not uint16. For colour, both float widths
    // share one text, and fhiMono16 still gives int32. Flags that name no data type give an empty
    // text.
    const struct {
        int32_t Flags;
        bool Colour;
        QString Text;
    } Cases[] = {
        {fhiFloat64 | fhiData8, false, "double"},
        {fhiFloat32 | fhiData16, false, "float"},
        {fhiMono16 | fhiData16, false, "int32"},
        {fhiData16, false, "uint16"},
        {fhiData8, false, "uint8"},
        {0, false, ""},
        {fhiFloat64, true, LngTranslate("<$RGB float$>")},
        {fhiFloat32, true, LngTranslate("<$RGB float$>")},
        {fhiMono16, true, "int32"},
        {fhiData16, true, LngTranslate("<$RGB48$>")},
        {fhiData8, true, LngTranslate("<$RGB24$>")},
        {fhiAxisX, true, ""},
    };
    for (const auto &C : Cases) {
        TDataHdrImg D;
        // Only the palette index tells colour from grey here; the flags alone do not, as fhiData8
        // stands for uint8 or RGB24.
        D.IndexPalette = C.Colour ? ImgPaletteRGB : 0;
        TFileHdrImg F;
        F.Flags = C.Flags;
        EXPECT_EQ(OmePixelTypeText(D, F), C.Text) << std::hex << C.Flags << " colour " << C.Colour;
    }
}

TEST_F(OmeFillTest, ValuesFromTheHeaders)
{
    // SetUp left the header without an object, and the fill must accept that and do nothing about
    // it.
    OmeFillInfo(Buff, 0);
    EXPECT_FALSE(Hdr().OmeInfo) << "no object is made";

    // A locale whose time separator is no colon still gives an OME date.
    const QChar SavedSep = FormatSettings.TimeSeparator;
    FormatSettings.TimeSeparator = QLatin1Char('.');
    TOmeInfo &O = Attach();
    OmeFillInfo(Buff, 0);
    // FormatSettings is shared by the whole process, so the separator goes back before the first
    // expectation and later tests see the usual one.
    FormatSettings.TimeSeparator = SavedSep;
    EXPECT_TRUE(O.WasModified());
    EXPECT_EQ(O.MicroscopeModel(), "T-300");
    EXPECT_DOUBLE_EQ(O.ObjectiveNominalMagn(), 50000);
    EXPECT_EQ(O.DetectorsCount(), 0) << "the voltage goes only onto a listed detector";
    EXPECT_EQ(O.ExperimenterUserName(), "Ann");
    // This id and the Pixels id below are what a document without ids receives; ids that came from
    // a file are kept, as the last test shows.
    EXPECT_EQ(O.ImageID(), "image:0");
    EXPECT_EQ(O.ImageName(), ImgGetName(Buff, 0));
    EXPECT_EQ(O.ImageAcquisitionDate(), "2017-03-01T14:05:09");
    EXPECT_EQ(O.ImageDescription(), "grid 4");
    EXPECT_EQ(O.ImagePixelsID(), "Pixels:01");
    EXPECT_EQ(O.ImagePixelsDimOrder(), "XYZCT");
    EXPECT_EQ(O.ImagePixelsType(), "uint16");
    EXPECT_EQ(O.ImagePixelsSizeX(), 64);
    EXPECT_EQ(O.ImagePixelsSizeY(), 48);
    EXPECT_EQ(O.ImagePixelsSizeC(), 1);
    EXPECT_EQ(O.ImagePixelsSizeT(), 1);
    EXPECT_EQ(O.ImagePixelsSizeZ(), 1);
    EXPECT_EQ(O.ImagePixelsSignBits(), 14);
    // 2e-6 mm times 1000000 nm per mm is 2. The coefficient is a float, so the product is only
    // close to 2 and needs the tolerance.
    EXPECT_NEAR(O.ImagePixelsPhysSizeX(), 2.0, 1e-6);
    EXPECT_NEAR(O.ImagePixelsPhysSizeY(), 2.0, 1e-6);
    EXPECT_EQ(O.ImagePixelsPhysSizeZ(), 1);
    ASSERT_EQ(O.ImagePixelsChannelsCount(), 1);
    EXPECT_EQ(O.ImagePixelsChannelSamplesPerPixel(0), 1);

    // The creator reaches the root of a new document.
    O.BuildXML();
    EXPECT_EQ(O.XML().TopElement("OME")->Attr("Creator"), "Pictora Viewer");
}

TEST_F(OmeFillTest, PixelSizeIsTheStepBetweenColumns)
{
    // Neither the origin nor a calibration offset changes a pixel's width;
    // the binning does.
    const struct {
        int32_t Origin;
        double Offset;
        int32_t Bin;
        double Size;
    } Cases[] = {{0, 0, 1, 2.0}, {10, 0, 1, 2.0}, {0, 0.5, 1, 2.0}, {30, -3.25, 2, 4.0}};
    // The last row is the telling one: 2 nm times a binning of 2 gives 4, while origin 30 and
    // offset -3.25 add nothing. Every row sets all three header fields, so none carries over from
    // the row before.
    for (const auto &C : Cases) {
        Hdr().OriginDX = C.Origin;
        Hdr().dCalibrOffsetX = C.Offset;
        Hdr().HorzGrpImg = C.Bin;
        TOmeInfo &O = Attach();
        OmeFillInfo(Buff, 0);
        EXPECT_NEAR(O.ImagePixelsPhysSizeX(), C.Size, 1e-6) << C.Origin << " " << C.Offset << " " << C.Bin;
    }
}

TEST_F(OmeFillTest, ColourImagesAndValuesFromAFile)
{
    // The RGB palette with fhiData8 makes the headers describe RGB24, with three samples per
    // pixel, against the uint8 type in the text below.
    Hdr().IndexPalette = ImgPaletteRGB;
    Buff->ImgArr[0].FileHdrImg.Flags = fhiData8;
    // The text mixes values the fill must replace (voltage, pixel type, sizes), values it must
    // keep (ids, image name) and elements it does not know (Lab:Note, Annotation, Private), so one
    // pass covers all three.
    TOmeInfo &O = Attach(R"(<?xml version="1.0" encoding="UTF-8"?>
<OME xmlns="http://www.openmicroscopy.org/Schemas/OME/2016-06" Creator="cam" UUID="urn:uuid:7">
  <Instrument ID="Instrument:1">
    <Microscope Type="Other"/>
    <Detector ID="Det" Voltage="120"/>
    <Objective ID="Objective:01" NominalMagnification="10"/>
    <Lab:Note xmlns:Lab="urn:lab">keep me</Lab:Note>
  </Instrument>
  <Image ID="Image:9" Name="from file">
    <Pixels ID="Pixels:9" Type="uint8" SizeX="1" SizeY="1"><Channel ID="Channel:0:0"/></Pixels>
    <Annotation Ref="a1"/>
  </Image>
  <StructuredAnnotations><XMLAnnotation ID="a1"><Value><Private deep="1"/></Value></XMLAnnotation></StructuredAnnotations>
</OME>)");
    OmeFillInfo(Buff, 0);
    EXPECT_EQ(O.ImagePixelsType(), LngTranslate("<$RGB24$>"));
    EXPECT_EQ(O.ImagePixelsChannelSamplesPerPixel(0), 3);
    // 200000 V from the header replaces the 120 of the file.
    EXPECT_DOUBLE_EQ(O.DetectorVoltage(0), 200) << "onto the listed detector, in kV";
    EXPECT_EQ(O.ImageID(), "Image:9") << "kept";
    EXPECT_EQ(O.ImagePixelsID(), "Pixels:9") << "kept";
    EXPECT_EQ(O.ImageName(), "from file") << "kept";

    // Built again, the document keeps what the program does not know, where it stood.
    O.BuildXML();
    const TOmeXmlNode *Root = O.XML().TopElement("OME");
    ASSERT_TRUE(Root);
    EXPECT_EQ(Root->Attr("UUID"), "urn:uuid:7");
    EXPECT_EQ(Root->Attr("Creator"), "cam") << "an existing root is not rewritten";
    QStringList Top;
    for (const auto &C : Root->Children)
        Top << C->Name;
    // The three elements of the file keep their order, and those the build adds follow them.
    EXPECT_EQ(Top, QStringList({"Instrument", "Image", "StructuredAnnotations", "Experimenter", "Experiment"}));
    const TOmeXmlNode *Instr = Root->Child("Instrument");
    EXPECT_EQ(Instr->Child("Lab:Note")->Text(), "keep me");
    EXPECT_EQ(Instr->Child("Detector")->Attr("Voltage"), "200");
    const TOmeXmlNode *Image = Root->Child("Image");
    // Annotation was second, after Pixels, and must stay there; what the build adds to the image,
    // such as AcquisitionDate, may not be put in front of it.
    EXPECT_EQ(Image->Children[1]->Name, "Annotation");
    EXPECT_EQ(Image->Child("Pixels")->Attr("SizeX"), "64");
    EXPECT_EQ(Image->Child("Pixels")->Attr("Type"), LngTranslate("<$RGB24$>"));
    EXPECT_EQ(Image->Child("AcquisitionDate")->Text(), "2017-03-01T14:05:09");
    // Private lies three levels below StructuredAnnotations, so unknown content must survive at
    // depth and reach the written text, not just the tree.
    EXPECT_TRUE(O.ToText().contains(R"(<Private deep="1"/>)"));
}

} // namespace
