// Range palettes as XML documents: the element layout we write and read, and
// the older attribute layout we still read.
#include "core/String_L.h"
#include "render/RangePalette_L.h"

#include "core/Format_L.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QBuffer>
#include <QtCore/QStringList>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <cmath>

namespace {

// RangePalReadXMLAttr accepts this root only, while RangePalReadXMLVer2 accepts it as well as
// kRootElem, so the root name alone does not tell the two layouts apart.
const QString kRootAttr = QStringLiteral("Range_Pal");
const QString kRootElem = QStringLiteral("Range_Pal_Ver2");
const QString kItems = QStringLiteral("NN_ROOT_PAL_ITEMS");
// Base of numbered element names: the attribute layout keeps sub-range 0 in NN_SUB_PAL_ITEMS_0 and
// the next in NN_SUB_PAL_ITEMS_1, where the element layout repeats kListItem under kList.
const QString kSubAttr = QStringLiteral("NN_SUB_PAL_ITEMS");
const QString kList = QStringLiteral("NA_SUBS_LIST");
const QString kListItem = QStringLiteral("NA_SUBS_ITEM");
const QString kShortPal = QStringLiteral("NA_SHORT_PAL");
const QString kShortAlpha = QStringLiteral("NA_SHORT_ALPHA");
const QString kAlphaVal = QStringLiteral("NA_ALPHA_VAL");
// The order r, g, b is relied on by index, in WriteSubItem as well as in the member pointers of
// ReadSubItem; change all three together.
const QString kChannel[3] = {QStringLiteral("NA_CHANNEL_R"), QStringLiteral("NA_CHANNEL_G"),
                             QStringLiteral("NA_CHANNEL_B")};

inline QString N(const char *Name) { return QString::fromLatin1(Name); }

// Takes the wide type on purpose: the test has to come before any narrowing to uint8_t, which
// would turn 256 into 0.
bool IsByte(int32_t V) { return V >= 0 && V <= 255; }

// ---- writing ----

class TRangePalWriter {
public:
    explicit TRangePalWriter(TXMLConfig &Doc) : FDoc(Doc) {}

