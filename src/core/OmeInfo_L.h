#pragma once
// OME metadata of an image (the 2016-06 OME-XML model): experimenter,
// experiment, instrument with microscope, detectors and objective, and the
// image with its pixels, channels, planes and TiffData blocks. The values live
// in plain records; an XML document mirrors them and its last serialised form
// is kept as bytes. TDataHdrImg.OmeInfo holds one by std::shared_ptr; a plain
// header copy shares it, the header copies of the image buffers clone it
// (BuildXML on the source, then AssignXMLText of its ToText on a new object).
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

// The document: a small ordered XML tree. OME-XML readers and writers care
// about attribute order, which a DOM with unordered attribute maps loses.
struct TOmeXmlNode {
    TOmeXmlNode() = default;
    TOmeXmlNode(const TOmeXmlNode &) = delete;
    TOmeXmlNode &operator=(const TOmeXmlNode &) = delete;
    ~TOmeXmlNode();

    enum TKind { nkElement, nkText, nkComment, nkProcessing };
    TKind Kind = nkElement;
    QString Name;  // element name with its prefix, or the processing target
    QString Value; // text, comment or processing data
    std::vector<std::pair<QString, QString>> Attrs; // in document order
    std::vector<std::unique_ptr<TOmeXmlNode>> Children;

    bool HasAttr(const QString &AName) const;
    QString Attr(const QString &AName) const;
    // Replaces the value in place, or appends the attribute.
    void SetAttr(const QString &AName, const QString &AValue);
    // The element's own text (its text children joined).
    QString Text() const;
    void SetText(const QString &AText);
    // The N-th child element of that name (0 first), or nullptr.
    TOmeXmlNode *Child(const QString &AName, int32_t N = 0) const;
    int32_t ChildCount(const QString &AName) const;
    TOmeXmlNode *AppendChild(const QString &AName);
    // The first child of that name, appended when there is none.
    TOmeXmlNode *ForceChild(const QString &AName);
};

struct TOmeXmlDoc {
    QString Version = QStringLiteral("1.0");
    QString Encoding;
    std::vector<std::unique_ptr<TOmeXmlNode>> Nodes; // top-level nodes

    // Parses Text; throws EOmeXmlError (and leaves this document alone) when
    // it is not well-formed.
    void LoadFromText(const QString &Text);
    // UTF-8, indented by two blanks per level, one element per line.
    QByteArray Save() const;
    // The first top-level element of that name, or nullptr.
    TOmeXmlNode *TopElement(const QString &AName) const;
};

// The OME-XML text is not well-formed or nests too deeply.
class EOmeXmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class IOmeInfo {
public:
    virtual ~IOmeInfo() = default;
    // Replaces the document by the text and reads the values from it. Text
    // that is not well-formed XML, or nests elements deeper than any OME-XML
    // does, throws EOmeXmlError before anything changes; a value that cannot
    // be converted is skipped and the rest is read.
    virtual void AssignXMLText(const QString &XMLText) = 0;
    // Writes the values into the document (when modified) and serialises it.
    virtual void BuildXML() = 0;
    // Reads the values from the current document.
    virtual void ParseXML() = 0;
    // The document itself.
    virtual TOmeXmlDoc &XML() = 0;
    // What the last BuildXML serialised, as UTF-8 text with blanks and
    // control characters trimmed at both ends; empty before the first build.
    virtual QString ToText() const = 0;
    virtual QByteArray ToBytes() const = 0;
    virtual QString GetImageName() const = 0;
};

struct TOmeExperimenter {
    QString ID; // required "Experimenter ID"
    QString FirstName, MiddleName, LastName, Email, Institute, UserName;
};
struct TOmeExperiment {
    QString ID; // required "Experiment ID"
    QString AType, Desc;
};
struct TOmeManufacturerSpec {
    QString Manufacturer, Model, SerialNumber;
};
struct TOmeMicroscope {
    TOmeManufacturerSpec Maker;
    QString AType;
};
struct TOmeDetector {
    QString ID; // required "Detector ID" (lists are not checked)
    TOmeManufacturerSpec Maker;
    QString Gain, AType, Offset;
    double Voltage = 0; // kV
};
struct TOmeObjective {
    QString ID; // required "Objective ID"
    double NominalMagn = 0;
};
struct TOmeChannel {
    QString ID; // required "Channel ID" (lists are not checked)
    int32_t SamplesPerPixel = 0;
};
struct TOmeTiffData {
    int32_t PlaneCount = 0;
};
struct TOmePlane {
    int32_t TheC = 0, TheT = 0, TheZ = 0;
};
struct TOmePixels {
    QString ID;       // required "Pixels ID"
    QString DimOrder;
    QString AType;    // required "Pixels Type"
    int32_t SizeC = 0, SizeT = 0, SizeX = 0, SizeY = 0, SizeZ = 0;
    int32_t SignificantBits = 0;
    double PhysicalSizeX = 0, PhysicalSizeY = 0, PhysicalSizeZ = 0; // X and Y in nm
    std::vector<TOmeChannel> Channels;
    std::vector<TOmePlane> Planes;
    std::vector<TOmeTiffData> TiffData;
};
struct TOmeImage {
    QString ID; // required "Image ID"
    QString Name, AcqDate, Desc, InstrumentRef, ExperimenterRef, ExperimentRef;
    TOmePixels Pixels;
};

