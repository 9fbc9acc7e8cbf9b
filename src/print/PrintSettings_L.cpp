/*
 * Carries a print object's margins, window places, field fonts and comments to and from an XML
 * document, and holds the program-wide print settings. Reading and writing address the same node
 * names under one "Configuration" node, so a name changed in one function must change in the
 * other. The reader hands each lookup a fallback: for margins, places and comments the object's
 * current value, inside a field node a fixed one.
 */
#include "print/PrintSettings_L.h"

#include "print/PrintPreview_U.h"
#include "services/XMLConfig_L.h"

#include <QtCore/QFileInfo>
#include <QtXml/QDomElement>

#include <algorithm>
#include <map>

TPrintSettings PrintSettings;
QString PrintSettingsFile;

namespace {

const QString PrintRoot = QStringLiteral("PrintPreview");
// Indexed by TPrintMargin, so the order must stay that of pmLeft to pmBottom.
const char *const MarginNames[4] = {"Left", "Top", "Right", "Bottom"};

QString ItemPath(const QString &Root)
{
    return Root.isEmpty() ? PrintRoot : Root + QStringLiteral("//") + PrintRoot;
}

// "Field_<k>" with k of 1..Number, else 0.
int32_t FieldNodeNumber(const QString &Name, int32_t Number)
{
    // With Number 3, "Field_2" gives 2 while "Field_4", "Field_0" and "Field_x" give 0. A Number
    // of -1 lets no node through.
    if (!Name.startsWith(QLatin1String("Field_")))
        return 0;
    bool Ok = false;
    const int32_t K = Name.mid(6).toInt(&Ok);
    return Ok && K >= 1 && K <= Number ? K : 0;
}

// Finds the field by its stored name, not by the node's number, so settings still reach their
// field when the order of the fields has changed. A name the object does not know changes nothing.
void ReadField(const TXMLConfig &Cfg, const QDomElement &Node, TPrintObject &P)
{
    QString Name;
    Cfg.GetData(Node, QStringLiteral("Name"), Name, QStringLiteral("Field"));
    const int32_t F = P.GetFieldIndex(Name);
    if (F < 0)
        return;
    P.SetFieldName(F, Name);
    bool Checked = true;
    Cfg.GetData(Node, QStringLiteral("Checked"), Checked, true);
    P.SetFieldChecked(F, Checked);
    const QDomElement FontNode = Node.firstChildElement(QStringLiteral("Font"));
    // Starts from the field's present font, so a size refused below and traits the document does
    // not hold keep their values.
    QFont Font = P.GetFieldFont(F);
    QString Face;
    int32_t Color = 0, CharSet = 1, Size = 12;
    Cfg.GetData(FontNode, QStringLiteral("Name"), Face, QStringLiteral("Arial"));
    Cfg.GetData(FontNode, QStringLiteral("Color"), Color, 0);
    Cfg.GetData(FontNode, QStringLiteral("CharSet"), CharSet, 1);
    Cfg.GetData(FontNode, QStringLiteral("Size"), Size, 12);
    Font.setFamily(Face);
    // A size no page can hold is left as it was.
    if (Size >= 1 && Size <= 1000)
        Font.setPointSize(Size);
    // The document holds the colour as a signed number; the cast gives back the 32 bits that the
    // writer turned into int32_t.
    P.SetFieldColor(F, uint32_t(Color));
    // A character set outside 0..255 is skipped; the rest still applies.
    P.SetFieldCharSet(F, CharSet);
    const QDomElement Style = FontNode.firstChildElement(QStringLiteral("Style"));
    bool B = false;
    Cfg.GetData(Style, QStringLiteral("Bold"), B, false);
    Font.setBold(B);
    Cfg.GetData(Style, QStringLiteral("Italic"), B, false);
    Font.setItalic(B);
    Cfg.GetData(Style, QStringLiteral("Underline"), B, false);
    Font.setUnderline(B);
    Cfg.GetData(Style, QStringLiteral("StrikeOut"), B, false);
    Font.setStrikeOut(B);
    P.SetFieldFont(F, Font);
}

} // namespace