    // Parent can be passed by value because QDomElement is a handle to a shared node: appending to
    // the copy changes the document itself. The new element is returned so that calls can be
    // nested.
    QDomElement Add(QDomElement Parent, const QString &Name)
    {
        QDomElement E = FDoc.XMLDoc().createElement(Name);
        Parent.appendChild(E);
        return E;
    }
    void Text(QDomElement Parent, const char *Name, const QString &Value) { FDoc.PutData(Add(Parent, N(Name)), QString(), Value); }
    void Int(QDomElement Parent, const char *Name, int32_t V) { Text(Parent, Name, QString::number(V)); }
    void Bool(QDomElement Parent, const char *Name, bool V)
    {
        Text(Parent, Name, V ? QStringLiteral("true") : QStringLiteral("false"));
    }
    // Fifteen significant digits keep 0.1 as 0.1 instead of 0.10000000000000001, and the fixed
    // point keeps the text independent of the locale.
    void Real(QDomElement Parent, const char *Name, double V)
    {
        Text(Parent, Name, FloatToStrF(V, ffGeneral, 15, 0, QLatin1Char('.')));
    }
    // Part picks one number out of a table entry, so a colour table is written by three calls, one
    // per channel, and the alpha table by one.
    template <class TTable, class TPart>
    void Table(QDomElement Parent, const QString &Name, const TTable &T, TPart Part)
    {
        QString S;
        // Three digits and a comma at most for each entry, so the text does not grow beyond this
        // while it is built.
        S.reserve(4 * RangePalSteps);
        for (int32_t i = 0; i < RangePalSteps; ++i) {
            // Commas go between values only: one at the end would make 257 parts, and ReadTable
            // leaves a table alone when the count is not 256.
            if (i > 0)
                S += QLatin1Char(',');
            S += QString::number(Part(T[size_t(i)]));
        }
        FDoc.PutData(Add(Parent, Name), QString(), S);
    }

private:
    TXMLConfig &FDoc;
};

// Element names here must stay the same as in ReadSubItem, which refuses a sub-range lacking a
// limit, alpha, fixed flag, enabled flag or colour mode. The base colours and grades are written
// too, since the tables alone could not be rebuilt after a change of limits.
void WriteSubItem(TRangePalWriter &W, QDomElement E, const tRangePalleteItem &I)
{
    W.Real(E, "NA_MIN_VAL", I.MinVal.Value);
    W.Int(E, "NA_ALPHA_MIN", I.MinVal.Alpha);
    W.Bool(E, "NA_FIXED_MIN", I.MinVal.IsFixed);
    W.Real(E, "NA_MAX_VAL", I.MaxVal.Value);
    W.Int(E, "NA_ALPHA_MAX", I.MaxVal.Alpha);
    W.Bool(E, "NA_FIXED_MAX", I.MaxVal.IsFixed);
    // A 32-bit flag in the record: any non-zero value is written as true, and Flag32 brings it
    // back through Bool32.
    W.Bool(E, "NA_ENABLED", I.Enabled != 0);
    W.Int(E, "NA_COLOR_MODE", I.ColorMode);
    const tColorGradItem &G = I.ColorGrad;
    W.Int(E, "NA_COLOR_BASE_R", G.ColorMin.r);
    W.Int(E, "NA_COLOR_BASE_G", G.ColorMin.g);
    W.Int(E, "NA_COLOR_BASE_B", G.ColorMin.b);
    W.Int(E, "NA_COLOR_MAX_R", G.ColorMax.r);
    W.Int(E, "NA_COLOR_MAX_G", G.ColorMax.g);
    W.Int(E, "NA_COLOR_MAX_B", G.ColorMax.b);
    W.Int(E, "NA_GRAD_MIN", G.GradMin);
    W.Int(E, "NA_GRAD_MAX", G.GradMax);
    const QDomElement Pal = W.Add(E, kShortPal);
    W.Table(Pal, kChannel[0], I.ShortPal, [](const TRGB24 &C) { return int(C.r); });
    W.Table(Pal, kChannel[1], I.ShortPal, [](const TRGB24 &C) { return int(C.g); });
    W.Table(Pal, kChannel[2], I.ShortPal, [](const TRGB24 &C) { return int(C.b); });
    W.Table(W.Add(E, kShortAlpha), kAlphaVal, I.ShortAlpha, [](uint8_t A) { return int(A); });
}

// ---- reading the element layout ----

// Values of one element's children. Optional values that are missing leave
// their field alone; a present value that does not convert, or a missing
// required one, makes Ok false for good.
class TElemReader {
public:
    TElemReader(const TXMLConfig &Doc, const QDomElement &Parent) : FDoc(Doc), FParent(Parent) {}
    // Callers read a whole run of values and test this once at the end, so fields may already have
    // been changed when it turns out false.
    bool Ok = true;

