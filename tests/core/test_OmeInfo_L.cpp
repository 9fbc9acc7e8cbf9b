// OME metadata: setter rules, the document BuildXML writes, the reader, and
// the clone path of image-header copies (BuildXML, ToText, AssignXMLText).
#include "TestUtil.h"
#include "core/OmeInfo_L.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

#include <gtest/gtest.h>

namespace {

// Keeps the order in which the attributes are stored, so a comparison with a list checks their
// sequence as well as their presence.
QStringList AttrNames(const TOmeXmlNode *N)
{
    QStringList L;
    for (const auto &A : N->Attrs)
        L << A.first;
    return L;
}

TEST(OmeInfo, NewObjectHasNoTextUntilBuilt)
{
    TOmeInfo O;
    EXPECT_TRUE(O.ToBytes().isEmpty());
    EXPECT_TRUE(O.ToText().isEmpty());
    QString Missing;
    EXPECT_FALSE(O.Check(Missing));
    EXPECT_EQ(Missing, "Experimenter ID");

    // Nothing set: the empty document is serialised, and no section appears.
    O.BuildXML();
    EXPECT_TRUE(O.ToText().startsWith("<?xml version=\"1.0\""));
    EXPECT_FALSE(O.ToText().contains("OME"));
}

TEST(OmeInfo, SetterRules)
{
    TOmeInfo O;
    // Writing to index 3 of an empty list grows it to four entries. The skipped ones get defaults:
    // an empty ID and 0 samples. Reading does not grow the list, so index 4 throws.
    O.SetImagePixelsChannelSamplesPerPixel(3, 1);
    EXPECT_EQ(O.ImagePixelsChannelsCount(), 4);
    EXPECT_EQ(O.ImagePixelsChannelID(0), "");
    EXPECT_EQ(O.ImagePixelsChannelSamplesPerPixel(2), 0);
    EXPECT_EQ(O.ImagePixelsChannelSamplesPerPixel(3), 1);
    EXPECT_THROW(O.ImagePixelsChannelID(4), std::out_of_range);
    // A negative index is ignored rather than growing or throwing.
    O.SetImagePixelsPlaneTheZ(-1, 5);
    EXPECT_EQ(O.ImagePixelsPlanesCount(), 0);

    O.BuildXML(); // clears the flag
    // Unlike the channel setters, a detector setter does not grow its list. SetDetectorsCount has
    // to make the entry first, otherwise the value is dropped and the modified flag stays clear.
    O.SetDetectorVoltage(0, 200);
    EXPECT_FALSE(O.WasModified()) << "no detector to set";
    EXPECT_THROW(O.DetectorVoltage(0), std::out_of_range);
    O.SetDetectorsCount(-1);
    EXPECT_EQ(O.DetectorsCount(), 0);
    // Shrinking drops entries from the end, so the first detector keeps its model.
    O.SetDetectorsCount(2);
    O.SetDetectorModel(0, "M0");
    O.SetDetectorsCount(1);
    EXPECT_EQ(O.DetectorModel(0), "M0");
    EXPECT_TRUE(O.WasModified());

    O.SetImageID("I");
    // Building clears the modified flag. Without this call the flag left by the first SetImageID
    // would hide whether the second one, with the same text, sets it again.
    O.BuildXML();
    O.SetImageID("I");
    EXPECT_FALSE(O.WasModified()) << "an equal value changes nothing";
    O.SetObjectiveID(O.ObjectiveID());
    EXPECT_TRUE(O.WasModified()) << "the objective's ID is stored without comparing";
    O.SetMicroscopeLotNum("x");
    EXPECT_EQ(O.MicroscopeLotNum(), "");
}

TEST(OmeInfo, BuildWritesEverySectionWithDefaults)
{
    TOmeInfo O;
    O.SetCreator("Pictora");
    O.BuildXML();
    EXPECT_FALSE(O.WasModified());
    const TOmeXmlDoc &D = O.XML();
    ASSERT_GE(D.Nodes.size(), 2u);
    EXPECT_EQ(D.Nodes[0]->Kind, TOmeXmlNode::nkComment);
    EXPECT_TRUE(D.Nodes[0]->Value.startsWith("\" Warning: this comment is an OME-XML metadata block"));
    EXPECT_TRUE(D.Nodes[0]->Value.endsWith(". \""));
    const TOmeXmlNode *Root = D.TopElement("OME");
    ASSERT_TRUE(Root);
    // The list is compared in sequence, so this also fixes the order of the root's attributes.
    EXPECT_EQ(AttrNames(Root), QStringList({"xmlns", "xmlns:xsi", "xsi:schemaLocation", "Creator", "UUID"}));
    EXPECT_TRUE(Root->Attr("xmlns").endsWith("/Schemas/OME/2016-06"));
    EXPECT_TRUE(Root->Attr("xsi:schemaLocation").endsWith("/Schemas/OME/2016-06/ome.xsd"));
    EXPECT_EQ(Root->Attr("Creator"), "Pictora");
    // The UUID is generated, so its value cannot be predicted and just its form is checked:
    // lower-case hexadecimal digits in groups of 8-4-4-4-12, without braces.
    EXPECT_TRUE(QRegularExpression("^urn:uuid:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(Root->Attr("UUID"))
                    .hasMatch());

    QStringList Sections;
    for (const auto &C : Root->Children)
        Sections << C->Name;
    EXPECT_EQ(Sections, QStringList({"Experimenter", "Experiment", "Instrument", "Image"}));
    EXPECT_EQ(Root->Child("Experimenter")->Attr("ID"), "Experimenter:001");
    EXPECT_EQ(Root->Child("Experiment")->Attr("Type"), "Other");
    EXPECT_EQ(Root->Child("Experiment")->Child("ExperimenterRef")->Attr("ID"), "Experimenter:001");
    const TOmeXmlNode *Instr = Root->Child("Instrument");
    EXPECT_EQ(Instr->Child("Microscope")->Attr("Type"), "Other");
    EXPECT_EQ(Instr->Child("Objective")->Attr("NominalMagnification"), "0");
    // Detectors are written just for entries that exist, so none appears here. Pixels, in
    // contrast, gets a Channel, a TiffData and a Plane although none was set.
    EXPECT_EQ(Instr->ChildCount("Detector"), 0);
    const TOmeXmlNode *Pixels = Root->Child("Image")->Child("Pixels");
    ASSERT_TRUE(Pixels);
    // The sizes are written even when unset, but the physical sizes and Type are left out. The
    // absent Type is what Check reports further down.
    EXPECT_EQ(AttrNames(Pixels),
              QStringList({"ID", "DimensionOrder", "SignificantBits", "SizeC", "SizeT", "SizeX", "SizeY", "SizeZ"}));
    EXPECT_EQ(Pixels->Child("Channel")->Attr("ID"), "Channel:0:0");
    EXPECT_EQ(Pixels->Child("TiffData")->Attr("PlaneCount"), "1");
    EXPECT_EQ(AttrNames(Pixels->Child("Plane")), QStringList({"TheC", "TheT", "TheZ"}));
    // The defaults became the object's values.
    EXPECT_EQ(O.ImagePixelsDimOrder(), "XYZCT");
    QString Missing;
    // BuildXML filled in the experimenter's ID, which Check named for a new object. The pixel type
    // has no default, so it is now the item reported.
    EXPECT_FALSE(O.Check(Missing));
    EXPECT_EQ(Missing, "Pixels Type");

    // Building again without a change gives the same bytes (same UUID).
    const QByteArray First = O.ToBytes();
    O.BuildXML();
    EXPECT_EQ(O.ToBytes(), First);
}

TEST(OmeInfo, NumberTexts)
{
    // Numbers in the document must have a decimal point whatever separator is in force, so the
    // test sets a comma before any value is written.
    testutil::UseDecimalSeparator Comma(',');
    TOmeInfo O;
    // The fields have different number formats. A voltage is rounded to two decimals, so 200.126
    // becomes "200.13". A physical size keeps small values by switching to an exponent, so
    // 0.000001 becomes "1E-6" instead of vanishing as zero.
    O.SetImagePixelsPhysSizeX(0.2);
    O.SetImagePixelsPhysSizeY(0.000001);
    O.SetDetectorsCount(3);
    O.SetDetectorVoltage(0, 300);
    O.SetDetectorVoltage(1, 200.126);
    O.SetObjectiveNominalMagn(50000);
    O.SetImagePixelsType("uint16");
    O.BuildXML();
    const TOmeXmlNode *Root = O.XML().TopElement("OME");
    const TOmeXmlNode *Pixels = Root->Child("Image")->Child("Pixels");
    EXPECT_EQ(Pixels->Attr("PhysicalSizeX"), "0.2");
    EXPECT_EQ(Pixels->Attr("PhysicalSizeXUnit"), "nm");
    EXPECT_EQ(Pixels->Attr("PhysicalSizeY"), "1E-6");
    // A physical size that was never set is left out of the document instead of being written as
    // 0. The voltage of the third detector below follows the same rule.
    EXPECT_FALSE(Pixels->HasAttr("PhysicalSizeZ"));
    EXPECT_EQ(AttrNames(Pixels).last(), "Type");
    const TOmeXmlNode *Instr = Root->Child("Instrument");
    EXPECT_EQ(Instr->Child("Detector", 0)->Attr("Voltage"), "300");
    EXPECT_EQ(Instr->Child("Detector", 0)->Attr("VoltageUnit"), "kV");
    EXPECT_EQ(Instr->Child("Detector", 1)->Attr("Voltage"), "200.13");
    EXPECT_FALSE(Instr->Child("Detector", 2)->HasAttr("Voltage"));
    // BuildXML also stores the IDs it makes up in the object. They count from 1 while the index
    // counts from 0, so detector 0 gets "Detector:01".
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(O.DetectorID(i), QString("Detector:0%1").arg(i + 1));
    EXPECT_EQ(Instr->Child("Objective")->Attr("NominalMagnification"), "50000");
    QString Missing;
    EXPECT_TRUE(O.Check(Missing)) << Missing.toStdString();
}

// What the header copies of the image buffers do with an image's metadata.
TEST(OmeInfo, CloneThroughTextKeepsTheValues)
{
    TOmeInfo Src;
    Src.SetExperimenterFName("Ann");
    Src.SetExperimentDesc("tilt series");
    Src.SetMicroscopeModel("T-200");
    // Some values below go to a later entry while the earlier ones stay at their defaults. The
    // clone must therefore keep the length of each list and the position of its entries, not just
    // the values that were set.
    Src.SetDetectorsCount(2);
    Src.SetDetectorGain(1, "4x");
    Src.SetDetectorVoltage(1, 200.126);
    Src.SetImageName("grid & <3>");
    Src.SetImageAcquisitionDate("2024-03-05T14:07:09");
    Src.SetImagePixelsSizeX(7);
    Src.SetImagePixelsPhysSizeX(0.125);
    Src.SetImagePixelsChannelSamplesPerPixel(1, 3);
    Src.SetImagePixelsPlaneTheT(2, 4);
    // ToText returns the text of the last build, and a new object has none. The source must be
    // built after its last change, or the clone would miss values.
    Src.BuildXML();

    auto Copy = TOmeInfo::Create();
    Copy->AssignXMLText(Src.ToText());
    // Assigning marks the clone as modified, and its own bytes stay empty until it is built, as
    // checked below.
    EXPECT_TRUE(Copy->WasModified());
    EXPECT_EQ(Copy->ExperimenterFName(), "Ann");
    EXPECT_EQ(Copy->ExperimentDesc(), "tilt series");
    EXPECT_EQ(Copy->MicroscopeModel(), "T-200");
    ASSERT_EQ(Copy->DetectorsCount(), 2);
    EXPECT_EQ(Copy->DetectorGain(1), "4x");
    // The clone receives what the text holds, not the source's double. The voltage 200.126 was
    // written with two decimals, so it comes back as 200.13, while the physical size 0.125
    // survives unchanged.
    EXPECT_DOUBLE_EQ(Copy->DetectorVoltage(1), 200.13);
    EXPECT_EQ(Copy->DetectorID(1), "Detector:02");
    EXPECT_EQ(Copy->GetImageName(), "grid & <3>");
    EXPECT_EQ(Copy->ImageAcquisitionDate(), "2024-03-05T14:07:09");
    EXPECT_EQ(Copy->ImagePixelsSizeX(), 7);
    EXPECT_DOUBLE_EQ(Copy->ImagePixelsPhysSizeX(), 0.125);
    EXPECT_EQ(Copy->ImagePixelsChannelsCount(), 2);
    EXPECT_EQ(Copy->ImagePixelsChannelSamplesPerPixel(1), 3);
    EXPECT_EQ(Copy->ImagePixelsPlanesCount(), 3);
    EXPECT_EQ(Copy->ImagePixelsPlaneTheT(2), 4);
    EXPECT_TRUE(Copy->ToBytes().isEmpty()) << "not built yet";

    // The copy updates its own document: the root and its UUID stay.
    Copy->BuildXML();
    // An equal UUID shows that the parsed tree was updated and not replaced, since a fresh
    // document would get a newly generated one. The detector count shows that the update reuses
    // the existing elements instead of adding two more.
    EXPECT_EQ(Copy->XML().TopElement("OME")->Attr("UUID"), Src.XML().TopElement("OME")->Attr("UUID"));
    EXPECT_EQ(Copy->XML().TopElement("OME")->Child("Instrument")->ChildCount("Detector"), 2);
}

TEST(OmeInfo, ReaderRules)
{
    // Each oddity here aims at one rule: an empty ID against an absent one, a Detector nested in a
    // Group, a decimal comma, a Channel without attributes and a second Image that repeats fields
    // of the first.
    const QString Doc = R"(<?xml version="1.0" encoding="UTF-8"?>
<OME>
  <Instrument ID="Instrument:7">
    <Microscope Type="Inverted" Lens="x"/>
    <Detector ID="" Type="CCD"/>
    <Group><Detector Model="inner"/></Group>
    <Objective ID="Obj" NominalMagnification="40,5"/>
  </Instrument>
  <Image ID="A" Name="first"><Pixels><Channel ID="" /><Channel SamplesPerPixel="2"/><Channel/><Channel ID=""/></Pixels></Image>
  <Image ID="B" Name="second"><Pixels Type="uint8"><TiffData PlaneCount="3"/><TiffData/></Pixels></Image>
</OME>)";
    TOmeInfo O;
    // The document has no Experiment element, so this value must survive the assignment.
    O.SetExperimentDesc("kept");
    O.AssignXMLText(Doc);
    EXPECT_EQ(O.InstrumentID(), "Instrument:7");
    EXPECT_EQ(O.MicroscopeType(), "Inverted") << "an attribute of another name says nothing of the type";
    ASSERT_EQ(O.DetectorsCount(), 2);
    // An ID that is present but empty is replaced by a numbered default. The nested detector has
    // no ID attribute at all, so its ID stays empty.
    EXPECT_EQ(O.DetectorID(0), "Detector:01");
    EXPECT_EQ(O.DetectorModel(1), "inner");
    EXPECT_EQ(O.DetectorID(1), "");
    EXPECT_DOUBLE_EQ(O.ObjectiveNominalMagn(), 40.5);
    // There is one set of image fields, and the images are read in document order, so values of
    // the second Image replace those of the first.
    EXPECT_EQ(O.ImageName(), "second");
    EXPECT_EQ(O.ImagePixelsType(), "uint8");
    // Four Channel elements give three entries, because the one without attributes adds nothing.
    // The default ID uses the position in the list and not in the document: the fourth element
    // becomes entry 2 and gets "Channel:0:2".
    ASSERT_EQ(O.ImagePixelsChannelsCount(), 3);
    EXPECT_EQ(O.ImagePixelsChannelID(0), "Channel:0:0");
    EXPECT_EQ(O.ImagePixelsChannelID(1), "");
    EXPECT_EQ(O.ImagePixelsChannelID(2), "Channel:0:2");
    // The second TiffData has no PlaneCount and adds no entry, just like the Channel without
    // attributes.
    EXPECT_EQ(O.ImagePixelsTiffDataCount(), 1);
    EXPECT_EQ(O.ExperimentDesc(), "kept");

    // Assigning again gives the same lists; parsing again appends.
    O.AssignXMLText(Doc);
    EXPECT_EQ(O.DetectorsCount(), 2);
    EXPECT_EQ(O.ImagePixelsChannelsCount(), 3);
    O.ParseXML();
    EXPECT_EQ(O.DetectorsCount(), 4);
    EXPECT_EQ(O.ImagePixelsChannelsCount(), 6);

    // Whatever the attributes' order.
    O.AssignXMLText(R"(<OME><Instrument><Microscope LotNumber="x" Type="Upright"/></Instrument></OME>)");
    EXPECT_EQ(O.MicroscopeType(), "Upright");
}

TEST(OmeInfo, PrefixedElementsAreNotRead)
{
    TOmeInfo O;
    O.SetImageName("before");
    O.SetDetectorsCount(1);
    O.BuildXML();
    // The text is well formed, so the assignment goes through and empties the lists, which takes
    // the detector count from 1 to 0. Names carrying a prefix match nothing, so no detector is
    // added back and the image name keeps its earlier value.
    O.AssignXMLText(R"(<ome:OME xmlns:ome="urn:x"><ome:Image Name="x"/><ome:Instrument>)"
                    R"(<ome:Detector/></ome:Instrument></ome:OME>)");
    EXPECT_EQ(O.ImageName(), "before");
    EXPECT_EQ(O.DetectorsCount(), 0);
    EXPECT_TRUE(O.WasModified());
}

TEST(OmeInfo, BadTextChangesNothing)
{
    TOmeInfo O;
    O.SetDetectorsCount(2);
    // Clears the modified flag, so that a change made by a failed assignment would show. Text that
    // cannot be parsed must throw before the lists are emptied or the flag is set.
    O.BuildXML();
    for (const char *Bad : {"<OME><Image></OME>", "", "not xml"}) {
        EXPECT_THROW(O.AssignXMLText(Bad), EOmeXmlError) << Bad;
        EXPECT_EQ(O.DetectorsCount(), 2);
        EXPECT_FALSE(O.WasModified());
    }
}

TEST(OmeInfo, ValuesThatCannotBeConvertedAreSkipped)
{
    TOmeInfo O;
    // These two values are set beforehand so that a skipped attribute can be told apart from one
    // that was read as zero: 64 and 10 must still be there afterwards.
    O.SetImagePixelsSizeX(64);
    O.SetObjectiveNominalMagn(10);
    O.BuildXML();
    O.AssignXMLText(R"(<OME><Instrument><Detector ID="D" Voltage="high" Gain="2"/>)"
                    R"(<Objective NominalMagnification="1e999" ID="Obj"/></Instrument>)"
                    R"(<Image Name="n"><Pixels SizeX="wide" SizeY="5" PhysicalSizeX="0,25" SignificantBits="99999999999">)"
                    R"(<Channel SamplesPerPixel="x"/><Channel ID="C1" SamplesPerPixel="3"/><Plane TheC="?" TheZ="2"/>)"
                    R"(<TiffData PlaneCount="many"/></Pixels></Image></OME>)");
    EXPECT_TRUE(O.WasModified());
    EXPECT_EQ(O.ImagePixelsSizeX(), 64) << "kept";
    EXPECT_EQ(O.ImagePixelsSizeY(), 5);
    EXPECT_DOUBLE_EQ(O.ImagePixelsPhysSizeX(), 0.25);
    // 99999999999 is a well-formed number but exceeds the 32-bit maximum of 2147483647, so it is
    // skipped like text that is no number at all.
    EXPECT_EQ(O.ImagePixelsSignBits(), 0);
    EXPECT_EQ(O.ImageName(), "n");
    ASSERT_EQ(O.DetectorsCount(), 1);
    // One unreadable attribute does not discard its element. The detector is still added with its
    // ID and gain, and the voltage stays at 0.
    EXPECT_EQ(O.DetectorVoltage(0), 0);
    EXPECT_EQ(O.DetectorGain(0), "2");
    // 1e999 is beyond the range of a double, whose largest value is about 1.8e308. It is skipped
    // and not stored as infinity.
    EXPECT_DOUBLE_EQ(O.ObjectiveNominalMagn(), 10);
    EXPECT_EQ(O.ObjectiveID(), "Obj");
    ASSERT_EQ(O.ImagePixelsChannelsCount(), 1) << "a channel with no readable value adds none";
    // The first Channel added no entry, so index 0 is the second Channel of the document.
    EXPECT_EQ(O.ImagePixelsChannelSamplesPerPixel(0), 3);
    // The readable TheZ is enough to add the plane, even though TheC next to it is skipped.
    ASSERT_EQ(O.ImagePixelsPlanesCount(), 1);
    EXPECT_EQ(O.ImagePixelsPlaneTheZ(0), 2);
    EXPECT_EQ(O.ImagePixelsTiffDataCount(), 0);
}

TEST(OmeInfo, DocumentFromFileIsUpdatedInPlace)
{
    TOmeInfo O;
    O.AssignXMLText(R"(<?xml version="1.0"?><OME Creator="cam" UUID="urn:uuid:1"><Instrument ID="I">)"
                    R"(<Detector ID="D1"/><Detector ID="D2"/><Objective ID="O" Extra="e"/></Instrument>)"
                    R"(<Private a="1"/></OME>)");
    // Raises the count by one above the two detectors in the text, so that the build has to match
    // existing elements and create a new one in the same pass.
    O.SetDetectorsCount(3);
    O.BuildXML();
    const TOmeXmlNode *Root = O.XML().TopElement("OME");
    EXPECT_EQ(Root->Attr("UUID"), "urn:uuid:1");
    ASSERT_TRUE(Root->Child("Private"));
    const TOmeXmlNode *Instr = Root->Child("Instrument");
    QStringList Order;
    for (const auto &C : Instr->Children)
        Order << C->Name + ":" + C->Attr("ID");
    // Existing children keep their places, and what the build adds goes to the end. That is why
    // the third detector follows the Objective instead of joining the other two. Its ID comes from
    // its position, 3, and the Microscope shows none because it has no ID attribute.
    EXPECT_EQ(Order,
              QStringList({"Detector:D1", "Detector:D2", "Objective:O", "Microscope:", "Detector:Detector:03"}));
    EXPECT_EQ(Instr->Child("Objective")->Attr("Extra"), "e");
}

// A chain of Levels elements below an OME root, the innermost with a text.
std::unique_ptr<TOmeXmlDoc> DeepDoc(int Levels)
{
    auto Doc = std::make_unique<TOmeXmlDoc>();
    Doc->Nodes.push_back(std::make_unique<TOmeXmlNode>());
    // A plain pointer that walks down the chain. Each node is owned by its parent and the top one
    // by the document, so N must not be freed and is valid as long as Doc lives.
    TOmeXmlNode *N = Doc->Nodes.back().get();
    N->Name = "OME";
    for (int i = 0; i < Levels; ++i)
        N = N->AppendChild("a");
    N->SetText("end");
    return Doc;
}

TEST(OmeInfo, DeepTreesAreWrittenAndFreedWithoutRecursion)
{
    // Far deeper than any text the reader takes: a recursive destructor
    // would run out of stack.
    auto Doc = DeepDoc(300000);
    Doc.reset();

    // The writer on a thread with a small stack (the indented text grows
    // with the square of the depth, so the tree is kept shallower).
    const int Levels = 3000;
    Doc = DeepDoc(Levels);
    QByteArray Bytes;
    // The lambda writes Bytes and reads Doc by reference, so neither may be touched here until
    // wait has returned.
    std::unique_ptr<QThread> T(QThread::create([&] { Bytes = Doc->Save(); }));
    // The stack size has to be set before start, because it is applied when the thread is created.
    // At 128 KB, a writer that called itself once per level would risk running out at 3000 levels.
    T->setStackSize(128 * 1024);
    T->start();
    ASSERT_TRUE(T->wait(60000));
    EXPECT_TRUE(Bytes.contains("<a>end</a>"));
    EXPECT_EQ(Bytes.count("</a>"), Levels);
}

// Python's standard library reads what BuildXML writes, and writes what the
// reader reads. The system's interpreter first: it starts at once.
QString Python()
{
    const QString System = QStandardPaths::findExecutable("python3", {"/usr/bin"});
    return System.isEmpty() ? QStandardPaths::findExecutable("python3") : System;
}

// Passes the script as text through -c, so Args arrive in it as sys.argv[1] onwards. A timeout or
// a non-zero exit code is recorded as a failure, but the output is still returned and the calling
// test goes on.
QByteArray RunPython(const QString &Script, const QStringList &Args = {})
{
    QProcess P;
    P.start(Python(), QStringList{"-c", Script} + Args);
    EXPECT_TRUE(P.waitForFinished(30000));
    EXPECT_EQ(P.exitCode(), 0) << P.readAllStandardError().toStdString();
    return P.readAllStandardOutput();
}

TEST(OmeInfo, ElementTreeReadsOursAndWeReadItsDocuments)
{
    if (Python().isEmpty())
        GTEST_SKIP() << "python3 is installed by scripts/install-deps.sh";
    TOmeInfo O;
    O.SetCreator("Pictora Viewer ver. 1.3.0.0");
    O.SetDetectorsCount(1);
    O.SetDetectorVoltage(0, 300);
    O.SetImageName("grid & <3>");
    O.SetImagePixelsType("uint16");
    O.SetImagePixelsSizeX(2048);
    O.SetImagePixelsPhysSizeX(0.000001);
    O.BuildXML();
    const QString File = testutil::MakeTempFolder("ometree") + "/ome.xml";
    {
        // The inner block ends the life of the QFile, which closes it and flushes its buffer.
        // Without that, Python could open a file that is still incomplete.
        QFile F(File);
        ASSERT_TRUE(F.open(QIODevice::WriteOnly));
        F.write(O.ToBytes());
    }
    // Each print gives one line, and the list below expects them in this order. ElementTree
    // resolves the namespaces and entities itself, so the tag test and the name "grid & <3>" show
    // that both were written correctly.
    const QByteArray Out = RunPython(R"PY(
import sys, xml.etree.ElementTree as ET
ns = '{http://www.openmicroscopy.org/Schemas/OME/2016-06}'
r = ET.parse(sys.argv[1]).getroot()
print(r.tag == ns + 'OME')
print(r.get('Creator'))
print(r.get('{http://www.w3.org/2001/XMLSchema-instance}schemaLocation'))
print(','.join(c.tag[len(ns):] for c in r))
i = r.find(ns + 'Image')
p = i.find(ns + 'Pixels')
print(i.get('Name'))
print(p.get('Type'), p.get('SizeX'), p.get('PhysicalSizeX'), p.get('PhysicalSizeXUnit'))
print(len(p.findall(ns + 'Channel')), len(p.findall(ns + 'TiffData')), len(p.findall(ns + 'Plane')))
print(r.find(ns + 'Instrument/' + ns + 'Detector').get('Voltage'))
)PY",
                                     {File});
    // The last print also ends with a newline, so the split leaves one empty string at the end.
    EXPECT_EQ(QString::fromUtf8(Out).split('\n'),
              QStringList({"True", "Pictora Viewer ver. 1.3.0.0",
                           "http://www.openmicroscopy.org/Schemas/OME/2016-06/ome.xsd",
                           "Experimenter,Experiment,Instrument,Image", "grid & <3>", "uint16 2048 1E-6 nm", "1 1 1",
                           "300", ""}));

