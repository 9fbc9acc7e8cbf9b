// The window layout files: one XML file per slot, and the older binary file
// of all slots, which is only read.
#include "services/WndFunc_L.h"

#include "core/Errors_L.h"
#include "core/File_L.h"
#include "core/Format_L.h"
#include "core/String_L.h"
#include "platform/CodePage.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QtEndian>
#include <QtWidgets/QWidget>
#include <QtXml/QDomElement>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QString RootName = QStringLiteral("Wnd_Configuration");
const QString WindowName = QStringLiteral("Window");
// A window outside the registry (an image window, the Database window): its
// key and stacking place.
const QString KeyedName = QStringLiteral("Stacked_Window");
const char KeyName[] = "Key";

constexpr int ParamBytes = 6 * 4;
constexpr qint64 LegacyHeaderSize = 16;
constexpr qint64 LegacyRecordSize = 100;
constexpr int LegacyNameField = 32;
// A layout names the windows of one program, far fewer than this. Each entry
// read is looked up among those before it, so a damaged file of many
// entries is read no further than this.
constexpr int32_t MaxWindows = 1024;

QString EscapeAttribute(const QString &S)
{
    QString R;
    R.reserve(S.size());
    for (qsizetype i = 0; i < S.size(); ++i) {
        const QChar C = S[i];
        switch (C.unicode()) {
        case '&': R += QLatin1String("&amp;"); break;
        case '<': R += QLatin1String("&lt;"); break;
        case '>': R += QLatin1String("&gt;"); break;
        case '"': R += QLatin1String("&quot;"); break;
        case '\r': R += QLatin1String("&#xd;"); break;
        case '\n': R += QLatin1String("&#xa;"); break;
        case '\t': R += QLatin1String("&#x9;"); break;
        default:
            // Control characters cannot be carried by XML 1.0: left out so the
            // file loads again. Surrogate pairs pass as they are.
            if (C.unicode() >= 0x20 && C.unicode() != 0xFFFE && C.unicode() != 0xFFFF)
                R += C;
        }
    }
    return R;
}

QString ParamsHex(const std::array<int32_t, 6> &Prm)
{
    QByteArray Bytes(ParamBytes, '\0');
    for (int i = 0; i < 6; ++i)
        qToLittleEndian<int32_t>(Prm[size_t(i)], Bytes.data() + 4 * i);
    return QString::fromLatin1(Bytes.toHex().toUpper());
}

// At most the six parameters; bytes after a pair that is not hex stay 0.
std::array<int32_t, 6> ParseParams(const QString &Hex)
{
    unsigned char Bytes[ParamBytes] = {};
    for (int i = 0; i < ParamBytes && 2 * i + 1 < Hex.size(); ++i) {
        const int Hi = HexDigit(Hex[2 * i]);
        const int Lo = HexDigit(Hex[2 * i + 1]);
        if (Hi < 0 || Lo < 0)
            break;
        Bytes[i] = static_cast<unsigned char>(Hi * 16 + Lo);
    }
    std::array<int32_t, 6> Prm{};
    for (int i = 0; i < 6; ++i)
        Prm[size_t(i)] = qFromLittleEndian<int32_t>(Bytes + 4 * i);
    return Prm;
}

int32_t RoundToInt(double X)
{
    constexpr double Lo = std::numeric_limits<int32_t>::min();
    constexpr double Hi = std::numeric_limits<int32_t>::max();
    return int32_t(std::nearbyint(std::clamp(X, Lo, Hi)));
}

// The stored numbers of a window's entry, in the order they are written: the
// placement (read rounded from any number) and the plain integers.
const TXMLField<tWndHdr, int32_t> StoredPlace[] = {
    {"Left", &tWndHdr::nLeft},
    {"Top", &tWndHdr::nTop},
    {"Width", &tWndHdr::nWidth},
    {"Height", &tWndHdr::nHeight},
};
const TXMLField<tWndHdr, int32_t> StoredInts[] = {
    {"Tag", &tWndHdr::nTag},
    {"ScrollBar_Horz", &tWndHdr::nHorzScrollBarPos},
    {"ScrollBar_Vert", &tWndHdr::nVertScrollBarPos},
    {"Window_State", &tWndHdr::nWindowState},
};
// The stacking place of a shown window, last and only when known, so that a
// layout of hidden windows reads as it always did.
const char ZOrderName[] = "Z_Order";

// A missing or unreadable number is 0.
int32_t ReadPlace(const TXMLConfig &Cfg, const QDomElement &E, const QString &Name)
{
    double V = 0;
    return Cfg.GetData(E, Name, V, 0.0) ? RoundToInt(V) : 0;
}

int32_t ReadInt(const TXMLConfig &Cfg, const QDomElement &E, const QString &Name)
{
    int32_t V = 0;
    Cfg.GetData(E, Name, V, 0);
    return V;
}