    // Looks at direct children only and takes the first of that name; the result is a null element
    // when there is none.
    QDomElement Child(const QString &Name) const { return FParent.firstChildElement(Name); }
    // Present: false when missing and Required.
    bool Present(const char *Name, bool Required)
    {
        if (!Child(N(Name)).isNull())
            return true;
        if (Required)
            Ok = false;
        return false;
    }
    void Int(const char *Name, int32_t &V, bool Required = false)
    {
        if (Present(Name, Required) && !FDoc.GetData(Child(N(Name)), QString(), V, V))
            Ok = false;
    }
    // Goes through an int32_t so that 300 is refused rather than stored as 44. The value is
    // optional: when it is missing, the field's own value passes the test and is put back.
    void Byte(const char *Name, uint8_t &V)
    {
        int32_t I = V;
        Int(Name, I);
        if (!IsByte(I))
            Ok = false;
        else
            V = uint8_t(I);
    }
    // Required, unlike Byte. The number is read into the field first and tested there, so after a
    // failure the field is not to be used.
    void Alpha(const char *Name, int32_t &V)
    {
        Int(Name, V, true);
        if (!IsByte(V))
            Ok = false;
    }
    void Bool(const char *Name, bool &V, bool Required = false)
    {
        if (Present(Name, Required) && !FDoc.GetData(Child(N(Name)), QString(), V, V))
            Ok = false;
    }
    void Flag32(const char *Name, int32_t &V, bool Required = false)
    {
        bool B = V != 0;
        if (!Present(Name, Required))
            return;
        if (FDoc.GetData(Child(N(Name)), QString(), B, B))
            V = Bool32(B);
        else
            Ok = false;
    }
    // Limits must be numbers: every lookup compares against them.
    void Limit(const char *Name, double &V, bool Required = false)
    {
        // Converting is not enough: a NaN compares false with everything, so a range with such a
        // limit would never hold a value.
        if (Present(Name, Required) && (!FDoc.GetData(Child(N(Name)), QString(), V, V) || !std::isfinite(V)))
            Ok = false;
    }

private:
    const TXMLConfig &FDoc;
    QDomElement FParent;
};


// A table text of 256 values 0..255 joined by ",". Another count leaves the
// table alone (true); a part that is not such a value gives false.
template <class TSet> bool ReadTable(const QDomElement &E, TSet Set)
{
    const QStringList Parts = StrTrimControls(E.text()).split(QLatin1Char(','));
    // An empty text splits into one part, not 256, and so counts as a table that is left alone
    // rather than as an error.
    if (Parts.size() != RangePalSteps)
        return true;
    // All parts are checked into this buffer before the first Set, so a bad value at the end of
    // the text cannot leave the table half replaced.
    uint8_t V[RangePalSteps];
    for (int32_t i = 0; i < RangePalSteps; ++i) {
        int32_t X = -1;
        if (!TryStrToInt(Parts[i].trimmed(), X) || !IsByte(X))
            return false;
        V[i] = uint8_t(X);
    }
    for (int32_t i = 0; i < RangePalSteps; ++i)
        Set(i, V[i]);
    return true;
}

// Reads the plain values first and tests them together, then the tables. On false the item may be
// partly filled, so the caller has to give up the palette it belongs to.
bool ReadSubItem(const TXMLConfig &Doc, const QDomElement &E, tRangePalleteItem &I)
{
    TElemReader R(Doc, E);
    R.Limit("NA_MIN_VAL", I.MinVal.Value, true);
    R.Alpha("NA_ALPHA_MIN", I.MinVal.Alpha);
    R.Bool("NA_FIXED_MIN", I.MinVal.IsFixed, true);
    R.Limit("NA_MAX_VAL", I.MaxVal.Value, true);
    R.Alpha("NA_ALPHA_MAX", I.MaxVal.Alpha);
    R.Bool("NA_FIXED_MAX", I.MaxVal.IsFixed, true);
    R.Flag32("NA_ENABLED", I.Enabled, true);
    R.Int("NA_COLOR_MODE", I.ColorMode, true);
    // Written with the palette, so that a palette read back rebuilds to the
    // same colours; older documents lack them.
    tColorGradItem &G = I.ColorGrad;
    R.Byte("NA_COLOR_BASE_R", G.ColorMin.r);
    R.Byte("NA_COLOR_BASE_G", G.ColorMin.g);
    R.Byte("NA_COLOR_BASE_B", G.ColorMin.b);
    R.Byte("NA_COLOR_MAX_R", G.ColorMax.r);
    R.Byte("NA_COLOR_MAX_G", G.ColorMax.g);
    R.Byte("NA_COLOR_MAX_B", G.ColorMax.b);
    R.Int("NA_GRAD_MIN", G.GradMin);
    R.Int("NA_GRAD_MAX", G.GradMax);
    // The grades are read by Int, which checks no range, so their test is here. A missing grade is
    // tested with the value the record already had.
    if (!R.Ok || !IsByte(G.GradMin) || !IsByte(G.GradMax))
        return false;

    // Without a colour table, or with a channel of another length, the entries concerned stay 0
    // instead of keeping colours from an earlier use of the item.
    I.ShortPal.fill(TRGB24{0, 0, 0});
    if (const QDomElement Pal = R.Child(kShortPal); !Pal.isNull()) {
        // Member pointers let one loop fill the three channels; entry c belongs to kChannel[c].
        uint8_t TRGB24::*const Chan[3] = {&TRGB24::r, &TRGB24::g, &TRGB24::b};
        for (int c = 0; c < 3; ++c) {
            const QDomElement C = Pal.firstChildElement(kChannel[c]);
            // Once the table element exists all three channels must be there, otherwise the
            // colours would be mixed from read and unread parts.
            if (C.isNull() || !ReadTable(C, [&](int32_t i, uint8_t V) { I.ShortPal[size_t(i)].*Chan[c] = V; }))
                return false;
        }
    }
    if (const QDomElement A = R.Child(kShortAlpha); !A.isNull()) {
        const QDomElement V = A.firstChildElement(kAlphaVal);
        if (V.isNull() || !ReadTable(V, [&](int32_t i, uint8_t X) { I.ShortAlpha[size_t(i)] = X; }))
            return false;
    }
    return true;
}

// ---- reading the attribute layout ----

class TAttrReader {
public:
    TAttrReader(const TXMLConfig &Doc, const QDomElement &Node) : FDoc(Doc), FNode(Node) {}
    bool Ok = true;

