/*
 * Keeps the palette list and converts palettes between two forms, a 256-entry colour table and
 * per-channel reference points, with nType telling which form is the source. PalListBuild creates
 * the standard palettes, then takes each file of the LUT folder through reading, completion by
 * type and appending. Saving runs the other way, from a list entry through PalWriteDoc to an XML
 * file. An index is a position in PalList, so a rebuild can change which palette it refers to.
 * PalApplyToImage copies a list table into an image, which then no longer depends on the list.
 */
#include "render/Palette_L.h"

#include "core/Array_L.h"
#include "core/Config_H.h"
#include "core/Errors_L.h"
#include "core/ItemTraits_L.h"
#include "core/RangePalette_H.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgRange_L.h"
#include "imagebuffer/PalBitmap_L.h"
#include "services/EventProc_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Msg_L.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <algorithm>
#include <cmath>
#include <functional>

std::vector<tPalette> PalList;
bool PalListBuilt = false;
QString PalLastError;

namespace {

// Position i names the table that PalBuild makes for i, so the order cannot change on its own.
const char *const kStandardNames[PalStandardCount] = {"Grey", "Solar", "Cold Hot", "Rainbow",
                                                      "Red",  "Green", "Blue"};
const QString kRoot = QStringLiteral("Palettes");
const QString kPalette = QStringLiteral("Palette");
const QString kChannels[PalChannelCount] = {QStringLiteral("RedChannel"), QStringLiteral("GreenChannel"),
                                            QStringLiteral("BlueChannel")};

bool IsPalChannel(int32_t c) { return c >= 0 && c < PalChannelCount; }
bool IsPalListIndex(int32_t i) { return i >= 0 && i < int32_t(PalList.size()); }

// Drops white space inside the text as well as around it, so "Cold Hot" and "ColdHot" give the
// same search key.
QString WithoutBlanks(const QString &S)
{
    QString R;
    R.reserve(S.size());
    for (const QChar C : S)
        if (!C.isSpace())
            R += C;
    return R;
}

// A whole decimal number, or false.
bool ReadInt(const QString &Text, int32_t &V)
{
    bool Ok = false;
    // Text that is no number, or one too large for 32 bits, leaves V at 0 and gives false.
    V = Text.trimmed().toInt(&Ok, 10);
    return Ok;
}

} // namespace

// A channel other than 0 or 1 selects blue, so callers check the range first where it can be
// wrong.
uint8_t PalEntryChannel(const tColorEntry &E, int32_t Channel)
{
    return Channel == 0 ? E.R : Channel == 1 ? E.G : E.B;
}

void PalSetEntryChannel(tColorEntry &E, int32_t Channel, uint8_t Value)
{
    (Channel == 0 ? E.R : Channel == 1 ? E.G : E.B) = Value;
}

// A knot is the middle of three neighbouring values whose two steps differ. In 0, 10, 20, 25 the
// steps are 10, 10, 5, so index 2 becomes a knot. The loop ends at 253 because it reads up to i +
// 2. The result is strictly ascending and has at least the two end indices.
void PalFindKnots(const std::array<int32_t, 256> &V, std::vector<int32_t> &Knots)
{
    Knots.assign(1, 0);
    for (int32_t i = 0; i <= 253; ++i)
        if (V[size_t(i)] - V[size_t(i + 1)] != V[size_t(i + 1)] - V[size_t(i + 2)])
            Knots.push_back(i + 1);
    Knots.push_back(255);
}

int32_t PalSegmentValue(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x)
{
    const double dx = std::abs(x2 - x1);
    const double dy = std::abs(y2 - y1);
    double v;
    // Catches equal x before the division; a flat segment needs no arithmetic either.
    if (dy == 0 || dx == 0)
        v = y2;
    else if (y1 < y2)
        v = std::nearbyint(dy / dx * (x - x1) + y1);
    else
        v = std::nearbyint((x2 - x) * dy / dx + y2);
    return int32_t(std::clamp(v, 0.0, 255.0));
}

