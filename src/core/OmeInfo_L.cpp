/*
 * Keeps the metadata of a microscope image as plain fields and converts them to and from OME-XML.
 * AssignXMLText parses text into a node tree and ParseXML copies what it knows from the tree into
 * the fields; the setters change fields and raise FWasModified. BuildXML then writes the fields
 * into the same tree, so elements and attributes this code does not know survive a round trip, and
 * saves the tree to FXMLStream, which ToText returns. The tree is written, parsed and destroyed
 * without recursion, so its depth does not load the call stack.
 */
#include "core/OmeInfo_L.h"

#include "core/Format_L.h"
#include "core/String_L.h"
#include "core/XmlDepth_L.h"

#include <QtCore/QUuid>
#include <QtCore/QXmlStreamReader>
#include <QtCore/QXmlStreamWriter>

#include <algorithm>

// The array lengths are fixed, so a name removed without lowering the length would leave a null
// pointer at the end.
const char *const OmeExperimentTypes[17] = {
    "FP", "FRET", "TimeLapse", "FourDPlus", "Screen", "Immunocytochemistry", "Immunofluorescence", "FISH",
    "Electrophysiology", "IonImaging", "Colocalization", "PGIDocumentation", "FluorescenceLifetime",
    "SpectralImaging", "Photobleaching", "SPIM", "Other"};
const char *const OmeMicroscopeTypes[5] = {"Upright", "Inverted", "Dissection", "Electrophysiology", "Other"};
const char *const OmeDetectorTypes[14] = {"CCD", "IntensifiedCCD", "AnalogVideo", "PMT", "Photodiode",
                                          "Spectroscopy", "LifetimeImaging", "CorrelationSpectroscopy",
                                          "FTIR", "EMCCD", "APD", "CMOS", "EBCCD", "Other"};

namespace {

const QString kOmeNamespace = QStringLiteral("http://www.openmicroscopy.org/Schemas/OME/2016-06");
const QString kXsiNamespace = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
const QString kOmeSchemaLocation = QStringLiteral("http://www.openmicroscopy.org/Schemas/OME/2016-06/ome.xsd");
const QString kOmeTiffSite = QStringLiteral("http://www.openmicroscopy.org/site/support/ome-model/ome-tiff/");
const QString kWarning = QStringLiteral(
    "Warning: this comment is an OME-XML metadata block, which contains crucial dimensional parameters "
    "and other important metadata. Please edit cautiously (if at all), and back up the original data "
    "before doing so. For more information, see the OME-TIFF web site:");

// Stands in for an empty experiment type or microscope type; it is the last entry of both lists
// above.
const QString kOther = QStringLiteral("Other");

// XML numbers need a decimal point, so a comma in the formatted number is replaced: "1,5" becomes
// "1.5".
QString Dot(QString S) { return S.replace(QLatin1Char(','), QLatin1Char('.')); }

QString PhysText(double V) { return Dot(FloatToStr(V)); }
QString ShortText(double V) { return Dot(StrFloatToShortText(V, 2)); }

// Empty text reads as 0. False, with V unchanged, for text that is no number:
// the reader then skips that value and reads the rest.
bool ToInt(const QString &S, int32_t &V)
{
    const QString T = S.trimmed();
    if (T.isEmpty()) {
        V = 0;
        return true;
    }
    return TryStrToInt(T, V);
}

// Treats blank text as ToInt does: it gives 0 and true. The separator is adjusted in the local
// copy, so the caller's text stays as it was.
bool ToFloat(const QString &S, double &V)
{
    QString T = S.trimmed();
    if (T.isEmpty()) {
        V = 0;
        return true;
    }
    StrFixDecimalSeparator(T);
    return TryStrToFloat(T, V);
}

// The flag is raised on a real change and never lowered here, so several calls can share it and
// one change among them is enough. A double that is not a number differs from itself, so storing
// one raises the flag each time.
template <typename T> void Store(T &Field, const T &V, bool &Flag)
{
    if (Field != V) {
        Field = V;
        Flag = true;
    }
}

// Empty text means "nothing to say": no attribute is added, and one already in the tree stays as
// it is.
void SetIf(TOmeXmlNode &E, const QString &Name, const QString &V)
{
    if (!V.isEmpty())
        E.SetAttr(Name, V);
}

void WriteLeaf(QXmlStreamWriter &W, const TOmeXmlNode &N)
{
    switch (N.Kind) {
    case TOmeXmlNode::nkText:
        W.writeCharacters(N.Value);
        break;
    case TOmeXmlNode::nkComment:
        W.writeComment(N.Value);
        break;
    case TOmeXmlNode::nkProcessing:
        W.writeProcessingInstruction(N.Name, N.Value);
        break;
    // Elements have a start, children and an end, which WriteTree handles itself; the case is here
    // to complete the switch.
    case TOmeXmlNode::nkElement:
        break;
    }
}

// The attributes must follow the start tag at once, because the stream writer takes them only
// before any content. Names go out as stored, prefix included ("xsi:schemaLocation"), which fits a
// reader that keeps qualified names.
void WriteStart(QXmlStreamWriter &W, const TOmeXmlNode &N)
{
    W.writeStartElement(N.Name);
    for (const auto &[K, V] : N.Attrs)
        W.writeAttribute(K, V);
}

// Depth first with a stack of open elements, however deep the tree.
void WriteTree(QXmlStreamWriter &W, const TOmeXmlNode &Top)
{
    // Comments and processing instructions beside the root come in as Top themselves and have no
    // children to walk.
    if (Top.Kind != TOmeXmlNode::nkElement) {
        WriteLeaf(W, Top);
        return;
    }
    // Each entry is an open element with the index of its next child.
    std::vector<std::pair<const TOmeXmlNode *, size_t>> Open;
    WriteStart(W, Top);
    Open.emplace_back(&Top, 0);
    while (!Open.empty()) {
        const TOmeXmlNode *N = Open.back().first;
        const size_t I = Open.back().second++;
        if (I == N->Children.size()) {
            W.writeEndElement();
            Open.pop_back();
            continue;
        }
        const TOmeXmlNode &C = *N->Children[I];
        if (C.Kind == TOmeXmlNode::nkElement) {
            WriteStart(W, C);
            Open.emplace_back(&C, 0);
        } else {
            WriteLeaf(W, C);
        }
    }
}

// The sections of the document; an element belongs to the nearest one that
// encloses it (or is it).
enum TOmeSection { osNone, osExperimenter, osExperiment, osInstrument, osImage };

// The comparison takes whole names, so "ExperimenterRef" is no section and stays with the element
// around it. Pixels is not a section either; ParseXML tracks it with a flag of its own.
TOmeSection SectionOf(const QString &Name)
{
    if (Name == QLatin1String("Experiment"))
        return osExperiment;
    if (Name == QLatin1String("Experimenter"))
        return osExperimenter;
    if (Name == QLatin1String("Instrument"))
        return osInstrument;
    if (Name == QLatin1String("Image"))
        return osImage;
    return osNone;
}

} // namespace