    // The result of GetData is not looked at: unlike in TElemReader a missing value is no error
    // here, and the default stands in for it.
    int32_t Int(const char *Name, int32_t Def)
    {
        int32_t V = Def;
        FDoc.GetData(FNode, N(Name), V, Def);
        return V;
    }
    // An out-of-range number is still returned, cut to eight bits (256 gives 0), so the result
    // counts only while Ok is true.
    uint8_t Byte(const char *Name, int32_t Def)
    {
        const int32_t V = Int(Name, Def);
        if (!IsByte(V))
            Ok = false;
        return uint8_t(V);
    }
    bool Bool(const char *Name, bool Def)
    {
        bool V = Def;
        FDoc.GetData(FNode, N(Name), V, Def);
        return V;
    }
    double Limit(const char *Name, double Def)
    {
        double V = Def;
        FDoc.GetData(FNode, N(Name), V, Def);
        if (!std::isfinite(V))
            Ok = false;
        return V;
    }

private:
    const TXMLConfig &FDoc;
    QDomElement FNode;
};

// Fills gaps with defaults: alpha 0 to 16, grades 0 to 255, colours from grey 127 to white,
// enabled. No tables are read in this layout; RangePalReadXMLAttr has them built from these values
// afterwards.
void ReadAttrSubItem(TAttrReader &R, tRangePalleteItem &I)
{
    I.MinVal = {R.Limit("NA_MIN_VAL", 0.0), R.Byte("NA_ALPHA_MIN", 0), R.Bool("NA_FIXED_MIN", false)};
    I.MaxVal = {R.Limit("NA_MAX_VAL", 0.0), R.Byte("NA_ALPHA_MAX", 16), R.Bool("NA_FIXED_MAX", false)};
    tColorGradItem &G = I.ColorGrad;
    G.GradMin = R.Byte("NA_GRAD_MIN", 0);
    G.GradMax = R.Byte("NA_GRAD_MAX", 255);
    G.ColorMin.r = R.Byte("NA_COLOR_BASE_R", 127);
    G.ColorMin.g = R.Byte("NA_COLOR_BASE_G", 127);
    G.ColorMin.b = R.Byte("NA_COLOR_BASE_B", 127);
    G.ColorMax.r = R.Byte("NA_COLOR_MAX_R", 255);
    G.ColorMax.g = R.Byte("NA_COLOR_MAX_G", 255);
    G.ColorMax.b = R.Byte("NA_COLOR_MAX_B", 255);
    I.Enabled = Bool32(R.Bool("NA_ENABLED", true));
    I.ColorMode = R.Int("NA_COLOR_MODE", 0);
}

} // namespace