// Between two knots the table changes by the same whole step per entry, so PalApplyRefPoints
// rebuilds exactly the values the points were taken from. A ramp with uneven steps such as 0, 1,
// 1, 2 gives a point at nearly each change.
void PalDeriveRefPoints(int32_t Channel, tPalette &P)
{
    if (!IsPalChannel(Channel))
        return;
    std::array<int32_t, 256> V{};
    for (size_t i = 0; i < 256; ++i)
        V[i] = PalEntryChannel(P.ArrPal[i], Channel);
    std::vector<int32_t> Knots;
    PalFindKnots(V, Knots);
    std::vector<tRefPoint> &Pts = P.arrRefPoints[size_t(Channel)].arrPoints;
    // The old points go first; a second call replaces them instead of adding to them.
    Pts.clear();
    for (const int32_t k : Knots)
        Pts.push_back({uint8_t(k), uint8_t(V[size_t(k)])});
}

// Entries before the first point and after the last one are not written. With points starting at x
// = 40, entries 0 to 39 keep what the table held before the call.
void PalApplyRefPoints(int32_t Channel, tPalette &P)
{
    if (!IsPalChannel(Channel))
        return;
    const std::vector<tRefPoint> &Pts = P.arrRefPoints[size_t(Channel)].arrPoints;
    for (size_t k = 1; k < Pts.size(); ++k) {
        const int32_t x1 = Pts[k - 1].x, y1 = Pts[k - 1].y, x2 = Pts[k].x, y2 = Pts[k].y;
        if (x2 < x1)
            continue;
        // Neighbouring segments both write their shared point, with the same value, so the overlap
        // does no harm.
        for (int32_t x = x1; x <= x2; ++x)
            PalSetEntryChannel(P.ArrPal[size_t(x)], Channel,
                               uint8_t(x2 == x1 ? y1 : PalSegmentValue(x1, y1, x2, y2, x)));
    }
}

void PalCompleteByType(tPalette &P)
{
    for (int32_t c = 0; c < PalChannelCount; ++c) {
        if (P.nType == 0)
            PalDeriveRefPoints(c, P);
        else if (P.nType == 1)
            PalApplyRefPoints(c, P);
    }
}

void PalCopy(const tPalette &Source, tPalette &Target)
{
    // Lets a caller pass a list entry as its own target.
    if (&Source != &Target)
        Target = Source;
}

void PalTableCopy(const tArrPal &Source, tArrPal &Target) { Target = Source; }

bool PalTablesEqual(const tArrPal &A, const tArrPal &B)
{
    for (size_t i = 0; i < 256; ++i)
        if (A[i].R != B[i].R || A[i].G != B[i].G || A[i].B != B[i].B)
            return false;
    return true;
}

void PalFillColor(tArrPal &Table, TColor Color)
{
    const tColorEntry E{uint8_t(Color >> 16 & 255), uint8_t(Color >> 8 & 255), uint8_t(Color & 255)};
    Table.fill(E);
}

bool PalDrawToBitmap(const tArrPal &Table, QImage &Bitmap)
{
    if (Bitmap.format() != QImage::Format_RGB32 && !Bitmap.isNull())
        Bitmap = Bitmap.convertToFormat(QImage::Format_RGB32);
    // A null image counts as nothing to draw and still gives true; the format conversion above
    // leaves it alone for the same reason.
    if (Bitmap.isNull())
        return true;
    Bitmap.fill(Qt::white);
    TCanvas Canvas(&Bitmap);
    PalDrawBar(Table, TRect{0, 0, Bitmap.width(), Bitmap.height()}, Canvas, 0);
    return true;
}