// The entry's index, and its stacking place (0: none).
int32_t ReadWindow(const TXMLConfig &Cfg, const QDomElement &E, int32_t Slot, int32_t &ZOrder)
{
    QString Name, GUID, Params;
    Cfg.GetData(E, QStringLiteral("Name"), Name, QString());
    Cfg.GetData(E, QStringLiteral("GUID"), GUID, QString());
    bool Visible = false;
    Cfg.GetData(E, QStringLiteral("Visible"), Visible, false);
    Cfg.GetData(E, QStringLiteral("Params"), Params, QString());

    const int32_t Index = WndBindEntry(Slot, Name, GUID);
    tWndHdr &W = WndTables[size_t(Slot)][size_t(Index)];
    W.stFormName = Name;
    W.stGUID = GUID;
    for (const auto &F : StoredPlace)
        W.*F.Field = ReadPlace(Cfg, E, QLatin1String(F.Name));
    for (const auto &F : StoredInts)
        W.*F.Field = ReadInt(Cfg, E, QLatin1String(F.Name));
    W.bVisible = Visible ? 1 : 0;
    W.nPrmArr = ParseParams(Params);
    ZOrder = Visible ? ReadInt(Cfg, E, QLatin1String(ZOrderName)) : 0;
    return Index;
}

int32_t Int32At(const QByteArray &B, int Offset)
{
    return qFromLittleEndian<int32_t>(B.constData() + Offset);
}

void ReadLegacyRecord(const QByteArray &R, int32_t Slot)
{
    const int Length = std::min<int>(static_cast<unsigned char>(R[8]), LegacyNameField - 1);
    const QString Name = WndLegacyFormName(R.mid(9, Length));
    int32_t Index = -1;
    if (!WndFindByName(Slot, Name, Index)) {
        WndTables[size_t(Slot)].emplace_back();
        Index = int32_t(WndTables[size_t(Slot)].size() - 1);
    }
    tWndHdr &W = WndTables[size_t(Slot)][size_t(Index)];
    W.stFormName = Name;
    W.nLeft = Int32At(R, 40);
    W.nTop = Int32At(R, 44);
    W.nWidth = Int32At(R, 48);
    W.nHeight = Int32At(R, 52);
    W.nTag = Int32At(R, 56);
    W.nHorzScrollBarPos = Int32At(R, 60);
    W.nVertScrollBarPos = Int32At(R, 64);
    W.nWindowState = Int32At(R, 68);
    W.bVisible = Int32At(R, 72);
    for (int i = 0; i < 6; ++i)
        W.nPrmArr[size_t(i)] = Int32At(R, 76 + 4 * i);
}

} // namespace

QString WndLegacyFormName(const QByteArray &Ansi)
{
    QString Name = PlatAnsiToString(PlatAnsiUpperCase(Ansi));
    const qsizetype Cut = Name.indexOf(QLatin1Char('_'));
    if (Cut >= 0)
        Name.truncate(Cut);
    return Name;
}

void WndSavePlacements(const QString &FileName, int32_t Slot)
{
    if (Slot < 0 || size_t(Slot) >= WndTables.size())
        return;
    QString Body;
    const TArrWnd &T = WndTables[size_t(Slot)];
    const std::vector<TWndStackTarget> &Order =
        size_t(Slot) < WndStackOrders.size() ? WndStackOrders[size_t(Slot)] : std::vector<TWndStackTarget>();
    // A window's stacking place, 1 the bottom one; 0 when it has none.
    const auto ZOrderOf = [&Order](const auto &Same) {
        const auto At = std::find_if(Order.begin(), Order.end(), Same);
        return At == Order.end() ? 0 : int32_t(At - Order.begin()) + 1;
    };
    const auto Attr = [&Body](const char *Name, const QString &Value) {
        Body += QLatin1Char(' ') + QLatin1String(Name) + QLatin1String("=\"") + EscapeAttribute(Value) + QLatin1Char('"');
    };
    for (int32_t i = 0; size_t(i) < T.size(); ++i) {
        if (!WndHasPlacement(Slot, i))
            continue;
        const tWndHdr &E = T[size_t(i)];
        Body += QLatin1String("  <") + WindowName;
        Attr("Name", E.stFormName);
        Attr("GUID", E.stGUID);
        for (const auto &F : StoredPlace)
            Attr(F.Name, QString::number(E.*F.Field));
        for (const auto &F : StoredInts)
            Attr(F.Name, QString::number(E.*F.Field));
        // Shown at the next start only when what it shows outlives the program.
        const bool Visible = E.bVisible != 0 && !(E.pForm && E.pForm->property(WndPropNotReshown).toBool());
        Attr("Visible", Visible ? QStringLiteral("true") : QStringLiteral("false"));
        Attr("Params", ParamsHex(E.nPrmArr));
        const int32_t Z = ZOrderOf([i](const TWndStackTarget &O) { return O.Key.isEmpty() && O.Index == i; });
        if (Z > 0 && Visible)
            Attr(ZOrderName, QString::number(Z));
        Body += QLatin1String("/>\n");
    }
    for (const TWndStackTarget &O : Order)
        if (!O.Key.isEmpty()) {
            Body += QLatin1String("  <") + KeyedName;
            Attr(KeyName, O.Key);
            Attr(ZOrderName, QString::number(ZOrderOf([&O](const TWndStackTarget &P) { return P.Key == O.Key; })));
            Body += QLatin1String("/>\n");
        }
    // The attributes go in their fixed order, which the settings document
    // (name order) would not keep: the text is written here.
    QString Text = QStringLiteral("<?xml version=\"1.0\"?>\n");
    if (Body.isEmpty())
        Text += QLatin1Char('<') + RootName + QLatin1String("/>\n");
    else
        Text += QLatin1Char('<') + RootName + QLatin1String(">\n") + Body + QLatin1String("</") +
                RootName + QLatin1String(">\n");

    const QByteArray Data = Text.toUtf8();
    FileSaveAtomicOrRaise(FileName, Data);
}