bool PrintReadSettingsFile(TPrintObject &P, const QString &FileToLoad, const QString &Root)
{
    if (!QFileInfo::exists(FileToLoad))
        return false;
    TXMLConfig Cfg;
    Cfg.LoadConfig(FileToLoad);
    const QString Item = ItemPath(Root);
    if (!Cfg.IsRootExist(Item))
        return false;
    const QString Conf = Item + QStringLiteral("//Configuration");
    for (int32_t S = pmLeft; S <= pmBottom; ++S) {
        int32_t V = 0;
        Cfg.GetData(Conf, QStringLiteral("Margins"), QLatin1String(MarginNames[S]), V, P.Margin(TPrintMargin(S)));
        P.SetMargin(TPrintMargin(S), V);
    }
    int32_t V = 0;
    // Window places stay within what a screen can show.
    const auto Place = [&](const char *Node, const char *Atr, int32_t &Field, int32_t Lo, int32_t Hi) {
        // The current value is the fallback, and the clamp covers it too. A stored width of 50
        // becomes 200, a left of -30000 becomes -20000.
        Cfg.GetData(Conf, QLatin1String(Node), QLatin1String(Atr), V, Field);
        Field = std::clamp(V, Lo, Hi);
    };
    Place("Preview", "Left", P.PreviewLeft, -20000, 20000);
    Place("Preview", "Top", P.PreviewTop, -20000, 20000);
    Place("Preview", "Width", P.PreviewWidth, 200, 20000);
    Place("Preview", "Height", P.PreviewHeight, 200, 20000);
    Place("Settings", "Left", P.SettingsLeft, -20000, 20000);
    Place("Settings", "Top", P.SettingsTop, -20000, 20000);

    // Stays -1 when the count is missing, and then FieldNodeNumber accepts no node.
    int32_t Number = -1;
    Cfg.GetData(Conf, QStringLiteral("Fields"), QStringLiteral("Number"), Number, -1);
    // Only the field nodes present are read, in their number's order.
    std::map<int32_t, QDomElement> Nodes;
    for (QDomElement E = Cfg.GetNode(Conf + QStringLiteral("//Fields")).firstChildElement(); !E.isNull();
         E = E.nextSiblingElement())
        if (const int32_t K = FieldNodeNumber(E.tagName(), Number))
            Nodes.emplace(K, E);
    // The map sorts by number, so Field_10 comes after Field_2, and emplace keeps the first of two
    // nodes with one number. When two nodes name the same field, the higher number is applied last
    // and wins.
    for (const auto &N : Nodes)
        ReadField(Cfg, N.second, P);

    Cfg.GetData(Conf, QStringLiteral("ObjectSizeDec"), QString(), V, P.ObjDecCoeff());
    P.SetObjDecCoeff(V);
    for (int32_t K = 0; K < TPrintObject::MaxObjects; ++K) {
        QString C;
        Cfg.GetData(Conf + QStringLiteral("//Comments"), QStringLiteral("Object_%1").arg(K + 1), QString(), C,
                    P.GetComment(K));
        P.SetComment(K, C);
    }
    // Must stay last: the object is told once every value above is in place.
    P.SettingsRestored();
    return true;
}