    // A document ElementTree writes with the OME namespace as the default one.
    const QByteArray Theirs = RunPython(R"PY(
import sys, xml.etree.ElementTree as ET
uri = 'http://www.openmicroscopy.org/Schemas/OME/2016-06'
ns = '{' + uri + '}'
ET.register_namespace('', uri)
r = ET.Element(ns + 'OME', {'Creator': 'py'})
ins = ET.SubElement(r, ns + 'Instrument', {'ID': 'Instrument:3'})
ET.SubElement(ins, ns + 'Detector', {'ID': 'Det', 'Voltage': '120.5'})
i = ET.SubElement(r, ns + 'Image', {'ID': 'Image:7', 'Name': 'from \u00e9t'})
ET.SubElement(i, ns + 'AcquisitionDate').text = '2020-01-02T03:04:05'
p = ET.SubElement(i, ns + 'Pixels', {'ID': 'Pixels:7', 'SizeX': '12', 'Type': 'uint8', 'PhysicalSizeX': '0.5'})
ET.SubElement(p, ns + 'Channel', {'ID': 'Channel:0:0', 'SamplesPerPixel': '1'})
sys.stdout.buffer.write(ET.tostring(r, encoding='UTF-8', xml_declaration=True))
)PY");
    // Confirms that the namespace really is the default one. Otherwise the checks below would fail
    // for a reason that has nothing to do with the values.
    ASSERT_TRUE(Theirs.contains("xmlns=\"http://www.openmicroscopy.org/Schemas/OME/2016-06\""));
    TOmeInfo In;
    In.AssignXMLText(QString::fromUtf8(Theirs));
    EXPECT_EQ(In.InstrumentID(), "Instrument:3");
    ASSERT_EQ(In.DetectorsCount(), 1);
    EXPECT_DOUBLE_EQ(In.DetectorVoltage(0), 120.5);
    EXPECT_EQ(In.ImageID(), "Image:7");
    EXPECT_EQ(In.ImageName(), QString::fromUtf8("from \xC3\xA9t"));
    EXPECT_EQ(In.ImageAcquisitionDate(), "2020-01-02T03:04:05");
    EXPECT_EQ(In.ImagePixelsSizeX(), 12);
    EXPECT_EQ(In.ImagePixelsType(), "uint8");
    EXPECT_DOUBLE_EQ(In.ImagePixelsPhysSizeX(), 0.5);
    EXPECT_EQ(In.ImagePixelsChannelsCount(), 1);
}

} // namespace
