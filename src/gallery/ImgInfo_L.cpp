// The image information window's rows, fill, editing rules, report and
// stored edits, without the window.
#include "gallery/ImgInfo_L.h"

#include "core/Format_L.h"
#include "core/Metric_H.h"
#include "core/String_L.h"
#include "core/XmlDepth_L.h"
#include "platform/CodePage.h"
#include "services/LanguageTranslator_L.h"

#include <QtCore/QLocale>
#include <QtXml/QDomDocument>

#include <cmath>

// Row definitions in one fixed list, built on the first call and shared afterwards by reference.
// Idents tie the parts together: ImgInfoFillValues writes values under the same strings, and
// ImgInfoRowReadOnly falls back to the ReadOnly flag held here, so an ident changed in one place
// must be changed in the others too.
const std::vector<TImgInfoRowDef> &ImgInfoRowDefs()
{
    static const std::vector<TImgInfoRowDef> Rows = [] {
        std::vector<TImgInfoRowDef> R = {
            {"ImgInfo.Name", "<$Name$>", "", ikText, false},
            {"ImgInfo.Path", "<$Path$>", "", ikText, false},
            {"ImgInfo.General.Exposure", "<$Exposure, ms$>", ImgInfoGeneral, ikInteger, true},
            {"ImgInfo.General.Width", "<$Width, pixels$>", ImgInfoGeneral, ikText, true},
            {"ImgInfo.General.Height", "<$Height, pixels$>", ImgInfoGeneral, ikText, true},
            {"ImgInfo.General.Size", "<$Size, pixels$>", ImgInfoGeneral, ikText, true},
            {"ImgInfo.General.Magnification", "<$Magnification$>", ImgInfoGeneral, ikText, true},
            {"ImgInfo.General.CameraLength", "<$CameraLength$>", ImgInfoGeneral, ikText, true},
            {"ImgInfo.General.HighVoltage", "<$High voltage, kV$>", ImgInfoGeneral, ikDouble, true},
            {"ImgInfo.General.Created", "<$Created$>", ImgInfoGeneral, ikText, true},
            {"ImgInfo.Special.Microscope", "<$Microscope$>", ImgInfoSpecial, ikText, true},
            {"ImgInfo.Special.Microscope.Info", "<$EM Info$>", ImgInfoSpecial, ikText, false},
            {"ImgInfo.Special.EnergyLoss", "<$Energy loss, eV$>", ImgInfoSpecial, ikDouble, true},
            {"ImgInfo.Special.SpcMagn", "<$Spc magn$>", ImgInfoSpecial, ikInteger, true},
            {"ImgInfo.Special.Bits", "<$Sensor bits$>", ImgInfoSpecial, ikInteger, true},
            {"ImgInfo.Special.Shift", "<$Shift$>", ImgInfoSpecial, ikTextButton, true},
            {"ImgInfo.Special.Type", "<$Data type$>", ImgInfoSpecial, ikText, true},
            {"ImgInfo.Special.Binning", "<$Binning$>", ImgInfoSpecial, ikText, true},
            {"ImgInfo.Special.Calibrated", "<$Calibrated$>", ImgInfoSpecial, ikBoolList, true},
            {"ImgInfo.Special.Encrypted", "<$Encrypted$>", ImgInfoSpecial, ikBoolCheck, true},
            {"ImgInfo.Special.CameraMaker", "<$Camera Maker$>", ImgInfoSpecial, ikText, true},
            {"ImgInfo.Special.Cameratype", "<$Camera Type$>", ImgInfoSpecial, ikText, true},
            {"ImgInfo.Special.CameraFimware", "<$Camera Firmware$>", ImgInfoSpecial, ikText, true},
            {"ImgInfo.Special.Software", "<$Software$>", ImgInfoSpecial, ikText, true},
            {"ImgInfo.ImageShift.X", "X", "ImgInfo.ImageShift", ikInteger, true},
            {"ImgInfo.ImageShift.Y", "Y", "ImgInfo.ImageShift", ikInteger, true},
            {"ImgInfo.Goniometer.X", "X", "ImgInfo.Goniometer", ikInteger, true},
            {"ImgInfo.Goniometer.Y", "Y", "ImgInfo.Goniometer", ikInteger, true},
            {"ImgInfo.Goniometer.Z", "Z", "ImgInfo.Goniometer", ikInteger, true},
            {"ImgInfo.Goniometer.T", "T", "ImgInfo.Goniometer", ikInteger, true},
        };
        // The array takes its size from ImgInfoComputerRows while the names are written out by
        // hand. A smaller constant does not compile; a larger one leaves null pointers at the end,
        // which would become row idents. The numbering starts at 1 to match the idents that
        // ImgInfoFillValues composes.
        static const char *const Computer[ImgInfoComputerRows] = {
            "ImgInfo.ComputerInfo.1", "ImgInfo.ComputerInfo.2", "ImgInfo.ComputerInfo.3", "ImgInfo.ComputerInfo.4",
            "ImgInfo.ComputerInfo.5", "ImgInfo.ComputerInfo.6", "ImgInfo.ComputerInfo.7", "ImgInfo.ComputerInfo.8",
            "ImgInfo.ComputerInfo.9", "ImgInfo.ComputerInfo.10"};
        for (const char *C : Computer)
            R.push_back({C, "Info", "ImgInfo.ComputerInfo", ikText, false});
        // Specimen and Author are appended after the computer rows, so they close the list
        // although they belong to no group.
        R.push_back({"ImgInfo.Specimen", "<$Specimen$>", "", ikText, false});
        R.push_back({"ImgInfo.Author", "<$Author$>", "", ikText, false});
        return R;
    }();
    return Rows;
}