// ---------------------------------------------------------------------------
// The document tree

TOmeXmlNode::~TOmeXmlNode()
{
    // Taken apart from a list, not by recursion, however deep the tree.
    std::vector<std::unique_ptr<TOmeXmlNode>> Pending = std::move(Children);
    // Each node hands its children to the list before it is destroyed, so the destructor it runs
    // finds nothing left to do and the calls nest only one level.
    while (!Pending.empty()) {
        std::unique_ptr<TOmeXmlNode> N = std::move(Pending.back());
        Pending.pop_back();
        for (auto &C : N->Children)
            Pending.push_back(std::move(C));
        // The moves left null pointers behind. Without this the destructor of N would put them on
        // its own list and then read through a null pointer.
        N->Children.clear();
    }
}

// Tells a missing attribute from an empty one, which Attr cannot, as it returns empty text for
// both.
bool TOmeXmlNode::HasAttr(const QString &AName) const
{
    for (const auto &A : Attrs)
        if (A.first == AName)
            return true;
    return false;
}

QString TOmeXmlNode::Attr(const QString &AName) const
{
    for (const auto &A : Attrs)
        if (A.first == AName)
            return A.second;
    return {};
}

// An existing attribute is replaced where it stands, so the attribute order of a loaded document
// is kept and no name is written twice, which XML forbids.
void TOmeXmlNode::SetAttr(const QString &AName, const QString &AValue)
{
    for (auto &A : Attrs)
        if (A.first == AName) {
            A.second = AValue;
            return;
        }
    Attrs.emplace_back(AName, AValue);
}

// Joins the direct text nodes only. Text split by a comment comes out whole, and text inside child
// elements is left out.
QString TOmeXmlNode::Text() const
{
    QString R;
    for (const auto &C : Children)
        if (C->Kind == nkText)
            R += C->Value;
    return R;
}

// Old text goes and one new node takes its place at the front; child elements and comments stay,
// in their order.
void TOmeXmlNode::SetText(const QString &AText)
{
    std::erase_if(Children, [](const auto &C) { return C->Kind == nkText; });
    auto T = std::make_unique<TOmeXmlNode>();
    T->Kind = nkText;
    T->Value = AText;
    Children.insert(Children.begin(), std::move(T));
}

// N counts from 0 among child elements of that name. It is lowered only on a matching name,
// because && stops before it otherwise: with N = 1 the first match compares 1 and leaves 0, and
// the second match is returned. Too few matches give nullptr.
TOmeXmlNode *TOmeXmlNode::Child(const QString &AName, int32_t N) const
{
    for (const auto &C : Children)
        if (C->Kind == nkElement && C->Name == AName && N-- == 0)
            return C.get();
    return nullptr;
}

int32_t TOmeXmlNode::ChildCount(const QString &AName) const
{
    int32_t N = 0;
    for (const auto &C : Children)
        if (C->Kind == nkElement && C->Name == AName)
            ++N;
    return N;
}

// The new node keeps its default kind, an element. The returned pointer stays good while more
// children are added, because the list moves the owning pointers and not the nodes; the parent
// keeps ownership.
TOmeXmlNode *TOmeXmlNode::AppendChild(const QString &AName)
{
    Children.push_back(std::make_unique<TOmeXmlNode>());
    Children.back()->Name = AName;
    return Children.back().get();
}

// Never returns null, so the writers dereference the result directly. Finding before adding is
// also what lets them run again on the same tree without doubling elements.
TOmeXmlNode *TOmeXmlNode::ForceChild(const QString &AName)
{
    TOmeXmlNode *C = Child(AName);
    return C ? C : AppendChild(AName);
}

// Everything is read into New and moved over at the very end, so a text that throws leaves this
// document as it was.
void TOmeXmlDoc::LoadFromText(const QString &Text)
{
    QXmlStreamReader R(Text);
    // With namespaces off, names keep their prefix and the xmlns declarations arrive as ordinary
    // attributes, so Save can write them back unchanged.
    R.setNamespaceProcessing(false);
    TOmeXmlDoc New;
    // Emptied so that the test after the loop can tell whether the text itself declared a version.
    New.Version.clear();
    // The path from the root to the current element. The tree owns the nodes; these pointers stay
    // valid as it grows, since each node has its own allocation.
    std::vector<TOmeXmlNode *> Open;
    // Hangs a node under the innermost open element, or beside the root when none is open, and
    // returns its address, which is still needed after ownership has moved.
    auto Add = [&](std::unique_ptr<TOmeXmlNode> N) {
        TOmeXmlNode *P = N.get();
        if (Open.empty())
            New.Nodes.push_back(std::move(N));
        else
            Open.back()->Children.push_back(std::move(N));
        return P;
    };
    while (!R.atEnd()) {
        switch (R.readNext()) {
        case QXmlStreamReader::StartDocument:
            New.Version = R.documentVersion().toString();
            New.Encoding = R.documentEncoding().toString();
            break;
        // The limit is tested before the node is added: with XmlMaxDepth elements open, one more
        // start tag throws.
        case QXmlStreamReader::StartElement: {
            // Nothing of OME-XML nests this deep.
            if (Open.size() >= size_t(XmlMaxDepth))
                throw EOmeXmlError(
                    QStringLiteral("OME-XML line %1, column %2: elements nested more than %3 levels deep")
                        .arg(R.lineNumber())
                        .arg(R.columnNumber())
                        .arg(XmlMaxDepth)
                        .toStdString());
            // A local owner until Add takes it, so a throw while the attributes are copied frees
            // the node.
            auto N = std::make_unique<TOmeXmlNode>();
            N->Name = R.qualifiedName().toString();
            for (const QXmlStreamAttribute &A : R.attributes())
                N->Attrs.emplace_back(A.qualifiedName().toString(), A.value().toString());
            // Pushed only once it hangs in the tree, so what follows, up to its end tag, becomes
            // its child.
            Open.push_back(Add(std::move(N)));
            break;
        }
        // The stack cannot be empty here, because the reader reports an end only for an element it
        // has started.
        case QXmlStreamReader::EndElement:
            Open.pop_back();
            break;
        // Character data sections arrive here too and are saved later as ordinary escaped text.
        case QXmlStreamReader::Characters:
            // Indentation between elements is the writer's, not content.
            if (!R.isWhitespace() && !Open.empty()) {
                auto N = std::make_unique<TOmeXmlNode>();
                N->Kind = TOmeXmlNode::nkText;
                N->Value = R.text().toString();
                Add(std::move(N));
            }
            break;
        // Kept, inside the root or beside it, so that a comment such as the OME warning survives
        // loading and saving.
        case QXmlStreamReader::Comment: {
            auto N = std::make_unique<TOmeXmlNode>();
            N->Kind = TOmeXmlNode::nkComment;
            N->Value = R.text().toString();
            Add(std::move(N));
            break;
        }
        case QXmlStreamReader::ProcessingInstruction: {
            auto N = std::make_unique<TOmeXmlNode>();
            N->Kind = TOmeXmlNode::nkProcessing;
            N->Name = R.processingInstructionTarget().toString();
            N->Value = R.processingInstructionData().toString();
            Add(std::move(N));
            break;
        }
        // Other tokens, such as a document type declaration or the end of the document, leave no
        // node in the tree.
        default:
            break;
        }
    }
    // A syntax error also ends the loop, because atEnd turns true on one, so it must be looked for
    // here before the tree is used.
    if (R.hasError())
        throw EOmeXmlError(QStringLiteral("OME-XML line %1, column %2: %3")
                               .arg(R.lineNumber())
                               .arg(R.columnNumber())
                               .arg(R.errorString())
                               .toStdString());
    if (std::none_of(New.Nodes.begin(), New.Nodes.end(),
                     [](const auto &N) { return N->Kind == TOmeXmlNode::nkElement; }))
        throw EOmeXmlError("OME-XML text without a root element");
    if (New.Version.isEmpty())
        New.Version = QStringLiteral("1.0");
    *this = std::move(New);
}