bool RangePalWriteXML(const tRangePalette &Pal, TXMLConfig *Doc)
{
    if (!Doc)
        return false;
    // Has to come first, because the items element below is hung under the document's root
    // element.
    Doc->NewConfig(kRootElem);
    TRangePalWriter W(*Doc);
    const QDomElement E = W.Add(Doc->XMLDoc().documentElement(), kItems);
    W.Int(E, "NN_RANGE_PAL_TYPE", Pal.nPalType);
    W.Bool(E, "NA_IS_INT_VALUES", Pal.IsIntValues != 0);
    W.Real(E, "NA_GLOBAL_MIN", Pal.GlobalMin);
    W.Real(E, "NA_GLOBAL_MAX", Pal.GlobalMax);
    W.Real(E, "NA_ACT_MIN", Pal.ActMin);
    W.Real(E, "NA_ACT_MAX", Pal.ActMax);
    W.Int(E, "NA_PAL_RNG_MODE", Pal.PalRngMode);
    W.Int(E, "NA_PAL_SCHEME", Pal.PalScheme);
    W.Int(E, "NA_PAL_DAT_MODE", Pal.PalDatMode);
    W.Bool(E, "NA_IN_PERCENTS", Pal.InPercents != 0);
    // Taken from the same vector as the list that follows, so the count always agrees with the
    // number of items written.
    W.Int(E, "NA_NUM_SUBS", int32_t(Pal.SubItems.size()));
    const QDomElement List = W.Add(E, kList);
    for (const tRangePalleteItem &I : Pal.SubItems)
        WriteSubItem(W, W.Add(List, kListItem), I);
    return true;
}

bool RangePalReadXMLVer2(tRangePalette &Pal, const TXMLConfig &Doc)
{
    // Our writer once put this layout under the attribute layout's root name.
    const QDomElement Root = Doc.XMLDoc().documentElement();
    if (Root.tagName() != kRootElem && Root.tagName() != kRootAttr)
        return false;
    const QDomElement Items = Root.firstChildElement(kItems);
    if (Items.isNull())
        return false;
    // Apart from the count these values are optional and keep what Pal held when missing, so the
    // caller's starting record matters. RangePalLoadFromBytes passes a fresh one, which also keeps
    // a failed read away from the user's palette.
    TElemReader R(Doc, Items);
    R.Int("NN_RANGE_PAL_TYPE", Pal.nPalType);
    R.Flag32("NA_IS_INT_VALUES", Pal.IsIntValues);
    R.Limit("NA_GLOBAL_MIN", Pal.GlobalMin);
    R.Limit("NA_GLOBAL_MAX", Pal.GlobalMax);
    R.Limit("NA_ACT_MIN", Pal.ActMin);
    R.Limit("NA_ACT_MAX", Pal.ActMax);
    R.Int("NA_PAL_RNG_MODE", Pal.PalRngMode);
    R.Int("NA_PAL_SCHEME", Pal.PalScheme);
    R.Int("NA_PAL_DAT_MODE", Pal.PalDatMode);
    R.Flag32("NA_IN_PERCENTS", Pal.InPercents);
    // Starts at 0 so that a document without the count element is refused below.
    int32_t Count = 0;
    R.Int("NA_NUM_SUBS", Count);
    if (!R.Ok || Count <= 0 || Count > RangePalMaxSubItems)
        return false;
    Pal.SubItems.resize(size_t(Count));
    QDomElement Item = Items.firstChildElement(kList).firstChildElement(kListItem);
    // Stops at the count, so surplus items in the list are ignored.
    for (int32_t i = 0; i < Count && !Item.isNull(); ++i, Item = Item.nextSiblingElement(kListItem))
        if (!ReadSubItem(Doc, Item, Pal.SubItems[size_t(i)]))
            return false;
    return true;
}