bool WndLoadPlacements(const QString &Pattern)
{
    if (WndTables.empty())
        WndSetSlotCount(WndSlotCount);
    bool Result = false;
    for (int32_t Slot = 0; Slot < WndSlotCount && size_t(Slot) < WndTables.size(); ++Slot) {
        const QString FileName = FormatFileNumber(Pattern, Slot + 1);
        if (!QFileInfo::exists(FileName))
            continue;
        TXMLConfig Cfg;
        Cfg.LoadConfig(FileName); // a damaged file gives way to its backup
        if (WndReadPlacements(Cfg, Slot))
            Result = true;
    }
    return Result;
}

bool WndReadPlacements(const TXMLConfig &Cfg, int32_t Slot)
{
    if (Slot < 0 || size_t(Slot) >= WndTables.size())
        return false;
    const QDomElement Root = Cfg.GetNode(RootName);
    if (Root.isNull())
        return false;
    // Every element below the root is a window, whatever its name; those of
    // windows outside the registry carry only their keys and places.
    if (size_t(Slot) >= WndStackOrders.size())
        WndStackOrders.resize(WndTables.size());
    std::vector<std::pair<int32_t, TWndStackTarget>> Placed;
    int32_t Count = 0;
    for (QDomElement E = Root.firstChildElement(); !E.isNull() && Count < MaxWindows;
         E = E.nextSiblingElement(), ++Count) {
        TWndStackTarget O;
        int32_t ZOrder = 0;
        if (E.tagName() != KeyedName) {
            O.Slot = Slot;
            O.Index = ReadWindow(Cfg, E, Slot, ZOrder);
        } else {
            Cfg.GetData(E, QLatin1String(KeyName), O.Key, QString());
            ZOrder = ReadInt(Cfg, E, QLatin1String(ZOrderName));
        }
        if (ZOrder <= 0 || (O.Key.isEmpty() && O.Index < 0))
            continue;
        // A window named twice keeps its last place.
        std::erase_if(Placed, [&O](const auto &P) { return P.second.Key == O.Key && P.second.Index == O.Index; });
        Placed.push_back({ZOrder, std::move(O)});
    }
    std::stable_sort(Placed.begin(), Placed.end(), [](const auto &A, const auto &B) { return A.first < B.first; });
    std::vector<TWndStackTarget> &Order = WndStackOrders[size_t(Slot)];
    Order.clear();
    for (auto &P : Placed)
        Order.push_back(std::move(P.second));
    return true;
}

bool WndReadLegacyPlacements(const QString &FileName)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly)) {
        WndSetSlotCount(WndSlotCount);
        return false;
    }
    return WndReadLegacyPlacements(F);
}

bool WndReadLegacyPlacements(QIODevice &F)
{
    WndSetSlotCount(WndSlotCount);
    const QByteArray Header = F.read(LegacyHeaderSize);
    if (Header.size() == LegacyHeaderSize) {
        const int32_t S = Int32At(Header, 4);
        const int32_t N = Int32At(Header, 8);
        const int32_t Active = Int32At(Header, 12);
        // A header for another number of slots describes another layout, and
        // one of more windows than any layout has a damaged count: none of it
        // is taken, the active slot included.
        if (S == WndSlotCount && S > 0 && N >= 0 && N <= MaxWindows) {
            if (Active >= 0 && Active < WndSlotCount)
                WndActiveSlot = Active;
            bool Short = false;
            for (int32_t Slot = 0; Slot < S && !Short; ++Slot)
                for (int32_t i = 0; i < N && !Short; ++i) {
                    const QByteArray R = F.read(LegacyRecordSize);
                    Short = R.size() != LegacyRecordSize;
                    if (!Short)
                        ReadLegacyRecord(R, Slot);
                }
        }
    }
    WndActivateSlot(-1);
    return true;
}