const std::vector<TImgInfoGroupDef> &ImgInfoGroupDefs()
{
    static const std::vector<TImgInfoGroupDef> Groups = {
        {ImgInfoGeneral, "<$General$>", true},
        {ImgInfoSpecial, "<$Special$>", true},
        {"ImgInfo.ImageShift", "<$ImageShift$>", true},
        {"ImgInfo.Goniometer", "<$Goniometer$>", true},
        {"ImgInfo.ComputerInfo", "Computer Info", false},
    };
    return Groups;
}

// Linear search with an exact, case-sensitive match, unlike the editing rules below, which ignore
// case. Null means the fill wrote no such row, as happens with the image shift rows when there is
// no shift. The pointer leads into Rows and is invalid once that vector grows or goes away.
const TImgInfoValue *TImgInfoFill::Find(const QString &Ident) const
{
    for (const TImgInfoValue &V : Rows)
        if (V.Ident == Ident)
            return &V;
    return nullptr;
}

QString ImgInfoMagnificationText(double Magnification, const QString &MagnName, int32_t Digits)
{
    // Written as a negated comparison so that NaN also lands here, along with zero, negative
    // values and exactly 1. The name then stands alone, or "?" if there is none.
    if (!(Magnification > 1.0))
        return MagnName.isEmpty() ? QStringLiteral("?") : MagnName;
    double V = 0;
    // A name that already reads as a number is returned without the calculated value, which would
    // only repeat a figure. V merely receives the parsed result and is not used.
    if (MagnName.isEmpty() || StrIsInteger(MagnName) || TryStrToFloat(MagnName, V))
        return MagnName;
    // A whole magnification such as 50000 gets no decimals; 1250.5 gets the configured number of
    // digits.
    const bool Whole = std::isfinite(Magnification) && Magnification == std::floor(Magnification);
    // Both texts go into one arg call, which fills the places in a single pass, so a "%2" inside
    // the microscope's own name is not taken for a placeholder.
    return QStringLiteral("%1 (%2)").arg(MagnName, StrFloatToText(Magnification, 7, Whole ? 0 : Digits, true));
}