void PalDrawToCanvas(QPainter *Canvas, const QRect &Rect, const tArrPal &Table)
{
    if (!Canvas || Rect.width() <= 0 || Rect.height() <= 0)
        return;
    // The bar is drawn at full size and scaled down on the way to the canvas: a 100 by 20
    // rectangle is drawn into 98 by 18.
    QImage Bmp(Rect.width(), Rect.height(), QImage::Format_RGB32);
    PalDrawToBitmap(Table, Bmp);
    Canvas->drawImage(Rect.adjusted(1, 1, -1, -1), Bmp);
}

// ---------------------------------------------------------------------------
// The list.

void PalListBuild()
{
    // On a rebuild this cuts off everything appended before, entries that were never saved
    // included; otherwise the files would be listed twice.
    PalList.resize(PalStandardCount);
    for (int32_t i = 0; i < PalStandardCount; ++i) {
        tPalette &P = PalList[size_t(i)];
        // Clears what an earlier build left in the entry, such as points and file path.
        P = tPalette();
        // The translated word becomes part of stName, so searches by name compare against it too.
        P.stName = QString::fromLatin1(kStandardNames[i]) + LngTranslate(QStringLiteral("<$(Standard)$>"));
        P.nType = 0;
        PalBuild(i, &P.ArrPal, clWhite);
        for (int32_t c = 0; c < PalChannelCount; ++c)
            PalDeriveRefPoints(c, P);
    }
    const QString Folder = PalLutFolder();
    if (!Folder.isEmpty()) {
        QStringList Files;
        PalScanFolder(Folder, Files);
        for (const QString &Path : Files) {
            // Needs a fresh palette for each file, because PalReadDoc adds points to those already
            // there.
            tPalette Work;
            if (!PalLoadFile(Path, Work))
                continue;
            // The reader fills in just what the file holds, so the missing half has to be made
            // before the palette enters the list.
            PalCompleteByType(Work);
            // No saving here: the palette has just come from a file.
            PalListAppend(Work, false);
        }
    }
    PalListBuilt = !PalList.empty();
}

int32_t PalListCount() { return int32_t(PalList.size()); }

bool PalListGet(int32_t Index, tPalette &Palette)
{
    if (!IsPalListIndex(Index))
        return false;
    PalCopy(PalList[size_t(Index)], Palette);
    return true;
}

bool PalListGetTable(int32_t Index, tArrPal &Table)
{
    if (!IsPalListIndex(Index))
        return false;
    Table = PalList[size_t(Index)].ArrPal;
    return true;
}

QString PalListGetName(int32_t Index) { return IsPalListIndex(Index) ? PalList[size_t(Index)].stName : QString(); }

// Blanks count here, unlike in PalListFindName: "ColdHot" does not match an entry "Cold Hot" in
// this test but does in that search.
bool PalListNameExists(const QString &Name)
{
    return std::any_of(PalList.begin(), PalList.end(), [&Name](const tPalette &P) {
        return P.stName.compare(Name, Qt::CaseInsensitive) == 0;
    });
}

int32_t PalListFindName(const QString &Name)
{
    const QString Key = WithoutBlanks(Name).toLower();
    for (size_t i = 0; i < PalList.size(); ++i)
        if (WithoutBlanks(PalList[i].stName).toLower() == Key)
            return int32_t(i);
    return -1;
}

// The first match wins, so a user palette with the same colours as a standard one is reported as
// the standard one.
int32_t PalListFindTable(const tArrPal &Table)
{
    for (size_t i = 0; i < PalList.size(); ++i)
        if (PalTablesEqual(PalList[i].ArrPal, Table))
            return int32_t(i);
    return -1;
}

void PalListAppend(const tPalette &Palette, bool Save)
{
    // Appending may move the whole list in memory, so references to entries taken earlier must not
    // be used afterwards.
    PalList.push_back(Palette);
    if (Save && !PalListSave(PalListCount() - 1))
        MsgError({LngTranslate(QStringLiteral("<$Can not save new palette to file.$>"))}, {}, PalLastError);
}