// The output is UTF-8, as ToText expects when it decodes it; the Encoding field is not consulted.
// Fresh indentation does not pile up over repeated round trips, because LoadFromText drops white
// space between elements.
QByteArray TOmeXmlDoc::Save() const
{
    QByteArray Out;
    QXmlStreamWriter W(&Out);
    W.setAutoFormatting(true);
    W.setAutoFormattingIndent(2);
    W.writeStartDocument(Version.isEmpty() ? QStringLiteral("1.0") : Version);
    for (const auto &N : Nodes)
        WriteTree(W, *N);
    W.writeEndDocument();
    return Out;
}

// Looks only at the nodes beside and including the root, not below. A root of another name gives
// nullptr.
TOmeXmlNode *TOmeXmlDoc::TopElement(const QString &AName) const
{
    for (const auto &N : Nodes)
        if (N->Kind == TOmeXmlNode::nkElement && N->Name == AName)
            return N.get();
    return nullptr;
}

// ---------------------------------------------------------------------------
// TOmeInfo

TOmeInfo::TOmeInfo() = default;

// Returns what the last BuildXML saved. It does not build by itself, so a field changed since then
// does not show.
QString TOmeInfo::ToText() const
{
    QString T = QString::fromUtf8(FXMLStream);
    // Cuts every character up to and including the space from both ends, control characters too:
    // "\n<a/> \n" becomes "<a/>". The comparison of B and E comes first in both loops, so blank
    // text ends as an empty string and is not read past its ends.
    qsizetype B = 0, E = T.size();
    while (B < E && T[B] <= QLatin1Char(' '))
        ++B;
    while (E > B && T[E - 1] <= QLatin1Char(' '))
        --E;
    return T.mid(B, E - B);
}

// Stops at the first empty field in the order of the list and names it; RequiedValue is untouched
// when nothing is missing. The writers fill in the IDs by default but not the pixel type, so that
// is the one entry that can still be empty after they have run.
bool TOmeInfo::Check(QString &RequiedValue) const
{
    const std::pair<const QString *, const char *> Required[] = {
        {&FExperimenter.ID, "Experimenter ID"}, {&FExperiment.ID, "Experiment ID"},
        {&FInstrumentID, "Instrument ID"},      {&FObjective.ID, "Objective ID"},
        {&FImage.ID, "Image ID"},               {&FImage.Pixels.ID, "Pixels ID"},
        {&FImage.Pixels.AType, "Pixels Type"},
    };
    for (const auto &[Field, Name] : Required)
        if (Field->isEmpty()) {
            RequiedValue = QString::fromLatin1(Name);
            return false;
        }
    return true;
}

// Scalar setters.
void TOmeInfo::SetCreator(const QString &V) { Store(FCreator, V, FWasModified); }
// These setters go through Store, so giving a field the value it already has does not make
// BuildXML rewrite the tree.
void TOmeInfo::SetExperimenterID(const QString &V) { Store(FExperimenter.ID, V, FWasModified); }
void TOmeInfo::SetExperimenterFName(const QString &V) { Store(FExperimenter.FirstName, V, FWasModified); }
void TOmeInfo::SetExperimenterMName(const QString &V) { Store(FExperimenter.MiddleName, V, FWasModified); }
void TOmeInfo::SetExperimenterLName(const QString &V) { Store(FExperimenter.LastName, V, FWasModified); }
void TOmeInfo::SetExperimenterEmail(const QString &V) { Store(FExperimenter.Email, V, FWasModified); }
void TOmeInfo::SetExperimenterInstitute(const QString &V) { Store(FExperimenter.Institute, V, FWasModified); }
void TOmeInfo::SetExperimenterUserName(const QString &V) { Store(FExperimenter.UserName, V, FWasModified); }
void TOmeInfo::SetExperimentID(const QString &V) { Store(FExperiment.ID, V, FWasModified); }
void TOmeInfo::SetExperimentType(const QString &V) { Store(FExperiment.AType, V, FWasModified); }
void TOmeInfo::SetExperimentDesc(const QString &V) { Store(FExperiment.Desc, V, FWasModified); }
void TOmeInfo::SetInstrumentID(const QString &V) { Store(FInstrumentID, V, FWasModified); }
void TOmeInfo::SetMicroscopeMaker(const QString &V) { Store(FMicroscope.Maker.Manufacturer, V, FWasModified); }
void TOmeInfo::SetMicroscopeModel(const QString &V) { Store(FMicroscope.Maker.Model, V, FWasModified); }
void TOmeInfo::SetMicroscopeSerialNum(const QString &V) { Store(FMicroscope.Maker.SerialNumber, V, FWasModified); }
void TOmeInfo::SetMicroscopeType(const QString &V) { Store(FMicroscope.AType, V, FWasModified); }
// Keeps FDetectorCount and the list the same length, which ReadInstrument and WriteInstrument
// build on. Negative counts are ignored; a lower count drops the last detectors, a higher one adds
// default ones.
void TOmeInfo::SetDetectorsCount(int32_t V)
{
    if (V < 0 || V == FDetectorCount)
        return;
    FDetectorCount = V;
    FDetector.resize(size_t(V));
    FWasModified = true;
}
// Unlike the setters around it, this one and the next mark the data as modified even when the
// value is the same.
void TOmeInfo::SetObjectiveID(const QString &V)
{
    FObjective.ID = V;
    FWasModified = true;
}
void TOmeInfo::SetObjectiveNominalMagn(double V)
{
    FObjective.NominalMagn = V;
    FWasModified = true;
}
void TOmeInfo::SetImageID(const QString &V) { Store(FImage.ID, V, FWasModified); }
void TOmeInfo::SetImageName(const QString &V) { Store(FImage.Name, V, FWasModified); }
void TOmeInfo::SetImageAcquisitionDate(const QString &V) { Store(FImage.AcqDate, V, FWasModified); }
void TOmeInfo::SetImageDescription(const QString &V) { Store(FImage.Desc, V, FWasModified); }
void TOmeInfo::SetImagePixelsID(const QString &V) { Store(FImage.Pixels.ID, V, FWasModified); }
void TOmeInfo::SetImagePixelsDimOrder(const QString &V) { Store(FImage.Pixels.DimOrder, V, FWasModified); }
void TOmeInfo::SetImagePixelsType(const QString &V) { Store(FImage.Pixels.AType, V, FWasModified); }
void TOmeInfo::SetImagePixelsSizeC(int32_t V) { Store(FImage.Pixels.SizeC, V, FWasModified); }
void TOmeInfo::SetImagePixelsSizeT(int32_t V) { Store(FImage.Pixels.SizeT, V, FWasModified); }
void TOmeInfo::SetImagePixelsSizeX(int32_t V) { Store(FImage.Pixels.SizeX, V, FWasModified); }
void TOmeInfo::SetImagePixelsSizeY(int32_t V) { Store(FImage.Pixels.SizeY, V, FWasModified); }
void TOmeInfo::SetImagePixelsSizeZ(int32_t V) { Store(FImage.Pixels.SizeZ, V, FWasModified); }
void TOmeInfo::SetImagePixelsSignBits(int32_t V) { Store(FImage.Pixels.SignificantBits, V, FWasModified); }
// X and Y are in nanometres, since WriteImage labels them "nm". A size of 0 is not written as an
// attribute.
void TOmeInfo::SetImagePixelsPhysSizeX(double V) { Store(FImage.Pixels.PhysicalSizeX, V, FWasModified); }
void TOmeInfo::SetImagePixelsPhysSizeY(double V) { Store(FImage.Pixels.PhysicalSizeY, V, FWasModified); }
void TOmeInfo::SetImagePixelsPhysSizeZ(double V) { Store(FImage.Pixels.PhysicalSizeZ, V, FWasModified); }