// OME enumerations; only the last entry of the first two is used (the
// default experiment and microscope type).
extern const char *const OmeExperimentTypes[17];
extern const char *const OmeMicroscopeTypes[5];
extern const char *const OmeDetectorTypes[14];

class TOmeInfo : public IOmeInfo {
public:
    TOmeInfo();
    static std::shared_ptr<TOmeInfo> Create() { return std::make_shared<TOmeInfo>(); }

    void AssignXMLText(const QString &XMLText) override;
    void BuildXML() override;
    void ParseXML() override;
    TOmeXmlDoc &XML() override { return FXML; }
    QString ToText() const override;
    QByteArray ToBytes() const override { return FXMLStream; }
    QString GetImageName() const override { return FImage.Name; }

    // True when every required field outside the lists is set; else false
    // with the name of the first missing one.
    bool Check(QString &RequiedValue) const;
    bool WasModified() const { return FWasModified; }

    // Setters store a changed value and set the modified flag.
    void SetCreator(const QString &V);
    QString ExperimenterID() const { return FExperimenter.ID; }
    void SetExperimenterID(const QString &V);
    QString ExperimenterFName() const { return FExperimenter.FirstName; }
    void SetExperimenterFName(const QString &V);
    QString ExperimenterMName() const { return FExperimenter.MiddleName; }
    void SetExperimenterMName(const QString &V);
    QString ExperimenterLName() const { return FExperimenter.LastName; }
    void SetExperimenterLName(const QString &V);
    QString ExperimenterEmail() const { return FExperimenter.Email; }
    void SetExperimenterEmail(const QString &V);
    QString ExperimenterInstitute() const { return FExperimenter.Institute; }
    void SetExperimenterInstitute(const QString &V);
    QString ExperimenterUserName() const { return FExperimenter.UserName; }
    void SetExperimenterUserName(const QString &V);
    QString ExperimentID() const { return FExperiment.ID; }
    void SetExperimentID(const QString &V);
    QString ExperimentType() const { return FExperiment.AType; }
    void SetExperimentType(const QString &V);
    QString ExperimentDesc() const { return FExperiment.Desc; }
    void SetExperimentDesc(const QString &V);
    QString InstrumentID() const { return FInstrumentID; }
    void SetInstrumentID(const QString &V);
    QString MicroscopeMaker() const { return FMicroscope.Maker.Manufacturer; }
    void SetMicroscopeMaker(const QString &V);
    QString MicroscopeModel() const { return FMicroscope.Maker.Model; }
    void SetMicroscopeModel(const QString &V);
    QString MicroscopeSerialNum() const { return FMicroscope.Maker.SerialNumber; }
    void SetMicroscopeSerialNum(const QString &V);
    QString MicroscopeLotNum() const { return {}; }
    void SetMicroscopeLotNum(const QString &) {}
    QString MicroscopeType() const { return FMicroscope.AType; }
    void SetMicroscopeType(const QString &V);
    int32_t DetectorsCount() const { return FDetectorCount; }
    void SetDetectorsCount(int32_t V);
    QString ObjectiveID() const { return FObjective.ID; }
    void SetObjectiveID(const QString &V);
    double ObjectiveNominalMagn() const { return FObjective.NominalMagn; }
    void SetObjectiveNominalMagn(double V);
    QString ImageID() const { return FImage.ID; }
    void SetImageID(const QString &V);
    QString ImageName() const { return FImage.Name; }
    void SetImageName(const QString &V);
    QString ImageAcquisitionDate() const { return FImage.AcqDate; }
    void SetImageAcquisitionDate(const QString &V);
    QString ImageDescription() const { return FImage.Desc; }
    void SetImageDescription(const QString &V);
    QString ImagePixelsID() const { return FImage.Pixels.ID; }
    void SetImagePixelsID(const QString &V);
    QString ImagePixelsDimOrder() const { return FImage.Pixels.DimOrder; }
    void SetImagePixelsDimOrder(const QString &V);
    QString ImagePixelsType() const { return FImage.Pixels.AType; }
    void SetImagePixelsType(const QString &V);
    int32_t ImagePixelsSizeC() const { return FImage.Pixels.SizeC; }
    void SetImagePixelsSizeC(int32_t V);
    int32_t ImagePixelsSizeT() const { return FImage.Pixels.SizeT; }
    void SetImagePixelsSizeT(int32_t V);
    int32_t ImagePixelsSizeX() const { return FImage.Pixels.SizeX; }
    void SetImagePixelsSizeX(int32_t V);
    int32_t ImagePixelsSizeY() const { return FImage.Pixels.SizeY; }
    void SetImagePixelsSizeY(int32_t V);
    int32_t ImagePixelsSizeZ() const { return FImage.Pixels.SizeZ; }
    void SetImagePixelsSizeZ(int32_t V);
    int32_t ImagePixelsSignBits() const { return FImage.Pixels.SignificantBits; }
    void SetImagePixelsSignBits(int32_t V);
    double ImagePixelsPhysSizeX() const { return FImage.Pixels.PhysicalSizeX; }
    void SetImagePixelsPhysSizeX(double V);
    double ImagePixelsPhysSizeY() const { return FImage.Pixels.PhysicalSizeY; }
    void SetImagePixelsPhysSizeY(double V);
    double ImagePixelsPhysSizeZ() const { return FImage.Pixels.PhysicalSizeZ; }
    void SetImagePixelsPhysSizeZ(double V);
    int32_t ImagePixelsChannelsCount() const { return static_cast<int32_t>(FImage.Pixels.Channels.size()); }
    int32_t ImagePixelsPlanesCount() const { return static_cast<int32_t>(FImage.Pixels.Planes.size()); }
    int32_t ImagePixelsTiffDataCount() const { return static_cast<int32_t>(FImage.Pixels.TiffData.size()); }