// Both kinds of slash are refused on every platform, because PalListSave joins the name directly
// to the folder and a separator would lead to another folder. Trimming serves the test for empty,
// "." and ".." alone; the name itself is not changed.
bool PalNameIsFileSafe(const QString &Name)
{
    const QString T = Name.trimmed();
    if (T.isEmpty() || T == QLatin1String(".") || T == QLatin1String(".."))
        return false;
    for (const QChar C : Name)
        if (C == QLatin1Char('/') || C == QLatin1Char('\\') || C.unicode() < 32)
            return false;
    return true;
}

bool PalListSave(int32_t Index)
{
    const QString Folder = PalLutFolder();
    if (!IsPalListIndex(Index) || Folder.isEmpty())
        return false;
    const tPalette &P = PalList[size_t(Index)];
    if (!PalNameIsFileSafe(P.stName)) {
        PalLastError = QStringLiteral("The name \"%1\" cannot be a file name.").arg(P.stName);
        return false;
    }
    if (!QDir().mkpath(Folder)) {
        PalLastError = QStringLiteral("Cannot create the folder \"%1\".").arg(Folder);
        MsgError({LngTranslate(QStringLiteral("<$Can not prepare folder for LUT palette.$>"))}, {}, PalLastError);
        return false;
    }
    // PalWriteFile reports failure by throwing; here that becomes false, with the text kept for
    // PalListAppend to show.
    try {
        PalWriteFile(P, Folder + P.stName + QStringLiteral(".xml"));
    } catch (const std::exception &E) {
        PalLastError = QString::fromLocal8Bit(E.what());
        return false;
    }
    return true;
}

bool PalListDrawToBitmap(int32_t Index, QImage &Bitmap)
{
    return IsPalListIndex(Index) && PalDrawToBitmap(PalList[size_t(Index)].ArrPal, Bitmap);
}

// The result ends with a slash, so file names can be appended directly. "Docs" and "Docs/" both
// give "Docs/LUT/".
QString PalLutFolder()
{
    if (ProgDocFolder.isEmpty())
        return {};
    QString F = ProgDocFolder;
    if (!F.endsWith(QLatin1Char('/')))
        F += QLatin1Char('/');
    return F + QStringLiteral("LUT/");
}