// Indexed access.
TOmeDetector *TOmeInfo::Detector(int32_t Index)
{
    return Index >= 0 && size_t(Index) < FDetector.size() ? &FDetector[size_t(Index)] : nullptr;
}

// The strict counterpart for the getters: a bad index throws, as a reference has no way to say
// "none".
const TOmeDetector &TOmeInfo::DetectorAt(int32_t Index) const
{
    if (Index < 0 || size_t(Index) >= FDetector.size())
        throw std::out_of_range("detector index out of range");
    return FDetector[size_t(Index)];
}

// Index must not be negative, which the setters test before they call. With one entry and index 3
// the list grows to four, the ones between holding defaults. Growing raises the flag by itself,
// because the value stored next may equal the default and Store would then see no change. The
// reference is good until the list grows again.
template <typename T> static T &Grow(std::vector<T> &L, int32_t Index, bool &Flag)
{
    if (size_t(Index) >= L.size()) {
        L.resize(size_t(Index) + 1);
        Flag = true;
    }
    return L[size_t(Index)];
}

// Reading never grows a list: an index outside it throws.
template <typename T> static const T &At(const std::vector<T> &L, int32_t Index)
{
    if (Index < 0 || size_t(Index) >= L.size())
        throw std::out_of_range("OME list index out of range");
    return L[size_t(Index)];
}

TOmeChannel &TOmeInfo::ChannelGrow(int32_t Index) { return Grow(FImage.Pixels.Channels, Index, FWasModified); }
TOmePlane &TOmeInfo::PlaneGrow(int32_t Index) { return Grow(FImage.Pixels.Planes, Index, FWasModified); }
TOmeTiffData &TOmeInfo::TiffDataGrow(int32_t Index) { return Grow(FImage.Pixels.TiffData, Index, FWasModified); }

QString TOmeInfo::DetectorID(int32_t Index) const { return DetectorAt(Index).ID; }
QString TOmeInfo::DetectorMaker(int32_t Index) const { return DetectorAt(Index).Maker.Manufacturer; }
QString TOmeInfo::DetectorModel(int32_t Index) const { return DetectorAt(Index).Maker.Model; }
QString TOmeInfo::DetectorType(int32_t Index) const { return DetectorAt(Index).AType; }
QString TOmeInfo::DetectorSerialNum(int32_t Index) const { return DetectorAt(Index).Maker.SerialNumber; }
QString TOmeInfo::DetectorLotNum(int32_t Index) const
{
    // Called for its index check alone: a bad index throws as in the other getters, and a valid
    // one gives empty text.
    DetectorAt(Index);
    return {};
}
QString TOmeInfo::DetectorGain(int32_t Index) const { return DetectorAt(Index).Gain; }
QString TOmeInfo::DetectorOffset(int32_t Index) const { return DetectorAt(Index).Offset; }
double TOmeInfo::DetectorVoltage(int32_t Index) const { return DetectorAt(Index).Voltage; }

// The detector setters ignore an index outside the list, where the getters throw. They do not add
// detectors either; SetDetectorsCount has to make room first.
void TOmeInfo::SetDetectorID(int32_t Index, const QString &V)
{
    if (TOmeDetector *D = Detector(Index))
        Store(D->ID, V, FWasModified);
}
void TOmeInfo::SetDetectorMaker(int32_t Index, const QString &V)
{
    if (TOmeDetector *D = Detector(Index))
        Store(D->Maker.Manufacturer, V, FWasModified);
}
void TOmeInfo::SetDetectorModel(int32_t Index, const QString &V)
{
    if (TOmeDetector *D = Detector(Index))
        Store(D->Maker.Model, V, FWasModified);
}
void TOmeInfo::SetDetectorType(int32_t Index, const QString &V)
{
    if (TOmeDetector *D = Detector(Index))
        Store(D->AType, V, FWasModified);
}
void TOmeInfo::SetDetectorSerialNum(int32_t Index, const QString &V)
{
    if (TOmeDetector *D = Detector(Index))
        Store(D->Maker.SerialNumber, V, FWasModified);
}
void TOmeInfo::SetDetectorGain(int32_t Index, const QString &V)
{
    if (TOmeDetector *D = Detector(Index))
        Store(D->Gain, V, FWasModified);
}
void TOmeInfo::SetDetectorOffset(int32_t Index, const QString &V)
{
    if (TOmeDetector *D = Detector(Index))
        Store(D->Offset, V, FWasModified);
}
// In kilovolts, the unit WriteInstrument puts beside it.
void TOmeInfo::SetDetectorVoltage(int32_t Index, double V)
{
    if (TOmeDetector *D = Detector(Index))
        Store(D->Voltage, V, FWasModified);
}