// The first matching bit in the table decides, so the order of Kinds is a priority: flags carrying
// both fhiFloat64 and fhiData8 are named as the 64-bit kind. The palette index picks the colour or
// the monochrome wording, and flags matching no entry get the general name without a depth.
QString ImgInfoTypeText(int32_t Flags, int32_t IndexPalette, const QString &Section)
{
    const bool Colour = IndexPalette == ImgPaletteRGB;
    static const struct {
        int32_t Bit;
        const char *Colour, *Mono;
    } Kinds[] = {{fhiFloat64, "<$RGB float$>", "<$Monochrome(64-bits)$>"},
                 {fhiFloat32, "<$RGB float$>", "<$Monochrome(32-bits)$>"},
                 {fhiData16, "<$RGB48$>", "<$Monochrome(16-bits)$>"},
                 {fhiData8, "<$RGB24$>", "<$Monochrome( 8-bits)$>"}};
    for (const auto &K : Kinds)
        if (Flags & K.Bit)
            return LngTranslate(QString::fromLatin1(Colour ? K.Colour : K.Mono), Section);
    return LngTranslate(QString::fromLatin1(Colour ? "<$RGB$>" : "<$Monochrome$>"), Section);
}

QString ImgInfoCreatedText(TDateTime Value, bool Clock12)
{
    // ShortDateFormat is read on each call, so a changed date setting shows at the next fill. With
    // the 24-hour clock the second place is empty and the pattern ends in a space.
    const QString Pattern = QStringLiteral("%1 h:nn:ss %2")
                                .arg(FormatSettings.ShortDateFormat, Clock12 ? QStringLiteral("AM/PM") : QString());
    return PlatFormatDateTime(Pattern, Value);
}

bool ImgInfoLocaleClock12()
{
    // Qt writes the AM/PM marker of a time format as "ap" or "AP": "h:mm AP" gives true, "HH:mm"
    // gives false.
    return QLocale::system().timeFormat(QLocale::ShortFormat).contains(QLatin1String("ap"), Qt::CaseInsensitive);
}

// Turns the ComputerInfo XML into pairs of element name and text, in document order and with
// repeated names kept. Empty, too deeply nested, malformed or differently rooted input gives an
// empty list, which ImgInfoFillValues shows as a closed group.
std::vector<std::pair<QString, QString>> ImgInfoComputerItems(const QString &Xml, int32_t Max)
{
    std::vector<std::pair<QString, QString>> R;
    const QByteArray Bytes = Xml.toUtf8();
    // The nesting depth is checked on the raw bytes before the DOM is built, because the parser
    // would otherwise have to work through the whole nesting first.
    if (Xml.isEmpty() || !XmlDepthWithin(Bytes))
        return R;
    QDomDocument Doc;
    if (!Doc.setContent(Xml))
        return R; // not well-formed: no computer rows
    const QDomElement Root = Doc.documentElement();
    if (Root.tagName() != QLatin1String("ComputerInfo"))
        return R;
    // Max counts accepted items, so skipped comments and text-less elements do not use up a row.
    for (QDomNode N = Root.firstChild(); !N.isNull() && int32_t(R.size()) < Max; N = N.nextSibling()) {
        if (!N.isElement())
            continue;
        // An element counts only if text is its direct child; one that merely wraps other elements
        // is skipped. Once accepted, text() also gathers nested text, so <A>x<B>y</B></A> gives
        // "xy".
        bool HasText = false;
        for (QDomNode C = N.firstChild(); !C.isNull(); C = C.nextSibling())
            HasText = HasText || C.isText();
        if (HasText)
            R.emplace_back(N.nodeName(), N.toElement().text());
    }
    return R;
}