void PrintWriteSettingsFile(const TPrintObject &P, const QString &FileToSave, const QString &Root)
{
    TXMLConfig Cfg;
    QString Item = PrintRoot;
    // An existing document is loaded first so that what it holds outside this element goes into
    // the save as well. With an empty Root, or when the load fails, a new document begins and the
    // file's former content is not kept.
    if (QFileInfo::exists(FileToSave) && !Root.isEmpty() && Cfg.LoadConfig(FileToSave))
        Item = ItemPath(Root);
    else
        Cfg.NewConfig(PrintRoot);
    const QString Conf = Item + QStringLiteral("//Configuration");
    for (int32_t S = pmLeft; S <= pmBottom; ++S)
        Cfg.PutData(Conf, QStringLiteral("Margins"), QLatin1String(MarginNames[S]), P.Margin(TPrintMargin(S)), true);
    Cfg.PutData(Conf, QStringLiteral("Preview"), QStringLiteral("Left"), P.PreviewLeft, true);
    Cfg.PutData(Conf, QStringLiteral("Preview"), QStringLiteral("Top"), P.PreviewTop, true);
    Cfg.PutData(Conf, QStringLiteral("Preview"), QStringLiteral("Width"), P.PreviewWidth, true);
    Cfg.PutData(Conf, QStringLiteral("Preview"), QStringLiteral("Height"), P.PreviewHeight, true);
    Cfg.PutData(Conf, QStringLiteral("Settings"), QStringLiteral("Left"), P.SettingsLeft, true);
    Cfg.PutData(Conf, QStringLiteral("Settings"), QStringLiteral("Top"), P.SettingsTop, true);
    const QString Fields = Conf + QStringLiteral("//Fields");
    Cfg.PutData(Conf, QStringLiteral("Fields"), QStringLiteral("Number"), P.FieldsNum(), true);
    // Nodes of a loaded document numbered above FieldsNum are not removed here; the Number written
    // above makes the reader pass over them. With 3 fields an old Field_5 is ignored.
    for (int32_t F = 0; F < P.FieldsNum(); ++F) {
        const QString Node = Fields + QStringLiteral("//Field_%1").arg(F + 1);
        Cfg.PutData(Node, QString(), QStringLiteral("Name"), P.GetFieldName(F), true);
        Cfg.PutData(Node, QString(), QStringLiteral("Checked"), P.GetFieldChecked(F), true);
        const QFont Font = P.GetFieldFont(F);
        const QString FontNode = Node + QStringLiteral("//Font");
        Cfg.PutData(FontNode, QString(), QStringLiteral("Name"), Font.family(), true);
        Cfg.PutData(FontNode, QString(), QStringLiteral("Color"), int32_t(P.GetFieldColor(F)), true);
        Cfg.PutData(FontNode, QString(), QStringLiteral("CharSet"), P.GetFieldCharSet(F), true);
        // pointSize is -1 for a font sized in pixels; the reader then refuses the size and keeps
        // the field's own.
        Cfg.PutData(FontNode, QString(), QStringLiteral("Size"), int32_t(Font.pointSize()), true);
        const QString Style = FontNode + QStringLiteral("//Style");
        Cfg.PutData(Style, QString(), QStringLiteral("Bold"), Font.bold(), true);
        Cfg.PutData(Style, QString(), QStringLiteral("Italic"), Font.italic(), true);
        Cfg.PutData(Style, QString(), QStringLiteral("Underline"), Font.underline(), true);
        Cfg.PutData(Style, QString(), QStringLiteral("StrikeOut"), Font.strikeOut(), true);
    }
    Cfg.PutData(Conf, QStringLiteral("ObjectSizeDec"), QString(), P.ObjDecCoeff(), true);
    for (int32_t K = 0; K < TPrintObject::MaxObjects; ++K)
        Cfg.PutData(Conf + QStringLiteral("//Comments"), QStringLiteral("Object_%1").arg(K + 1), QString(),
                    P.GetComment(K), true);
    Cfg.SaveConfig(FileToSave);
}

bool PrintRestoreSettings(const QString &FileToLoad, const QString &Root)
{
    PrintSettingsFile = FileToLoad;
    return PrintObject && PrintObject->RestoreSettings(FileToLoad, Root);
}

void PrintSettingsInit()
{
    // A fresh struct means zero margins and every printed item on.
    PrintSettings = TPrintSettings();
    PrintSettingsFile.clear();
}

void PrintSettingsDone()
{
    PrintSettingsInit();
}