QString TOmeInfo::ImagePixelsChannelID(int32_t Index) const { return At(FImage.Pixels.Channels, Index).ID; }
int32_t TOmeInfo::ImagePixelsChannelSamplesPerPixel(int32_t Index) const
{
    return At(FImage.Pixels.Channels, Index).SamplesPerPixel;
}
int32_t TOmeInfo::ImagePixelsPlaneTheC(int32_t Index) const { return At(FImage.Pixels.Planes, Index).TheC; }
int32_t TOmeInfo::ImagePixelsPlaneTheT(int32_t Index) const { return At(FImage.Pixels.Planes, Index).TheT; }
int32_t TOmeInfo::ImagePixelsPlaneTheZ(int32_t Index) const { return At(FImage.Pixels.Planes, Index).TheZ; }
int32_t TOmeInfo::ImagePixelsTiffDataPlaneCount(int32_t Index) const
{
    return At(FImage.Pixels.TiffData, Index).PlaneCount;
}

// The channel, plane and TIFF data setters ignore a negative index and otherwise create the entry
// they need. ReadPixels relies on this: it stores at the index just past the end to append.
void TOmeInfo::SetImagePixelsChannelID(int32_t Index, const QString &V)
{
    if (Index >= 0)
        Store(ChannelGrow(Index).ID, V, FWasModified);
}
void TOmeInfo::SetImagePixelsChannelSamplesPerPixel(int32_t Index, int32_t V)
{
    if (Index >= 0)
        Store(ChannelGrow(Index).SamplesPerPixel, V, FWasModified);
}
void TOmeInfo::SetImagePixelsPlaneTheC(int32_t Index, int32_t V)
{
    if (Index >= 0)
        Store(PlaneGrow(Index).TheC, V, FWasModified);
}
void TOmeInfo::SetImagePixelsPlaneTheT(int32_t Index, int32_t V)
{
    if (Index >= 0)
        Store(PlaneGrow(Index).TheT, V, FWasModified);
}
void TOmeInfo::SetImagePixelsPlaneTheZ(int32_t Index, int32_t V)
{
    if (Index >= 0)
        Store(PlaneGrow(Index).TheZ, V, FWasModified);
}
void TOmeInfo::SetImagePixelsTiffDataPlaneCount(int32_t Index, int32_t V)
{
    if (Index >= 0)
        Store(TiffDataGrow(Index).PlaneCount, V, FWasModified);
}

// ---------------------------------------------------------------------------
// Writing

TOmeXmlNode *TOmeInfo::NewDocument()
{
    // The former tree goes with everything in it, so BuildXML comes here only when there is no OME
    // element to write into.
    FXML = TOmeXmlDoc();
    FXML.Encoding = QStringLiteral("UTF-8");
    auto Comment = std::make_unique<TOmeXmlNode>();
    Comment->Kind = TOmeXmlNode::nkComment;
    // XML allows no two hyphens in a row inside a comment, so a new wording must avoid them.
    Comment->Value = QStringLiteral("\" ") + kWarning + QLatin1Char(' ') + kOmeTiffSite + QStringLiteral(". \"");
    FXML.Nodes.push_back(std::move(Comment));
    FXML.Nodes.push_back(std::make_unique<TOmeXmlNode>());
    // Taken after the push, once the document owns the node. BuildXML works through this pointer
    // while the tree grows below it.
    TOmeXmlNode *Root = FXML.Nodes.back().get();
    Root->Name = QStringLiteral("OME");
    Root->SetAttr(QStringLiteral("xmlns"), kOmeNamespace);
    Root->SetAttr(QStringLiteral("xmlns:xsi"), kXsiNamespace);
    Root->SetAttr(QStringLiteral("xsi:schemaLocation"), kOmeSchemaLocation);
    Root->SetAttr(QStringLiteral("Creator"), FCreator);
    // Drawn once per new document. Later builds write into the same root and leave it alone, so
    // the identifier stays the same while the tree is kept.
    Root->SetAttr(QStringLiteral("UUID"),
                  QStringLiteral("urn:uuid:") + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower());
    return Root;
}

// The default ID is stored in the field and not just written, because WriteExperiment and
// WriteImage refer to the experimenter by it. This writer therefore has to run before them.
void TOmeInfo::WriteExperimenter(TOmeXmlNode &Root)
{
    TOmeXmlNode &E = *Root.ForceChild(QStringLiteral("Experimenter"));
    if (FExperimenter.ID.isEmpty())
        FExperimenter.ID = QStringLiteral("Experimenter:001");
    E.SetAttr(QStringLiteral("ID"), FExperimenter.ID);
    SetIf(E, QStringLiteral("FirstName"), FExperimenter.FirstName);
    SetIf(E, QStringLiteral("MiddleName"), FExperimenter.MiddleName);
    SetIf(E, QStringLiteral("LastName"), FExperimenter.LastName);
    SetIf(E, QStringLiteral("Email"), FExperimenter.Email);
    SetIf(E, QStringLiteral("Institution"), FExperimenter.Institute);
    SetIf(E, QStringLiteral("UserName"), FExperimenter.UserName);
}

void TOmeInfo::WriteExperiment(TOmeXmlNode &Root)
{
    TOmeXmlNode &E = *Root.ForceChild(QStringLiteral("Experiment"));
    if (FExperiment.ID.isEmpty())
        FExperiment.ID = QStringLiteral("Experiment:01");
    if (FExperiment.AType.isEmpty())
        FExperiment.AType = kOther;
    E.SetAttr(QStringLiteral("ID"), FExperiment.ID);
    E.SetAttr(QStringLiteral("Type"), FExperiment.AType);
    // The element is made even when there is no description; only its text depends on the field.
    TOmeXmlNode &Desc = *E.ForceChild(QStringLiteral("Description"));
    if (!FExperiment.Desc.isEmpty())
        Desc.SetText(FExperiment.Desc);
    // Points back to the Experimenter element, whose ID WriteExperimenter has already filled when
    // BuildXML calls the writers.
    if (!FExperimenter.ID.isEmpty())
        E.ForceChild(QStringLiteral("ExperimenterRef"))->SetAttr(QStringLiteral("ID"), FExperimenter.ID);
}