bool RangePalReadXMLAttr(tRangePalette &Pal, const QString &SubPath, const TXMLConfig &Doc)
{
    if (Doc.XMLDoc().documentElement().tagName() != kRootAttr)
        return false;
    QString Path = kRootAttr;
    // With SubPath X the path becomes Range_Pal//X//NN_ROOT_PAL_ITEMS, with a single space
    // Range_Pal//NN_ROOT_PAL_ITEMS.
    if (SubPath != QLatin1String(" "))
        Path += QStringLiteral("//") + SubPath;
    Path += QStringLiteral("//") + kItems;
    const QDomElement Node = Doc.GetNode(Path);
    TAttrReader R(Doc, Node);
    // The default 0 makes a node without this attribute fail at once. That is how an
    // element-layout document under the same root is turned down, leaving RangePalLoadFromBytes to
    // try the other reader.
    const int32_t Count = R.Int("NA_NUM_SUBS", 0);
    if (Count <= 0 || Count > RangePalMaxSubItems)
        return false;
    tRangePalette F;
    F.IsIntValues = Bool32(R.Bool("NA_IS_INT_VALUES", false));
    F.GlobalMin = R.Limit("NA_GLOBAL_MIN", 0.0);
    F.GlobalMax = R.Limit("NA_GLOBAL_MAX", 255.0);
    F.ActMin = R.Limit("NA_ACT_MIN", 0.0);
    F.ActMax = R.Limit("NA_ACT_MAX", 255.0);
    F.PalRngMode = R.Int("NA_PAL_RNG_MODE", 1);
    F.PalScheme = R.Int("NA_PAL_SCHEME", 1);
    F.PalDatMode = R.Int("NA_PAL_DAT_MODE", 0);
    // Kept apart from F because RangePalCopy leaves the target's InPercents as it is; it is set on
    // Pal directly once nothing can fail any more.
    const int32_t InPercents = Bool32(R.Bool("NA_IN_PERCENTS", false));
    F.SubItems.resize(size_t(Count));
    bool Ok = R.Ok;
    for (int32_t i = 0; i < Count && Ok; ++i) {
        // A new reader for each sub-range, as each reads from its own node; the loop ends at the
        // first one that is not Ok.
        TAttrReader S(Doc, Node.firstChildElement(RangePalIndexedName(kSubAttr, i)));
        ReadAttrSubItem(S, F.SubItems[size_t(i)]);
        Ok = S.Ok;
    }
    if (!Ok)
        return false;
    // Needs all limits, colours and grades in place, and must come before the copy, which would
    // otherwise hand over tables that were never built.
    RangePalRebuild(F);
    Pal.InPercents = InPercents;
    RangePalCopy(F, Pal);
    return true;
}

QByteArray RangePalSaveToBytes(const tRangePalette &Pal)
{
    TXMLConfig Doc;
    // The result can be ignored: it is false only for a null document.
    RangePalWriteXML(Pal, &Doc);
    QByteArray Data;
    QBuffer B(&Data);
    B.open(QIODevice::WriteOnly);
    Doc.SaveToStream(B);
    return Data;
}

bool RangePalLoadFromBytes(tRangePalette &Pal, const QByteArray &Data)
{
    // QBuffer wants a pointer to a changeable array; the copy shares its bytes with Data, so it
    // costs little.
    QByteArray Copy = Data;
    QBuffer B(&Copy);
    TXMLConfig Doc;
    if (!B.open(QIODevice::ReadOnly) || !Doc.LoadFromToStream(B))
        return false;
    tRangePalette F;
    // The stricter reader goes first: it takes one root name only, and what it refuses is offered
    // to the element reader.
    if (!RangePalReadXMLAttr(F, QString(), Doc)) {
        F = tRangePalette();
        if (!RangePalReadXMLVer2(F, Doc))
            return false;
    }
    // Carried over by hand, since RangePalCopy does not touch it. Both readers have set it in F.
    Pal.InPercents = F.InPercents;
    RangePalCopy(F, Pal);
    return true;
}