// Collects values, captions and visibility without touching a window. Rows are appended in the
// order of the Set calls and looked up by ident, so that order need not follow ImgInfoRowDefs.
TImgInfoFill ImgInfoFillValues(const QString &FileName, const TDataHdrImg &D, const TFileHdrImg &F,
                               const TImgInfoFillOptions &O)
{
    TImgInfoFill R;
    // Shown is 1 for a row to show and 0 for one to hide; the default -1 leaves the visibility
    // undecided here. An empty caption likewise means that none was composed for this row.
    const auto Set = [&R](const char *Ident, const QVariant &V, int8_t Shown = -1, const QString &Caption = {}) {
        R.Rows.push_back({QString::fromLatin1(Ident), V, Caption, Shown});
    };
    const auto Group = [&R](const char *Ident, bool Shown) { R.Groups.push_back({QString::fromLatin1(Ident), Shown}); };
    const auto Tr = [&O](const char *T) { return LngTranslate(QString::fromLatin1(T), O.Section); };

    // The later of the two separators wins, so mixed paths work. For "D:\img\a.tif" Slash is 6,
    // giving "a.tif" and "D:\img\". Without a separator it is -1: the whole string is the name and
    // the path is empty.
    const int64_t Slash = std::max(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\')));
    Set("ImgInfo.Name", FileName.mid(Slash + 1));
    Set("ImgInfo.Path", FileName.left(Slash + 1));
    Set("ImgInfo.General.Created", ImgInfoCreatedText(D.DateTime, O.Clock12));
    Set("ImgInfo.Special.Binning", QStringLiteral("%1:%2").arg(D.HorzGrpImg).arg(D.VertGrpImg));
    // Under the default rounding mode halves go to the even number: a stored 2500 shows as 2 ms,
    // 3500 as 4 ms.
    Set("ImgInfo.General.Exposure", int32_t(std::nearbyint(D.DataExposure / 1000.0)));
    // Magnification and camera length exclude each other. Both rows are written in either case,
    // one of them empty and hidden, so that nothing from the previous image remains when the kind
    // of image changes.
    if (F.Flags & fhiFFTCentred) {
        Set("ImgInfo.General.Magnification", QVariant(), 0);
        Set("ImgInfo.General.CameraLength", D.CamLenName, 1);
    } else {
        Set("ImgInfo.General.CameraLength", QVariant(), 0);
        Set("ImgInfo.General.Magnification", ImgInfoMagnificationText(D.EMSMagnification, D.MagnName, O.Digits), 1);
    }
    // A horizontal coefficient of exactly 1 or 0 counts as not calibrated; the vertical one is not
    // consulted.
    Set("ImgInfo.Special.Calibrated", D.MetricCoeffX != 1.0f && D.MetricCoeffX != 0.0f);
    Set("ImgInfo.Special.Encrypted", D.EncryptMode > 0);
    // Without a conversion (a file shown for another window) the pixel counts.
    const bool Metric = O.MetricX && O.MetricY;
    // Both converters must be present. With either missing, unit 0 replaces the configured unit,
    // so the caption does not put a metric unit beside plain pixel counts.
    const int32_t Unit = Metric ? O.MetricUnit : 0;
    const QString UnitText = LngTranslate(MetricLengthUnitText(Unit));
    const auto Len = [&](const std::function<double(double)> &Fn, int32_t Px) {
        return Metric ? StrFloatToText(Fn(Px), 7, O.Digits, true) : QString::number(Px);
    };
    // The caption is composed here because the row definition names pixels, while the unit depends
    // on the options.
    Set("ImgInfo.General.Width", Len(O.MetricX, D.Xsize), -1, Tr("<$Width$>") + QStringLiteral(", ") + UnitText);
    Set("ImgInfo.General.Height", Len(O.MetricY, D.Ysize), -1, Tr("<$Height$>") + QStringLiteral(", ") + UnitText);
    Set("ImgInfo.General.Size", QStringLiteral("%1x%2").arg(D.Xsize).arg(D.Ysize));
    Set("ImgInfo.Special.Type", ImgInfoTypeText(F.Flags, D.IndexPalette, O.Section));
    Set("ImgInfo.Special.CameraMaker", D.CameraMaker);
    Set("ImgInfo.Special.Cameratype", QString::fromLatin1(D.CameraType));
    Set("ImgInfo.Special.CameraFimware", QString::fromLatin1(D.Firmware));
    Set("ImgInfo.Special.Bits", D.NumBits);
    Set("ImgInfo.Special.Shift", QStringLiteral("%1:%2").arg(D.nDriftShiftX).arg(D.nDriftShiftY));
    R.ShiftResetEnabled = D.bWasShifted != 0;
    // Stored in volts, shown in kilovolts: 200000 becomes 200. ImgInfoKvToVolts is the way back
    // for an edit.
    Set("ImgInfo.General.HighVoltage", D.EMSHightVoltage / 1000.0);
    Set("ImgInfo.Special.EnergyLoss", double(D.EMSEnergy));
    // Converting a double outside the int32_t range is undefined behaviour, so the value is
    // clamped before the cast, and NaN or infinity becomes 0.
    const double Spc = std::nearbyint(double(D.EMSSpcMagn));
    Set("ImgInfo.Special.SpcMagn", std::isfinite(Spc) ? int32_t(std::clamp(Spc, -2147483648.0, 2147483647.0)) : 0);
    Set("ImgInfo.Special.Microscope", D.MicroscopeType);
    // Without the option the value itself is left out of the fill, not just marked as hidden.
    if (O.ShowHiddenInfo)
        Set("ImgInfo.Special.Microscope.Info", D.MicroscopeInfo, 1);
    else
        Set("ImgInfo.Special.Microscope.Info", QVariant(), 0);
    Set("ImgInfo.Special.Software", QString::fromLatin1(D.SoftwareName));

    if (O.ShowComputerInfo) {
        const auto Items = ImgInfoComputerItems(D.ComputerInfo, ImgInfoComputerRows);
        // Every computer row is written, even those without an item, so that a shorter list clears
        // what a longer one left. The caption comes from the XML element name; item 0 goes to row
        // ".1".
        for (int32_t i = 0; i < ImgInfoComputerRows; ++i) {
            const QString Ident = QStringLiteral("ImgInfo.ComputerInfo.%1").arg(i + 1);
            if (i < int32_t(Items.size()))
                R.Rows.push_back({Ident, Items[size_t(i)].second, Items[size_t(i)].first, 1});
            else
                R.Rows.push_back({Ident, QString(), QString(), 0});
        }
        Group("ImgInfo.ComputerInfo", !Items.empty());
    }
    if (O.ShowHiddenInfo) {
        // Both coordinates must be non-zero for the group to show. Otherwise the two rows are not
        // written at all and Find returns null for them.
        const bool Shift = D.ImageShiftPosX != 0 && D.ImageShiftPosY != 0;
        if (Shift) {
            Set("ImgInfo.ImageShift.X", D.ImageShiftPosX);
            Set("ImgInfo.ImageShift.Y", D.ImageShiftPosY);
        }
        Group("ImgInfo.ImageShift", Shift);
        Set("ImgInfo.Goniometer.X", D.EMSGoniomPosX);
        Set("ImgInfo.Goniometer.Y", D.EMSGoniomPosY);
        Set("ImgInfo.Goniometer.Z", D.EMSGoniomPosZ);
        Set("ImgInfo.Goniometer.T", D.EMSGoniomPosT);
        Group("ImgInfo.Goniometer", true);
    } else {
        Group("ImgInfo.ImageShift", false);
        Group("ImgInfo.Goniometer", false);
        // With computer information on but hidden information off, this group gets a second entry
        // after the one above. Whoever applies Groups must go through them in order, so that this
        // closing entry has the last word.
        Group("ImgInfo.ComputerInfo", false);
    }
    // The author is converted from the ANSI code page, whereas the camera and software names are
    // read as Latin-1.
    Set("ImgInfo.Author", PlatAnsiToString(D.AuthorCreator));
    Set("ImgInfo.Specimen", D.Specimen);
    R.Comment = D.LongComment;
    return R;
}

// Names the rows whose editability depends on the window's state and not on the row table. The
// list must hold the same idents as the first two tests in ImgInfoRowReadOnly.
bool ImgInfoRowRuled(const QString &Ident)
{
    static const QStringList Ruled = {"ImgInfo.Name",
                                      "ImgInfo.Author",
                                      "ImgInfo.Specimen",
                                      "ImgInfo.General.Magnification",
                                      "ImgInfo.General.CameraLength",
                                      "ImgInfo.General.HighVoltage",
                                      "ImgInfo.Special.EnergyLoss",
                                      "ImgInfo.Special.SpcMagn",
                                      "ImgInfo.Special.Encrypted"};
    return Ruled.contains(Ident, Qt::CaseInsensitive);
}

// State-dependent rows are decided before the table is consulted, so their ReadOnly flag there has
// no effect here. The high voltage row, for example, stays read-only with Editable alone and opens
// when ServiceView is set as well. An unknown ident is read-only.
bool ImgInfoRowReadOnly(const QString &Ident, bool Editable, bool ServiceView)
{
    const auto Is = [&Ident](const char *S) { return Ident.compare(QLatin1String(S), Qt::CaseInsensitive) == 0; };
    if (Is("ImgInfo.Name") || Is("ImgInfo.Author") || Is("ImgInfo.Specimen"))
        return !Editable;
    if (Is("ImgInfo.General.Magnification") || Is("ImgInfo.General.CameraLength") ||
        Is("ImgInfo.General.HighVoltage") || Is("ImgInfo.Special.EnergyLoss") || Is("ImgInfo.Special.SpcMagn") ||
        Is("ImgInfo.Special.Encrypted"))
        return !(ServiceView && Editable);
    for (const TImgInfoRowDef &R : ImgInfoRowDefs())
        if (Is(R.Ident))
            return R.ReadOnly;
    return true;
}

// ---- the report ----------------------------------------------------------------------------------

bool ImgInfoReportFromText(const QString &GridText, const QString &CommentText, const TImgInfoReportTexts &Texts,
                           TStrGridTable &T)
{
    T = TStrGridTable();
    QStringList Lines = GridText.split(QLatin1Char('\r'), Qt::SkipEmptyParts);
    QString Comment = CommentText;
    // Each line break becomes two tabs, which the parser below reads as a step to the next column.
    // A CR LF pair becomes four tabs and so starts a new row instead.
    Comment.replace(QLatin1Char('\r'), QLatin1String("\t\t")).replace(QLatin1Char('\n'), QLatin1String("\t\t"));
    if (Comment.isEmpty())
        Comment = QStringLiteral(" ");
    Lines.append(QLatin1Char('\t') + Texts.Comment + QLatin1String("\t\t\t") + Comment);

    // Extra carries over from line to line: each row added by a four-tab run pushes all later
    // lines down by one. C is declared outside the loop because its last value is needed for the
    // width.
    int32_t Extra = 0, C = 1;
    const auto Cell = [&T](int32_t Col, int32_t Row, const QString &S) {
        if (int32_t(T.StrArray.size()) < Col + 1)
            T.StrArray.resize(size_t(Col + 1));
        // All columns grow together, so any cell up to the current row can be indexed even if
        // nothing was written there.
        for (auto &Column : T.StrArray)
            if (int32_t(Column.size()) < Row + 1)
                Column.resize(size_t(Row + 1));
        T.StrArray[size_t(Col)][size_t(Row)] = S;
    };
    for (int32_t i = 0; i < int32_t(Lines.size()); ++i) {
        QStringView L = Lines[i];
        C = 1;
        int32_t Row = i + Extra;
        while (!L.isEmpty()) {
            // Longer runs must be tested first; otherwise four tabs would be taken as a column
            // step and a reset. Four tabs go down a row and keep the column, three or two go one
            // column right, a single one returns to the first column.
            if (L.startsWith(QLatin1String("\t\t\t\t"))) {
                L = L.mid(4);
                ++Extra;
                ++Row;
            } else if (L.startsWith(QLatin1String("\t\t\t")) || L.startsWith(QLatin1String("\t\t"))) {
                L = L.mid(L.startsWith(QLatin1String("\t\t\t")) ? 3 : 2);
                ++C;
            } else if (L.startsWith(QLatin1Char('\t'))) {
                L = L.mid(1);
                C = 1;
            } else {
                // The text here does not start with a tab, so at least one character is consumed
                // and the loop always advances.
                qsizetype E = L.indexOf(QLatin1Char('\t'));
                if (E < 0)
                    E = L.size();
                Cell(C - 1, Row, L.left(E).toString());
                L = L.mid(E);
            }
        }
    }
    T.nLenY = int32_t(Lines.size()) + Extra;
    // C still belongs to the comment line. For a comment without tabs or line breaks the line
    // reads tab, heading, three tabs, text, so C ends at 2.
    T.nLenX = C;
    // Every column as long as the table, and the table as wide as nLenX.
    if (int32_t(T.StrArray.size()) < T.nLenX)
        T.StrArray.resize(size_t(T.nLenX));
    for (auto &Column : T.StrArray)
        Column.resize(size_t(T.nLenY));
    // Rows are marked 2 by default and 1 if they are a General or Special heading.
    T.ParamsArr.assign(size_t(T.nLenY), 2);
    // The index does not move after a removal, because the next row has slid into place r. Both
    // comparisons are made before erasing, since First refers into the column being shortened. For
    // a closed group just the heading row is removed here.
    for (int32_t r = 0; r < T.nLenY;) {
        const QString &First = T.StrArray[0][size_t(r)];
        const bool General = First == Texts.General, Special = First == Texts.Special;
        if ((General && !Texts.GeneralOpen) || (Special && !Texts.SpecialOpen)) {
            for (auto &Column : T.StrArray)
                Column.erase(Column.begin() + r);
            T.ParamsArr.erase(T.ParamsArr.begin() + r);
            --T.nLenY;
            continue;
        }
        if (General || Special)
            T.ParamsArr[size_t(r)] = 1;
        ++r;
    }
    return true;
}

// ---- edits -------------------------------------------------------------------------------------------

bool ImgInfoKvToVolts(double Kv, int32_t &Volts)
{
    const double V = std::nearbyint(Kv * 1000);
    if (!std::isfinite(V) || V < -2147483648.0 || V > 2147483647.0)
        return false;
    Volts = int32_t(V);
    return true;
}

// The comment is held twice, in LongComment and in DataInfo, and both must change together.
// DataInfo is zeroed first so that the tail of a longer earlier comment cannot remain behind the
// new one.
void ImgInfoStoreComment(TDataHdrImg &Hdr, const QString &Text)
{
    Hdr.LongComment = Text;
    Hdr.DataInfo.fill('\0');
    DataHdrImgSetDataInfoW(Hdr, Text);
}

// Builds the new path for a renamed image. A text containing either separator is refused with a
// null string, which the caller has to test for. "a" and "a/" as folder both give "a/b" for the
// text "b"; without a folder the text is returned as it is.
QString ImgInfoRenameTarget(const QString &Folder, const QString &Text)
{
    if (Text.contains(QLatin1Char('/')) || Text.contains(QLatin1Char('\\')))
        return QString();
    if (Folder.isEmpty())
        return Text;
    return Folder.endsWith(QLatin1Char('/')) ? Folder + Text : Folder + QLatin1Char('/') + Text;
}