// Walks the folders recursively and adds files in the order the directory iterator yields them,
// without sorting. The places of file palettes in the list therefore follow the file system.
void PalScanFolder(const QString &Folder, QStringList &List)
{
    QSet<QString> Seen;
    std::function<void(const QString &)> Scan = [&](const QString &Dir) {
        // The canonical path is the same whichever link led here; it is empty for a folder that
        // does not exist, which ends the scan quietly.
        const QString Real = QFileInfo(Dir).canonicalFilePath();
        if (Real.isEmpty() || Seen.contains(Real))
            return;
        // Marked before the entries are read, so a link back to this folder from below stops at
        // once instead of recursing without end.
        Seen.insert(Real);
        QDirIterator It(Dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QString Base = Dir;
        if (Base.endsWith(QLatin1Char('/')))
            Base.chop(1);
        while (It.hasNext()) {
            It.next();
            const QFileInfo Info = It.fileInfo();
            const QString Path = Base + QLatin1Char('/') + Info.fileName();
            if (Info.isDir())
                Scan(Path);
            else if (Info.fileName().endsWith(QLatin1String(".xml"), Qt::CaseSensitive))
                List << Path;
        }
    };
    Scan(Folder);
}

// The box is shown for a missing file alone. A file that exists but holds no palette gives false
// silently, so PalListBuild passes over foreign XML files without a message.
bool PalLoadFile(const QString &FileName, tPalette &Palette)
{
    if (!QFileInfo(FileName).isFile()) {
        MsgError({LngTranslate(QStringLiteral("<$Can not find file with LUT palette.$>"))}, {},
                 QStringLiteral("The file \"%1\" does not exist.").arg(FileName));
        return false;
    }
    return PalReadFile(FileName, Palette);
}

bool PalReadFile(const QString &FileName, tPalette &Palette)
{
    if (!QFileInfo(FileName).isFile())
        return false;
    TXMLConfig Doc;
    Doc.LoadConfig(FileName);
    return PalReadDoc(Doc, FileName, Palette);
}

bool PalReadBytes(const QByteArray &Bytes, tPalette &Palette)
{
    // QBuffer takes a pointer to a non-const array; the copy is declared first so that it outlives
    // the buffer.
    QByteArray Copy(Bytes);
    QBuffer Buf(&Copy);
    if (!Buf.open(QIODevice::ReadOnly))
        return false;
    TXMLConfig Doc;
    if (!Doc.LoadFromToStream(Buf))
        return false;
    return PalReadDoc(Doc, QString(), Palette);
}

// The checks of root, palette element and type come before the first write, so a false result
// leaves P untouched. After them the result is true even when channels are missing or unusable.
// Only the first palette element is read, and points are added to those P already has.
bool PalReadDoc(const TXMLConfig &Doc, const QString &FileName, tPalette &P)
{
    const QDomElement Root = Doc.XMLDoc().documentElement();
    if (Root.isNull() || Root.tagName() != kRoot)
        return false;
    const QDomElement Pal = Root.firstChildElement(kPalette);
    if (Pal.isNull())
        return false;
    // Without a type nothing tells which part of the file is the master.
    int32_t Type = 0;
    if (!Pal.hasAttribute(QStringLiteral("Type")) || !ReadInt(Pal.attribute(QStringLiteral("Type")), Type))
        return false;
    for (tColorEntry &E : P.ArrPal)
        E = tColorEntry{0, 0, 0};
    P.nType = Type;
    P.stName = Pal.attribute(QStringLiteral("Name"));
    P.stFilePath = FileName;
    for (int32_t c = 0; c < PalChannelCount; ++c) {
        const QDomElement Ch = Pal.firstChildElement(kChannels[c]);
        if (Ch.isNull())
            continue;
        const QDomElement Values = Ch.firstChildElement(QStringLiteral("Values"));
        if (!Values.isNull()) {
            const QStringList Parts = Values.text().trimmed().split(QLatin1Char(','));
            std::array<uint8_t, 256> V{};
            // Empty parts are kept by the split, so a trailing comma makes 257 parts and the
            // channel is refused.
            bool Ok = Parts.size() == 256;
            // Stops at the first bad number. Values gather in V and reach the table only when all
            // of them pass, so a channel is never half filled.
            for (qsizetype i = 0; Ok && i < Parts.size(); ++i) {
                int32_t X = 0;
                Ok = ReadInt(Parts[i], X) && X >= 0 && X <= 255;
                V[size_t(i)] = uint8_t(X);
            }
            // A table that is not 256 values of 0..255 leaves the channel black.
            if (Ok)
                for (size_t i = 0; i < 256; ++i)
                    PalSetEntryChannel(P.ArrPal[i], c, V[i]);
        }
        const QDomElement Ref = Ch.firstChildElement(QStringLiteral("RefPoints"));
        if (!Ref.isNull()) {
            std::vector<tRefPoint> &Pts = P.arrRefPoints[size_t(c)].arrPoints;
            // Any child element with readable X and Y counts as a point, whatever its tag; one
            // lacking either is left out.
            for (QDomElement E = Ref.firstChildElement(); !E.isNull(); E = E.nextSiblingElement()) {
                int32_t X = 0, Y = 0;
                if (!ReadInt(E.attribute(QStringLiteral("X")), X) || !ReadInt(E.attribute(QStringLiteral("Y")), Y))
                    continue;
                // Keeps the low eight bits, so 300 is stored as 44.
                Pts.push_back({uint8_t(X & 255), uint8_t(Y & 255)});
            }
        }
    }
    return true;
}

// Writes one form per channel: the values for type 0, the points for other types. After reading
// the document back, PalCompleteByType has to restore the other form for types 0 and 1.
void PalWriteDoc(const tPalette &P, TXMLConfig &Doc)
{
    Doc.NewConfig(kRoot);
    QDomDocument &D = Doc.XMLDoc();
    QDomElement Pal = D.createElement(kPalette);
    D.documentElement().appendChild(Pal);
    Pal.setAttribute(QStringLiteral("Type"), QString::number(P.nType));
    Pal.setAttribute(QStringLiteral("Name"), P.stName);
    for (int32_t c = 0; c < PalChannelCount; ++c) {
        QDomElement Ch = D.createElement(kChannels[c]);
        Pal.appendChild(Ch);
        if (P.nType != 0) {
            QDomElement Ref = D.createElement(QStringLiteral("RefPoints"));
            Ch.appendChild(Ref);
            for (const tRefPoint &Pt : P.arrRefPoints[size_t(c)].arrPoints) {
                QDomElement E = D.createElement(QStringLiteral("RefPoint"));
                E.setAttribute(QStringLiteral("X"), QString::number(Pt.x));
                E.setAttribute(QStringLiteral("Y"), QString::number(Pt.y));
                Ref.appendChild(E);
            }
        } else {
            QString S;
            // Room for at most three digits and a comma per value.
            S.reserve(4 * 256);
            for (size_t i = 0; i < 256; ++i) {
                if (i > 0)
                    S += QLatin1Char(',');
                S += QString::number(PalEntryChannel(P.ArrPal[i], c));
            }
            QDomElement Values = D.createElement(QStringLiteral("Values"));
            Values.appendChild(D.createTextNode(S));
            Ch.appendChild(Values);
        }
    }
}

void PalWriteFile(const tPalette &P, const QString &FileName)
{
    TXMLConfig Doc;
    PalWriteDoc(P, Doc);
    Doc.SetMakeBackUp(true);
    if (!Doc.SaveConfig(FileName))
        throw EPictoraError(QStringLiteral("Can not save file \"%1\"").arg(FileName).toStdString());
}

// Does nothing for an invalid image or list index. A colour image gets a warning and keeps its
// palette. S picks the sub-range, k the list palette.
void PalApplyToImage(PImgBuffer B, int32_t I, int32_t S, int32_t k)
{
    if (!ImgIndexValid(B, I) || !IsPalListIndex(k))
        return;
    if (!ImgIsStatDefined(B, I))
        ImgUpdateStat(B, I);
    const int32_t Type = ArrGetItemType(ImgGetDataHandle(B, I));
    if (ItemTypeIsColour(Type)) {
        MsgWarning({LngTranslate(QStringLiteral("<$Please, convert the image to grayscale before applying palette!$>"))});
        return;
    }
    const tArrPal &Table = PalList[size_t(k)].ArrPal;
    // The table is copied and the image switched to its own table, so later changes to the list do
    // not reach it.
    if (S == 0) {
        ImgSetPaletteIndex(B, I, PalImageOwnTable);
        ImgSlot(B, I).DataHdrImg.ImgPal = Table;
    }
    tRangePalette *R = nullptr;
    // A sub-range that the range palette does not have is left out.
    if (ImgGetRangePalette(B, I, R) && R && S >= 0 && S < int32_t(R->SubItems.size())) {
        tShortPalette &Short = R->SubItems[size_t(S)].ShortPal;
        // TRGB24 is laid out blue, green, red, hence the reversed order. The alpha table of the
        // sub-range is not touched, so its opacity stays.
        for (size_t i = 0; i < 256; ++i)
            Short[i] = TRGB24{Table[i].B, Table[i].G, Table[i].R};
    }
    ImgPostDataChanged(B, I, 0);
    EvtPostWnd(B, EvtWndRender, I);
}

// Returns all three globals to their starting values.
void PalListDone()
{
    PalList.clear();
    PalListBuilt = false;
    PalLastError.clear();
}