void TOmeInfo::WriteInstrument(TOmeXmlNode &Root)
{
    // In a fresh document the children end up in the order of the calls below: Microscope, the
    // detectors, Objective. In a loaded one existing elements keep their places and missing ones
    // go to the end.
    TOmeXmlNode &I = *Root.ForceChild(QStringLiteral("Instrument"));
    if (FInstrumentID.isEmpty())
        FInstrumentID = QStringLiteral("Instrument:01");
    I.SetAttr(QStringLiteral("ID"), FInstrumentID);

    TOmeXmlNode &M = *I.ForceChild(QStringLiteral("Microscope"));
    if (FMicroscope.AType.isEmpty())
        FMicroscope.AType = kOther;
    M.SetAttr(QStringLiteral("Type"), FMicroscope.AType);
    SetIf(M, QStringLiteral("Manufacturer"), FMicroscope.Maker.Manufacturer);
    SetIf(M, QStringLiteral("Model"), FMicroscope.Maker.Model);
    SetIf(M, QStringLiteral("SerialNumber"), FMicroscope.Maker.SerialNumber);

    const QString DetName = QStringLiteral("Detector");
    // Both bounds are tested, so a count larger than the list cannot lead past its end.
    for (int32_t i = 0; i < FDetectorCount && size_t(i) < FDetector.size(); ++i) {
        TOmeDetector &D = FDetector[size_t(i)];
        // Detector i belongs to the i-th Detector element, the order in which ReadInstrument
        // numbered them. Attributes not set below stay on the element.
        TOmeXmlNode *E = I.Child(DetName, i);
        if (!E)
            E = I.AppendChild(DetName);
        // Numbered from 1 with at least two digits: i = 0 gives "Detector:01", i = 11 gives
        // "Detector:12".
        if (D.ID.isEmpty())
            D.ID = QStringLiteral("Detector:%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        E->SetAttr(QStringLiteral("ID"), D.ID);
        SetIf(*E, QStringLiteral("Type"), D.AType);
        SetIf(*E, QStringLiteral("Gain"), D.Gain);
        SetIf(*E, QStringLiteral("Offset"), D.Offset);
        // Zero counts as not given, so neither the value nor its unit is written.
        if (D.Voltage != 0) {
            E->SetAttr(QStringLiteral("Voltage"), ShortText(D.Voltage));
            E->SetAttr(QStringLiteral("VoltageUnit"), QStringLiteral("kV"));
        }
        SetIf(*E, QStringLiteral("Manufacturer"), D.Maker.Manufacturer);
        SetIf(*E, QStringLiteral("Model"), D.Maker.Model);
        SetIf(*E, QStringLiteral("SerialNumber"), D.Maker.SerialNumber);
    }

    TOmeXmlNode &O = *I.ForceChild(QStringLiteral("Objective"));
    if (FObjective.ID.isEmpty())
        FObjective.ID = QStringLiteral("Objective:01");
    O.SetAttr(QStringLiteral("ID"), FObjective.ID);
    // Written whatever its value, so an objective that was never set shows a magnification of 0.
    O.SetAttr(QStringLiteral("NominalMagnification"), ShortText(FObjective.NominalMagn));
}

void TOmeInfo::WriteImage(TOmeXmlNode &Root)
{
    TOmeXmlNode &I = *Root.ForceChild(QStringLiteral("Image"));
    if (FImage.ID.isEmpty())
        FImage.ID = QStringLiteral("Image:001");
    I.SetAttr(QStringLiteral("ID"), FImage.ID);
    SetIf(I, QStringLiteral("Name"), FImage.Name);
    if (!FImage.AcqDate.isEmpty())
        I.ForceChild(QStringLiteral("AcquisitionDate"))->SetText(FImage.AcqDate);
    if (!FImage.Desc.isEmpty())
        I.ForceChild(QStringLiteral("Description"))->SetText(FImage.Desc);
    // An image without references of its own takes the IDs of the experimenter and instrument
    // written before it. That is why BuildXML calls WriteImage last: earlier, those IDs could
    // still be empty.
    if (FImage.ExperimenterRef.isEmpty())
        FImage.ExperimenterRef = FExperimenter.ID;
    if (!FImage.ExperimenterRef.isEmpty())
        I.ForceChild(QStringLiteral("ExperimenterRef"))->SetAttr(QStringLiteral("ID"), FImage.ExperimenterRef);
    if (FImage.InstrumentRef.isEmpty())
        FImage.InstrumentRef = FInstrumentID;
    if (!FImage.InstrumentRef.isEmpty())
        I.ForceChild(QStringLiteral("InstrumentRef"))->SetAttr(QStringLiteral("ID"), FImage.InstrumentRef);

    TOmePixels &P = FImage.Pixels;
    TOmeXmlNode &X = *I.ForceChild(QStringLiteral("Pixels"));
    if (P.ID.isEmpty())
        P.ID = QStringLiteral("Pixels:01");
    // The usual order of planes, x and y first, then z, channel and time; a value that was set or
    // read takes precedence.
    if (P.DimOrder.isEmpty())
        P.DimOrder = QStringLiteral("XYZCT");
    X.SetAttr(QStringLiteral("ID"), P.ID);
    X.SetAttr(QStringLiteral("DimensionOrder"), P.DimOrder);
    X.SetAttr(QStringLiteral("SignificantBits"), QString::number(P.SignificantBits));
    X.SetAttr(QStringLiteral("SizeC"), QString::number(P.SizeC));
    X.SetAttr(QStringLiteral("SizeT"), QString::number(P.SizeT));
    X.SetAttr(QStringLiteral("SizeX"), QString::number(P.SizeX));
    X.SetAttr(QStringLiteral("SizeY"), QString::number(P.SizeY));
    X.SetAttr(QStringLiteral("SizeZ"), QString::number(P.SizeZ));
    // The unit goes out only together with the value; zero means that the size is not known.
    if (P.PhysicalSizeX != 0) {
        X.SetAttr(QStringLiteral("PhysicalSizeX"), PhysText(P.PhysicalSizeX));
        X.SetAttr(QStringLiteral("PhysicalSizeXUnit"), QStringLiteral("nm"));
    }
    if (P.PhysicalSizeY != 0) {
        X.SetAttr(QStringLiteral("PhysicalSizeY"), PhysText(P.PhysicalSizeY));
        X.SetAttr(QStringLiteral("PhysicalSizeYUnit"), QStringLiteral("nm"));
    }
    if (P.PhysicalSizeZ != 0)
        X.SetAttr(QStringLiteral("PhysicalSizeZ"), PhysText(P.PhysicalSizeZ));
    SetIf(X, QStringLiteral("Type"), P.AType);

    // The i-th element of a name holds entry i; missing ones are appended.
    auto Nth = [&X](const QString &Name, size_t i) {
        TOmeXmlNode *E = X.Child(Name, int32_t(i));
        return E ? E : X.AppendChild(Name);
    };
    // The three lists below are each given one entry when empty, in the fields as well as in the
    // tree, so the result describes at least one channel, one TIFF data block and one plane.
    if (P.Channels.empty())
        P.Channels.resize(1);
    for (size_t i = 0; i < P.Channels.size(); ++i) {
        TOmeChannel &C = P.Channels[i];
        // Counted from 0: the third channel gets "Channel:0:2".
        if (C.ID.isEmpty())
            C.ID = QStringLiteral("Channel:0:%1").arg(i);
        TOmeXmlNode *E = Nth(QStringLiteral("Channel"), i);
        E->SetAttr(QStringLiteral("ID"), C.ID);
        // Zero or less means not given, and the attribute is left as it is.
        if (C.SamplesPerPixel > 0)
            E->SetAttr(QStringLiteral("SamplesPerPixel"), QString::number(C.SamplesPerPixel));
    }
    if (P.TiffData.empty())
        P.TiffData.resize(1);
    for (size_t i = 0; i < P.TiffData.size(); ++i) {
        TOmeTiffData &T = P.TiffData[i];
        // A count of 0 becomes 1 in the field too, so the getter afterwards returns what was
        // written.
        if (T.PlaneCount == 0)
            T.PlaneCount = 1;
        Nth(QStringLiteral("TiffData"), i)->SetAttr(QStringLiteral("PlaneCount"), QString::number(T.PlaneCount));
    }
    if (P.Planes.empty())
        P.Planes.resize(1);
    for (size_t i = 0; i < P.Planes.size(); ++i) {
        // The i-th Plane element takes entry i, whatever its coordinates; planes are matched by
        // position and not by TheC, TheT or TheZ.
        TOmeXmlNode *E = Nth(QStringLiteral("Plane"), i);
        E->SetAttr(QStringLiteral("TheC"), QString::number(P.Planes[i].TheC));
        E->SetAttr(QStringLiteral("TheT"), QString::number(P.Planes[i].TheT));
        E->SetAttr(QStringLiteral("TheZ"), QString::number(P.Planes[i].TheZ));
    }
}

void TOmeInfo::BuildXML()
{
    // Without a change the tree already agrees with the fields, so it is only saved again.
    if (FWasModified) {
        // A document whose root is not "OME" counts as none and is replaced by a new one.
        TOmeXmlNode *Root = FXML.TopElement(QStringLiteral("OME"));
        if (!Root)
            Root = NewDocument();
        // The order matters: experimenter and instrument fill in their default IDs first, and the
        // experiment and the image refer to them.
        WriteExperimenter(*Root);
        WriteExperiment(*Root);
        WriteInstrument(*Root);
        WriteImage(*Root);
        // Lowered only after the last writer, so if one of them throws, the next call writes
        // everything again.
        FWasModified = false;
    }
    FXMLStream = FXML.Save();
}

// ---------------------------------------------------------------------------
// Reading

void TOmeInfo::AssignXMLText(const QString &XMLText)
{
    TOmeXmlDoc New;
    // Parsed aside first: a text that throws leaves tree and fields untouched.
    New.LoadFromText(XMLText);
    FXML = std::move(New);
    // The reader appends to these lists, so entries of an earlier document have to go before
    // ParseXML starts, or the new ones would follow them.
    FDetectorCount = 0;
    FDetector.clear();
    FImage.Pixels.Channels.clear();
    FImage.Pixels.Planes.clear();
    FImage.Pixels.TiffData.clear();
    ParseXML();
}

void TOmeInfo::ParseXML()
{
    // One walk over the whole document, each element visited once and read
    // by the section that encloses it.
    struct TStep {
        const TOmeXmlNode *Node;
        TOmeSection Section;
        bool InPixels;
    };
    std::vector<TStep> Stack;
    // Pushed back to front, so that popping visits the nodes in document order. Detector, channel
    // and plane numbers depend on that order.
    for (auto It = FXML.Nodes.rbegin(); It != FXML.Nodes.rend(); ++It)
        Stack.push_back({It->get(), osNone, false});
    while (!Stack.empty()) {
        // A copy, because the pushes below may move the stack. Its section and flag are changed
        // here and then passed on to the children.
        TStep S = Stack.back();
        Stack.pop_back();
        const TOmeXmlNode &E = *S.Node;
        if (E.Kind != TOmeXmlNode::nkElement)
            continue;
        // An element that opens a section replaces the inherited one. For OME, Image, Pixels,
        // Channel the sections run none, image, image, image, and InPixels is true from Pixels on,
        // so Channel reaches ReadPixels.
        if (const TOmeSection Own = SectionOf(E.Name); Own != osNone) {
            S.Section = Own;
            S.InPixels = false;
        }
        switch (S.Section) {
        case osNone:
            break;
        case osExperimenter:
            if (E.Name == QLatin1String("Experimenter"))
                ReadExperimenter(E);
            break;
        case osExperiment:
            ReadExperiment(E);
            break;
        case osInstrument:
            ReadInstrument(E);
            break;
        case osImage:
            // Set before the test below, so that the Pixels element itself is read by ReadPixels
            // along with what it encloses.
            if (E.Name == QLatin1String("Pixels"))
                S.InPixels = true;
            ReadImage(E);
            if (S.InPixels)
                ReadPixels(E);
            break;
        }
        for (auto It = E.Children.rbegin(); It != E.Children.rend(); ++It)
            Stack.push_back({It->get(), S.Section, S.InPixels});
    }
    // The fields may now hold defaults the text did not have, so the next BuildXML writes them
    // into the tree.
    FWasModified = true;
}

// Only attributes that are present change a field, so with several Experimenter elements a later
// one overrides what it names.
void TOmeInfo::ReadExperimenter(const TOmeXmlNode &E)
{
    for (const auto &[K, V] : E.Attrs) {
        if (K == QLatin1String("FirstName"))
            FExperimenter.FirstName = V;
        else if (K == QLatin1String("MiddleName"))
            FExperimenter.MiddleName = V;
        else if (K == QLatin1String("LastName"))
            FExperimenter.LastName = V;
        else if (K == QLatin1String("Email"))
            FExperimenter.Email = V;
        else if (K == QLatin1String("Institution"))
            FExperimenter.Institute = V;
        else if (K == QLatin1String("UserName"))
            FExperimenter.UserName = V;
        else if (K == QLatin1String("ID"))
            FExperimenter.ID = V;
    }
    if (FExperimenter.ID.isEmpty())
        FExperimenter.ID = QStringLiteral("Experimenter:001");
}

// Called for each element of the section; names other than these two, such as ExperimenterRef,
// have no effect here.
void TOmeInfo::ReadExperiment(const TOmeXmlNode &E)
{
    if (E.Name == QLatin1String("Experiment")) {
        for (const auto &[K, V] : E.Attrs) {
            if (K == QLatin1String("ID"))
                FExperiment.ID = V;
            else if (K == QLatin1String("Type"))
                FExperiment.AType = V;
        }
        if (FExperiment.ID.isEmpty())
            FExperiment.ID = QStringLiteral("Experiment:01");
        if (FExperiment.AType.isEmpty())
            FExperiment.AType = kOther;
    } else if (E.Name == QLatin1String("Description")) {
        FExperiment.Desc = E.Text();
    }
}

void TOmeInfo::ReadInstrument(const TOmeXmlNode &E)
{
    if (E.Name == QLatin1String("Instrument")) {
        // A missing ID leaves the field alone. One that is present but empty clears it, and
        // WriteInstrument then supplies the default.
        if (E.HasAttr(QStringLiteral("ID")))
            FInstrumentID = E.Attr(QStringLiteral("ID"));
    } else if (E.Name == QLatin1String("Microscope")) {
        // Attributes of other names (OME's LotNumber) say nothing about the type.
        for (const auto &[K, V] : E.Attrs) {
            if (K == QLatin1String("Manufacturer"))
                FMicroscope.Maker.Manufacturer = V;
            else if (K == QLatin1String("Model"))
                FMicroscope.Maker.Model = V;
            else if (K == QLatin1String("SerialNumber"))
                FMicroscope.Maker.SerialNumber = V;
            else if (K == QLatin1String("Type"))
                FMicroscope.AType = V;
        }
    } else if (E.Name == QLatin1String("Detector")) {
        // Makes room for exactly one more detector. D stays valid through the loop, as nothing
        // resizes the list before the count goes up at the end.
        FDetector.resize(size_t(FDetectorCount) + 1);
        TOmeDetector &D = FDetector.back();
        // A detector with no ID attribute keeps an empty ID and gets a numbered one in
        // WriteInstrument. A voltage that is no number is skipped and leaves the default.
        for (const auto &[K, V] : E.Attrs) {
            if (K == QLatin1String("Manufacturer"))
                D.Maker.Manufacturer = V;
            else if (K == QLatin1String("Model"))
                D.Maker.Model = V;
            else if (K == QLatin1String("SerialNumber"))
                D.Maker.SerialNumber = V;
            else if (K == QLatin1String("ID"))
                D.ID = V.isEmpty() ? QStringLiteral("Detector:01") : V;
            else if (K == QLatin1String("Type"))
                D.AType = V;
            else if (K == QLatin1String("Gain"))
                D.Gain = V;
            else if (K == QLatin1String("Offset"))
                D.Offset = V;
            else if (K == QLatin1String("Voltage"))
                ToFloat(V, D.Voltage);
        }
        ++FDetectorCount;
    } else if (E.Name == QLatin1String("Objective")) {
        // There is one objective record, so if an instrument lists several, the values read last
        // stay.
        for (const auto &[K, V] : E.Attrs) {
            if (K == QLatin1String("ID"))
                FObjective.ID = V;
            else if (K == QLatin1String("NominalMagnification"))
                ToFloat(V, FObjective.NominalMagn);
        }
    }
}

// Sees every element that belongs to the image, at whatever depth, and goes by its name alone.
void TOmeInfo::ReadImage(const TOmeXmlNode &E)
{
    if (E.Name == QLatin1String("Image")) {
        for (const auto &[K, V] : E.Attrs) {
            if (K == QLatin1String("ID"))
                FImage.ID = V;
            else if (K == QLatin1String("Name"))
                FImage.Name = V;
        }
    } else if (E.Name == QLatin1String("AcquisitionDate")) {
        FImage.AcqDate = E.Text();
    } else if (E.Name == QLatin1String("Description")) {
        FImage.Desc = E.Text();
    } else if (E.Name == QLatin1String("ExperimenterRef")) {
        // Empty when the ID is missing; WriteImage then falls back on the experimenter's own ID.
        FImage.ExperimenterRef = E.Attr(QStringLiteral("ID"));
    }
}

void TOmeInfo::ReadPixels(const TOmeXmlNode &E)
{
    TOmePixels &P = FImage.Pixels;
    // Takes a number before it is stored; used only after ToInt has returned true.
    int32_t N = 0;
    if (E.Name == QLatin1String("Pixels")) {
        // A size that is blank reads as 0, while one that is no number leaves the field as it was
        // and the other attributes are still read.
        for (const auto &[K, V] : E.Attrs) {
            if (K == QLatin1String("Type"))
                P.AType = V;
            else if (K == QLatin1String("ID"))
                P.ID = V.isEmpty() ? QStringLiteral("Pixels:01") : V;
            else if (K == QLatin1String("DimensionOrder"))
                P.DimOrder = V;
            else if (K == QLatin1String("SizeC"))
                ToInt(V, P.SizeC);
            else if (K == QLatin1String("SizeT"))
                ToInt(V, P.SizeT);
            else if (K == QLatin1String("SizeX"))
                ToInt(V, P.SizeX);
            else if (K == QLatin1String("SizeY"))
                ToInt(V, P.SizeY);
            else if (K == QLatin1String("SizeZ"))
                ToInt(V, P.SizeZ);
            else if (K == QLatin1String("SignificantBits"))
                ToInt(V, P.SignificantBits);
            else if (K == QLatin1String("PhysicalSizeX"))
                ToFloat(V, P.PhysicalSizeX);
            else if (K == QLatin1String("PhysicalSizeY"))
                ToFloat(V, P.PhysicalSizeY);
            else if (K == QLatin1String("PhysicalSizeZ"))
                ToFloat(V, P.PhysicalSizeZ);
        }
    } else if (E.Name == QLatin1String("Channel")) {
        // The count before this element, so the first attribute stored appends an entry and the
        // others land in the same one. With two channels read, Index is 2: storing the ID grows
        // the list to three, and SamplesPerPixel finds entry 2 in place.
        const int32_t Index = ImagePixelsChannelsCount();
        for (const auto &[K, V] : E.Attrs) {
            if (K == QLatin1String("ID")) {
                SetImagePixelsChannelID(Index, V);
                // Reads back what was just stored, and an empty ID becomes "Channel:0:" with the
                // index, the same form WriteImage uses.
                if (ImagePixelsChannelID(Index).isEmpty())
                    SetImagePixelsChannelID(Index, QStringLiteral("Channel:0:%1").arg(Index));
            } else if (K == QLatin1String("SamplesPerPixel") && ToInt(V, N)) {
                SetImagePixelsChannelSamplesPerPixel(Index, N);
            }
        }
    } else if (E.Name == QLatin1String("Plane")) {
        // Fixed before the loop, because asking for the count again after the first coordinate
        // would spread one plane over several entries.
        const int32_t Index = ImagePixelsPlanesCount();
        for (const auto &[K, V] : E.Attrs) {
            if (K == QLatin1String("TheC") && ToInt(V, N))
                SetImagePixelsPlaneTheC(Index, N);
            else if (K == QLatin1String("TheT") && ToInt(V, N))
                SetImagePixelsPlaneTheT(Index, N);
            else if (K == QLatin1String("TheZ") && ToInt(V, N))
                SetImagePixelsPlaneTheZ(Index, N);
        }
    } else if (E.Name == QLatin1String("TiffData")) {
        const int32_t Index = ImagePixelsTiffDataCount();
        // A block without a readable PlaneCount adds no entry to the list.
        if (E.HasAttr(QStringLiteral("PlaneCount")) && ToInt(E.Attr(QStringLiteral("PlaneCount")), N))
            SetImagePixelsTiffDataPlaneCount(Index, N);
    }
}