    // Indexed getters throw std::out_of_range outside their list. Detector
    // setters ignore an index outside the detector list; channel, plane and
    // TiffData setters ignore a negative index and grow the list otherwise.
    QString DetectorID(int32_t Index) const;
    void SetDetectorID(int32_t Index, const QString &V);
    QString DetectorMaker(int32_t Index) const;
    void SetDetectorMaker(int32_t Index, const QString &V);
    QString DetectorModel(int32_t Index) const;
    void SetDetectorModel(int32_t Index, const QString &V);
    QString DetectorType(int32_t Index) const;
    void SetDetectorType(int32_t Index, const QString &V);
    QString DetectorSerialNum(int32_t Index) const;
    void SetDetectorSerialNum(int32_t Index, const QString &V);
    QString DetectorLotNum(int32_t Index) const;
    void SetDetectorLotNum(int32_t, const QString &) {}
    QString DetectorGain(int32_t Index) const;
    void SetDetectorGain(int32_t Index, const QString &V);
    QString DetectorOffset(int32_t Index) const;
    void SetDetectorOffset(int32_t Index, const QString &V);
    double DetectorVoltage(int32_t Index) const;
    void SetDetectorVoltage(int32_t Index, double V);
    QString ImagePixelsChannelID(int32_t Index) const;
    void SetImagePixelsChannelID(int32_t Index, const QString &V);
    int32_t ImagePixelsChannelSamplesPerPixel(int32_t Index) const;
    void SetImagePixelsChannelSamplesPerPixel(int32_t Index, int32_t V);
    int32_t ImagePixelsPlaneTheC(int32_t Index) const;
    void SetImagePixelsPlaneTheC(int32_t Index, int32_t V);
    int32_t ImagePixelsPlaneTheT(int32_t Index) const;
    void SetImagePixelsPlaneTheT(int32_t Index, int32_t V);
    int32_t ImagePixelsPlaneTheZ(int32_t Index) const;
    void SetImagePixelsPlaneTheZ(int32_t Index, int32_t V);
    int32_t ImagePixelsTiffDataPlaneCount(int32_t Index) const;
    void SetImagePixelsTiffDataPlaneCount(int32_t Index, int32_t V);

    // The image references without a property of their own.
    TOmeImage &Image() { return FImage; }

private:
    TOmeXmlNode *NewDocument();
    void WriteExperimenter(TOmeXmlNode &Root);
    void WriteExperiment(TOmeXmlNode &Root);
    void WriteInstrument(TOmeXmlNode &Root);
    void WriteImage(TOmeXmlNode &Root);
    void ReadExperimenter(const TOmeXmlNode &E);
    void ReadExperiment(const TOmeXmlNode &E);
    void ReadInstrument(const TOmeXmlNode &E);
    void ReadImage(const TOmeXmlNode &E);
    void ReadPixels(const TOmeXmlNode &E);
    TOmeDetector *Detector(int32_t Index);
    const TOmeDetector &DetectorAt(int32_t Index) const;
    TOmeChannel &ChannelGrow(int32_t Index);
    TOmePlane &PlaneGrow(int32_t Index);
    TOmeTiffData &TiffDataGrow(int32_t Index);

    TOmeXmlDoc FXML;
    QByteArray FXMLStream;
    QString FCreator;
    bool FWasModified = false;
    TOmeExperimenter FExperimenter;
    TOmeExperiment FExperiment;
    QString FInstrumentID; // required "Instrument ID"
    TOmeMicroscope FMicroscope;
    int32_t FDetectorCount = 0;
    std::vector<TOmeDetector> FDetector;
    TOmeObjective FObjective;
    TOmeImage FImage;
};
