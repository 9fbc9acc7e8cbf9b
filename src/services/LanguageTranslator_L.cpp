/*
 * Translates the program's texts with phrases from XML dictionaries and collects the texts to
 * translate. Languages are listed first, then LngLoadPhrases fills the shared table LngPhrases,
 * and LngTranslate and the control functions look texts up in it. A lookup tries the phrase of a
 * section, then the general one, and otherwise keeps the English text. The control functions walk
 * a widget's children with a TTextPass, which either translates or collects, so both share one
 * walk. Dictionary errors go to LngLogHook or, without one, to the Qt log.
 */
#include "services/LanguageTranslator_L.h"

#include "core/Errors_L.h"
#include "core/File_L.h"
#include "core/Service_L.h"
#include "core/XmlDepth_L.h"
#include "platform/CodePage.h"

#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QSignalBlocker>
#include <QtCore/QVariant>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBox>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtXml/QDomDocument>
#include <QtXml/QDomElement>

#include <algorithm>
#include <set>
#include <utility>

std::vector<tLngInfo> LngLanguages;
// Lines of the form Source=Phrase, or the same with a section and LngSectionSeparator in front.
// Source and phrase are stored with "=" as "##", so the "=" left in between is where the source
// ends.
std::unique_ptr<TWideHashedStringList> LngPhrases;
QString LngFilePattern;
QString LngDefaultFile;
TLngLogHook LngLogHook;

namespace {

const QString kOpen = QStringLiteral("<$");
const QString kClose = QStringLiteral("$>");

void LanguageTranslatorReport(const QString &Msg)
{
    if (LngLogHook)
        LngLogHook(Msg);
    else
        qWarning().noquote() << Msg;
}

// Makes a text fit the Name=Value lines: "a=b" becomes "a##b". A key must pass through here before
// a lookup, because the loader does the same with its sources.
QString EscapeEquals(QString S) { return S.replace(QLatin1Char('='), QStringLiteral("##")); }

// Stored form back to shown form: "##" is "=", the two characters \n a line break.
QString Unescape(QString S)
{
    S.replace(QStringLiteral("##"), QStringLiteral("="));
    S.replace(QStringLiteral("\\n"), QStringLiteral("\r"));
    return S;
}

// The value of the line named Name, empty when there is none. Phrases are
// never empty, so empty means "no phrase".
QString PhraseOf(const QString &Name)
{
    if (!LngPhrases)
        return QString();
    const int32_t i = LngPhrases->IndexOfName(Name);
    if (i < 0)
        return QString();
    const QString Line = LngPhrases->Strings(i);
    return Line.mid(Line.indexOf(QLatin1Char('=')) + 1);
}

// Key K (already escaped) as its phrase: the section's own first, then the
// plain one, else K itself.
QString Lookup(const QString &K, const QString &Section, bool UsePhrases)
{
    if (!UsePhrases)
        return K;
    QString V;
    if (!Section.isEmpty())
        V = PhraseOf(Section + QLatin1String(LngSectionSeparator) + K);
    if (V.isEmpty())
        V = PhraseOf(K);
    return V.isEmpty() ? K : V;
}

// Without phrases this is the bare English text the program shows when no
// dictionary is loaded.
QString TranslateText(const QString &Text, const QString &Section, bool UsePhrases)
{
    int32_t Pos = 1, EndPos = 0;
    QString Key = LngFindMarker(Text, Pos, EndPos);
    // Text without a marker is one key as a whole. With markers only the marked parts are looked
    // up: "<$Open$> 3" with a phrase P for "Open" gives "P 3".
    if (Key.isEmpty())
        return Unescape(Lookup(EscapeEquals(Text), Section, UsePhrases));

    QString Result = Text;
    Pos = 1;
    for (;;) {
        Key = LngFindMarker(Result, Pos, EndPos);
        // Pos tells whether a marker was found; an empty Key alone doesn't, as "<$$>" gives one
        // too.
        if (Pos == 0)
            break;
        // Pos and EndPos count from 1 and include the marker signs. For "a<$b$>c" they are 2 and
        // 6, so 5 characters go from index 1 and the phrase takes their place.
        Result.remove(Pos - 1, EndPos - Pos + 1);
        if (Key.isEmpty())
            continue; // an empty "<$$>" just goes
        const QString Phrase = Lookup(EscapeEquals(Key), Section, UsePhrases);
        Result.insert(Pos - 1, Phrase);
        // A phrase is never searched for markers again.
        Pos += int32_t(Phrase.size());
    }
    return Unescape(Result);
}

// The arguments that a format text refers to, each with its type letter, the
// way FormatArgs reads them. False for a specifier FormatArgs would refuse.
using TSpecifiers = std::set<std::pair<int, char16_t>>;

// Fails for a lone "%" at the end, as in "100%", while "%%" refers to no argument. Out is a set,
// so a phrase may use arguments in another order or more than once, but must not drop one or
// change its type letter.
bool FormatSpecifiers(const QString &Fmt, TSpecifiers &Out)
{
    const qsizetype n = Fmt.size();
    int NextArg = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (Fmt[i] != QLatin1Char('%'))
            continue;
        if (++i >= n)
            return false;
        if (Fmt[i] == QLatin1Char('%'))
            continue;
        TFormatField Fld;
        if (!FormatReadField(Fmt, i, NextArg, Fld))
            return false;
        if (!QStringView(u"duxsfeg").contains(Fld.Type))
            return false;
        Out.insert({Fld.Arg, Fld.Type.unicode()});
    }
    return true;
}

QString Shorten(const QString &S) { return S.size() > 80 ? S.left(77) + QStringLiteral("...") : S; }

// ---- dictionary files ----

// Reads FileName whole; a file that cannot be read is reported.
bool ReadDictionaryFile(const QString &FileName, QByteArray &Data)
{
    QFile F(FileName);
    if (!F.open(QIODevice::ReadOnly)) {
        LanguageTranslatorReport(QStringLiteral("Dictionary \"%1\" can not be read: %2")
                   .arg(FileName, F.errorString()));
        return false;
    }
    Data = F.readAll();
    return true;
}

// Parses a dictionary text and checks its root element. Text that cannot be
// used is reported under FileName and false comes back.
bool ParseDictionary(const QByteArray &Data, const QString &FileName, QDomDocument &Doc)
{
    QString Err;
    int Line = 0, Column = 0;
    // The text's own declaration decides its encoding.
    if (!XmlSetContentChecked(Doc, Data, &Err, &Line, &Column)) {
        // One arg() call: a chained one would fill a "%2" of the file name.
        LanguageTranslatorReport(QStringLiteral("Dictionary \"%1\" is not valid XML (line %2, column %3): %4")
                   .arg(FileName, QString::number(Line), QString::number(Column), Err));
        return false;
    }
    if (Doc.documentElement().tagName() != QLatin1String("Dictionary")) {
        LanguageTranslatorReport(QStringLiteral("Dictionary \"%1\" has no Dictionary element").arg(FileName));
        return false;
    }
    return true;
}

// An empty folder stays empty; a "/" added to it would name the root.
QString WithSeparator(const QString &Folder)
{
    return Folder.isEmpty() || Folder.endsWith(QLatin1Char('/')) ? Folder
                                                                  : Folder + QLatin1Char('/');
}

// Works on a copy, since replace changes the string itself. The code "*" gives a search mask, a
// language's code its file name: with the pattern "App%s.dic", "de" gives "Appde.dic".
QString PatternWith(const QString &Code)
{
    return QString(LngFilePattern).replace(QStringLiteral("%s"), Code);
}

// ---- controls ----

// One pass over a control's texts: either translating them or collecting
// them into a list.
class TTextPass {
public:
    explicit TTextPass(const QString &Section) : FSection(Section) {}
    explicit TTextPass(TWideHashedStringList *List) : FList(List) {}

    bool Collecting() const { return FList != nullptr; }

    // Translates S, or adds it to the list and returns it unchanged.
    QString Text(const QString &S) const
    {
        if (S.isEmpty())
            return S;
        // A text is listed once, however many controls show it.
        if (FList) {
            if (FList->IndexOf(S) < 0)
                FList->Add(S);
            return S;
        }
        // The text a control shows is its own key, so the pass expects the English text. A text
        // translated before finds no phrase unless the dictionary has it as a source too.
        return LngTranslate(S, FSection);
    }

    // Gets a text and sets it back only when translating changed it.
    template <typename Get, typename Set>
    void Apply(Get &&GetText, Set &&SetText) const
    {
        const QString S = GetText();
        const QString T = Text(S);
        if (T != S)
            SetText(T);
    }

private:
    QString FSection;
    TWideHashedStringList *FList = nullptr;
};

// Qt builds some widgets out of others; those parts belong to their owner's rule.
bool IsInnerPart(const QObject *O)
{
    if (O->objectName().startsWith(QLatin1String("qt_")))
        return true;
    const QObject *P = O->parent();
    // The edit of an editable combo box or of a spin box holds its owner's value; a line edit
    // placed anywhere else is a control of its own.
    if (qobject_cast<const QLineEdit *>(O))
        return qobject_cast<const QComboBox *>(P) || qobject_cast<const QAbstractSpinBox *>(P);
    if (qobject_cast<const QTabBar *>(O))
        return qobject_cast<const QTabWidget *>(P) != nullptr;
    return false;
}

bool IsTopLevelMenuItem(const QAction *A)
{
    const auto Objects = A->associatedObjects();
    return std::any_of(Objects.begin(), Objects.end(),
                       [](QObject *O) { return qobject_cast<QMenuBar *>(O) != nullptr; });
}

// A widget's hints: its tool tip and status-bar text.
void Hints(const TTextPass &Pass, QWidget *W)
{
    Pass.Apply([&] { return W->toolTip(); }, [&](const QString &T) { W->setToolTip(T); });
    Pass.Apply([&] { return W->statusTip(); }, [&](const QString &T) { W->setStatusTip(T); });
}

// SetControlText tests the same classes in the same order; the two must stay alike, or a text read
// from one property would be written to another.
QString ControlText(const QWidget *W)
{
    if (const auto *L = qobject_cast<const QLabel *>(W))
        return L->text();
    if (const auto *B = qobject_cast<const QAbstractButton *>(W))
        return B->text();
    if (const auto *G = qobject_cast<const QGroupBox *>(W))
        return G->title();
    return W->windowTitle();
}

void SetControlText(QWidget *W, const QString &T)
{
    if (auto *L = qobject_cast<QLabel *>(W))
        L->setText(T);
    else if (auto *B = qobject_cast<QAbstractButton *>(W))
        B->setText(T);
    else if (auto *G = qobject_cast<QGroupBox *>(W))
        G->setTitle(T);
    else
        W->setWindowTitle(T);
}

void GenericControl(const TTextPass &Pass, QWidget *W)
{
    Pass.Apply([&] { return ControlText(W); }, [&](const QString &T) { SetControlText(W, T); });
    Hints(Pass, W);
}

// The tool tip an action shows while none was set: its text without "..."
// and accelerator marks.
QString DefaultToolTip(QString S)
{
    S.remove(QStringLiteral("..."));
    // After removing a mark the loop steps over the character behind it, so one of a doubled pair
    // survives: "Save &As..." gives "Save As", "A && B" gives "A & B".
    for (qsizetype i = 0; i < S.size(); ++i)
        if (S[i] == QLatin1Char('&'))
            S.remove(i, 1);
    return S.trimmed();
}

void ActionTexts(const TTextPass &Pass, QAction *A)
{
    // A tool tip that was never set follows the text; setting it would freeze it.
    const QString OldText = A->text();
    // Has to be found out before setText, which also changes the tool tip Qt derives from the
    // text.
    const bool OwnToolTip = A->toolTip() != DefaultToolTip(OldText);

    QString Text = OldText;
    // "&File" in a menu bar is looked up as "File" unless the dictionary has "&File". Collecting
    // keeps the mark, so the list gets the text as the action shows it.
    if (!Pass.Collecting() && IsTopLevelMenuItem(A) && !LngHasPhrase(Text)) {
        // Top-level menu titles lose their accelerator unless it has a phrase itself.
        const qsizetype Amp = Text.indexOf(QLatin1Char('&'));
        if (Amp >= 0)
            Text.remove(Amp, 1);
    }
    const QString NewText = Pass.Text(Text);
    // Compared with OldText, not Text, so a title that only lost its accelerator is set too.
    if (NewText != OldText)
        A->setText(NewText);

    const QVariant Category = A->property(LngCategoryProperty);
    if (Category.isValid())
        Pass.Apply([&] { return Category.toString(); },
                   [&](const QString &T) { A->setProperty(LngCategoryProperty, T); });
    if (OwnToolTip)
        Pass.Apply([&] { return A->toolTip(); }, [&](const QString &T) { A->setToolTip(T); });
    Pass.Apply([&] { return A->statusTip(); }, [&](const QString &T) { A->setStatusTip(T); });
}

// Covers all columns of the item and, by calling itself, the whole tree below it.
void TreeItemTexts(const TTextPass &Pass, QTreeWidgetItem *Item)
{
    for (int c = 0; c < Item->columnCount(); ++c)
        Pass.Apply([&] { return Item->text(c); }, [&](const QString &T) { Item->setText(c, T); });
    for (int i = 0; i < Item->childCount(); ++i)
        TreeItemTexts(Pass, Item->child(i));
}

void TableItemText(const TTextPass &Pass, QTableWidgetItem *Item)
{
    // Qt gives a null item for a cell or header that was never filled.
    if (Item)
        Pass.Apply([&] { return Item->text(); }, [&](const QString &T) { Item->setText(T); });
}

// Picks the rule for one object by its class. The order of the tests matters: a QToolButton is
// also a QAbstractButton, and what passes all tests falls to GenericControl, which knows only
// caption and hints. Child widgets are not visited here, only the items, tabs and page titles a
// widget holds itself.
void ComponentTexts(const TTextPass &Pass, QObject *O)
{
    if (auto *A = qobject_cast<QAction *>(O)) {
        ActionTexts(Pass, A);
        return;
    }
    auto *W = qobject_cast<QWidget *>(O);
    // Menus show their actions, whose texts are translated as actions.
    if (!W || qobject_cast<QMenu *>(W) || qobject_cast<QMenuBar *>(W))
        return;

    if (auto *Tb = qobject_cast<QToolButton *>(W)) {
        // A button made for an action shows the action's texts.
        if (Tb->defaultAction())
            return;
        // The text of an icon-only button is not on screen, so translating leaves it alone;
        // collecting still lists it.
        if (Pass.Collecting() || Tb->toolButtonStyle() != Qt::ToolButtonIconOnly)
            Pass.Apply([&] { return Tb->text(); }, [&](const QString &T) { Tb->setText(T); });
        Hints(Pass, W);
    } else if (auto *Cb = qobject_cast<QComboBox *>(W)) {
        // Keeps handlers of the box's text and index signals from running while the texts are
        // replaced; the index is put back if it moved.
        const QSignalBlocker Block(Cb);
        const int Index = Cb->currentIndex();
        // The edit field may hold a text that is no item, so it is handled apart from the items.
        if (Cb->isEditable())
            Pass.Apply([&] { return Cb->currentText(); },
                       [&](const QString &T) { Cb->setEditText(T); });
        Hints(Pass, W);
        for (int i = 0; i < Cb->count(); ++i)
            Pass.Apply([&] { return Cb->itemText(i); },
                       [&](const QString &T) { Cb->setItemText(i, T); });
        if (Cb->currentIndex() != Index)
            Cb->setCurrentIndex(Index);
    } else if (auto *Lw = qobject_cast<QListWidget *>(W)) {
        Hints(Pass, W);
        for (int i = 0; i < Lw->count(); ++i) {
            QListWidgetItem *Item = Lw->item(i);
            Pass.Apply([&] { return Item->text(); }, [&](const QString &T) { Item->setText(T); });
        }
    } else if (auto *Tw = qobject_cast<QTreeWidget *>(W)) {
        if (QTreeWidgetItem *Header = Tw->headerItem())
            for (int c = 0; c < Header->columnCount(); ++c)
                Pass.Apply([&] { return Header->text(c); },
                           [&](const QString &T) { Header->setText(c, T); });
        for (int i = 0; i < Tw->topLevelItemCount(); ++i)
            TreeItemTexts(Pass, Tw->topLevelItem(i));
        Hints(Pass, W);
    } else if (auto *Tt = qobject_cast<QTableWidget *>(W)) {
        for (int c = 0; c < Tt->columnCount(); ++c)
            TableItemText(Pass, Tt->horizontalHeaderItem(c));
        for (int r = 0; r < Tt->rowCount(); ++r)
            TableItemText(Pass, Tt->verticalHeaderItem(r));
        for (int r = 0; r < Tt->rowCount(); ++r)
            for (int c = 0; c < Tt->columnCount(); ++c)
                TableItemText(Pass, Tt->item(r, c));
        Hints(Pass, W);
    } else if (auto *Tab = qobject_cast<QTabWidget *>(W)) {
        for (int i = 0; i < Tab->count(); ++i) {
            Pass.Apply([&] { return Tab->tabText(i); },
                       [&](const QString &T) { Tab->setTabText(i, T); });
            Pass.Apply([&] { return Tab->tabToolTip(i); },
                       [&](const QString &T) { Tab->setTabToolTip(i, T); });
        }
        Hints(Pass, W);
    } else if (auto *Bar = qobject_cast<QTabBar *>(W)) {
        // Only a free-standing bar gets here from the walk; the one inside a QTabWidget is skipped
        // by IsInnerPart, and its tabs are done through their owner above.
        for (int i = 0; i < Bar->count(); ++i) {
            Pass.Apply([&] { return Bar->tabText(i); },
                       [&](const QString &T) { Bar->setTabText(i, T); });
            Pass.Apply([&] { return Bar->tabToolTip(i); },
                       [&](const QString &T) { Bar->setTabToolTip(i, T); });
        }
        Hints(Pass, W);
    } else if (auto *Box = qobject_cast<QToolBox *>(W)) {
        for (int i = 0; i < Box->count(); ++i) {
            Pass.Apply([&] { return Box->itemText(i); },
                       [&](const QString &T) { Box->setItemText(i, T); });
            Pass.Apply([&] { return Box->itemToolTip(i); },
                       [&](const QString &T) { Box->setItemToolTip(i, T); });
        }
        Hints(Pass, W);
    } else if (auto *Le = qobject_cast<QLineEdit *>(W)) {
        // What is typed into an edit is the user's, not the program's text.
        Pass.Apply([&] { return Le->placeholderText(); },
                   [&](const QString &T) { Le->setPlaceholderText(T); });
        Hints(Pass, W);
    } else if (auto *Te = qobject_cast<QTextEdit *>(W)) {
        Pass.Apply([&] { return Te->placeholderText(); },
                   [&](const QString &T) { Te->setPlaceholderText(T); });
        Hints(Pass, W);
    } else if (auto *Pe = qobject_cast<QPlainTextEdit *>(W)) {
        Pass.Apply([&] { return Pe->placeholderText(); },
                   [&](const QString &T) { Pe->setPlaceholderText(T); });
        Hints(Pass, W);
    } else if (qobject_cast<QAbstractSpinBox *>(W)) {
        Hints(Pass, W); // its text is its value
    } else {
        GenericControl(Pass, W);
    }
}

void WalkComponents(const TTextPass &Pass, QObject *Component)
{
    // findChildren goes down all levels but leaves out Component itself, so callers that want its
    // own texts call GenericControl first.
    const QList<QObject *> Children = Component->findChildren<QObject *>();
    for (QObject *O : Children)
        if (!IsInnerPart(O))
            ComponentTexts(Pass, O);
}

} // namespace

// ---------------------------------------------------------------------------

void LngInit()
{
    LngPhrases = std::make_unique<TWideHashedStringList>();
    LngLanguages.clear();
    // The empty code marks a language without a dictionary file: LngLoadPhrases returns false for
    // it and leaves LngPhrases as it is.
    LngLanguages.push_back({QStringLiteral("English"), QStringLiteral("English"), QString()});
}

void LngDone()
{
    LngLanguages.clear();
    // Translating still works after this: without a table a text comes back in English, with its
    // markers removed.
    LngPhrases.reset();
    LngFilePattern.clear();
    LngDefaultFile.clear();
}

// Pos is where to start, counted from 1, and comes back as the marker's first character, EndPos as
// its last. Without a complete marker Pos becomes 0 and EndPos keeps its value, so an opening "<$"
// with no "$>" after it counts as plain text.
QString LngFindMarker(const QString &Text, int32_t &Pos, int32_t &EndPos)
{
    const qsizetype P = Text.indexOf(kOpen, std::max<qsizetype>(Pos, 1) - 1);
    // The search starts behind the opening sign, so the "$" of "<$>" is not used for both signs.
    const qsizetype Q = P < 0 ? -1 : Text.indexOf(kClose, P + 2);
    if (Q < 0) {
        Pos = 0;
        return QString();
    }
    Pos = int32_t(P + 1);
    EndPos = int32_t(Q + 2);
    return Text.mid(P + 2, Q - P - 2);
}

QString LngTranslate(const QString &Text, const QString &Section)
{
    return TranslateText(Text, Section, true);
}

// Looks up the format text first and fills in the arguments afterwards, the reverse of
// LngFormatTranslate. The translated format is used only if it asks for the same arguments as the
// English one; otherwise the English one is filled in, and if even that fails, it comes back
// unfilled.
QString LngTranslateFmt(const QString &Text, std::initializer_list<TFormatArg> Args,
                        const QString &Section)
{
    const QString English = TranslateText(Text, Section, false);
    const QString Translated = TranslateText(Text, Section, true);
    if (Translated != English) {
        // A dictionary is data: its phrase must ask for the very arguments the
        // program passes, or it would garble or refuse them.
        TSpecifiers Want, Have;
        if (FormatSpecifiers(English, Want) && FormatSpecifiers(Translated, Have) &&
            Want == Have) {
            try {
                return FormatArgs(Translated, Args);
            } catch (const EPictoraError &) {
            }
        }
        LanguageTranslatorReport(QStringLiteral("Translation \"%1\" does not fit the arguments of \"%2\"; the "
                              "English text is shown")
                   .arg(Shorten(Translated), Shorten(English)));
    }
    try {
        return FormatArgs(English, Args);
    } catch (const EPictoraError &E) {
        LanguageTranslatorReport(QString::fromStdString(E.what()));
        return English;
    }
}

// Fills in the arguments first, so the dictionary must hold the finished text: "%d files" with 3
// is looked up as "3 files". With a marker, as in "<$Files$>: %d", only the marked part needs a
// phrase.
QString LngFormatTranslate(const QString &FormatText, std::initializer_list<TFormatArg> Args,
                           const QString &Section)
{
    QString Text;
    try {
        Text = FormatArgs(FormatText, Args);
    } catch (const EPictoraError &E) {
        LanguageTranslatorReport(QString::fromStdString(E.what()));
        Text = FormatText;
    }
    return LngTranslate(Text, Section);
}

QByteArray LngTranslateAnsi(const QByteArray &Text, const QString &Section)
{
    return PlatStringToAnsi(LngTranslate(PlatAnsiToString(Text), Section));
}

// Asks only for the general phrase, not for one of a section, and only for the first marker when
// there are several.
bool LngHasPhrase(const QString &Text)
{
    if (!LngPhrases)
        return false;
    int32_t Pos = 1, EndPos = 0;
    const QString Key = LngFindMarker(Text, Pos, EndPos);
    return LngPhrases->IndexOfName(EscapeEquals(Key.isEmpty() ? Text : Key)) >= 0;
}

// ---------------------------------------------------------------------------

bool LngLanguageExists(const QString &Name) { return LngFindLanguage(Name) >= 0; }

int32_t LngFindLanguage(const QString &Name)
{
    for (size_t i = 0; i < LngLanguages.size(); ++i)
        if (LngLanguages[i].stLngName.compare(Name, Qt::CaseInsensitive) == 0)
            return int32_t(i);
    return -1;
}

// Doesn't look for duplicates; LngAddLanguagesFromText does that before calling. With two entries
// of one name LngFindLanguage returns the first.
int32_t LngAddLanguage(const QString &Name, const QString &NativeName, const QString &Code)
{
    LngLanguages.push_back({Name, NativeName, Code});
    return int32_t(LngLanguages.size() - 1);
}

QString LngGetLanguageCode(const QString &Name)
{
    const int32_t i = LngFindLanguage(Name);
    return i < 0 ? QString() : LngLanguages[size_t(i)].stLngCode;
}

void LngLoadLanguages(const QString &Folder)
{
    const QString Dir = WithSeparator(Folder);
    if (Dir.isEmpty() || !QFileInfo(Dir).isDir())
        return;
    QStringList Masks;
    if (!LngFilePattern.isEmpty())
        Masks << PatternWith(QStringLiteral("*"));
    if (!LngDefaultFile.isEmpty())
        Masks << LngDefaultFile;
    // Only with neither a pattern nor a default file set are all .dic files read.
    if (Masks.isEmpty())
        Masks << QStringLiteral("*.dic");
    QStringList Files;
    SvcFindFilesByMasks(Dir, &Masks, &Files, false, {}, true);

    for (const QString &File : Files) {
        QByteArray Data;
        // A file that cannot be read or parsed is reported and passed over; the others still
        // count.
        if (ReadDictionaryFile(File, Data))
            LngAddLanguagesFromText(Data, File);
    }
}

bool LngAddLanguagesFromText(const QByteArray &Data, const QString &FileName)
{
    QDomDocument Doc;
    if (!ParseDictionary(Data, FileName, Doc))
        return false;
    // Names known so far, case-folded: no search of the whole list per entry.
    QSet<QString> Known;
    // Starts from the languages already listed, so the first entry of a name wins. After LngInit a
    // dictionary entry "ENGLISH" is skipped as known.
    for (const tLngInfo &L : LngLanguages)
        Known.insert(L.stLngName.toCaseFolded());
    const QDomElement Languages = Doc.documentElement().firstChildElement(QStringLiteral("Languages"));
    for (QDomElement E = Languages.firstChildElement(); !E.isNull(); E = E.nextSiblingElement()) {
        if (!E.hasAttribute(QStringLiteral("Name")))
            continue;
        const QString Name = E.attribute(QStringLiteral("Name"));
        const QString Key = Name.toCaseFolded();
        if (Known.contains(Key))
            continue;
        Known.insert(Key);
        // The element's text is the native name; its tag name plays no part.
        LngAddLanguage(Name, E.text(), E.attribute(QStringLiteral("Code")));
    }
    return true;
}

bool LngLoadPhrases(const QString &Folder, const QString &Language)
{
    // Language may differ in case from the listed name. XML element names are case-sensitive, so
    // Element below takes the listed spelling.
    const int32_t Lng = LngFindLanguage(Language);
    if (LngFilePattern.isEmpty() || Lng < 0 || LngLanguages[size_t(Lng)].stLngCode.isEmpty())
        return false;
    // The element of the language as the dictionaries spell it.
    const QString Element = LngLanguages[size_t(Lng)].stLngName;
    const QString Dir = WithSeparator(Folder);
    QString Path = Dir + PatternWith(LngLanguages[size_t(Lng)].stLngCode);
    // The language's own file comes first; the default file is used only when that one is missing,
    // and Element then picks the language's translations out of it.
    if (!QFileInfo(Path).isFile()) {
        if (LngDefaultFile.isEmpty())
            return false;
        Path = Dir + LngDefaultFile;
        if (!QFileInfo(Path).isFile())
            return false;
    }

    QByteArray Data;
    return ReadDictionaryFile(Path, Data) && LngLoadPhrasesFromText(Data, Path, Element);
}

bool LngLoadPhrasesFromText(const QByteArray &Data, const QString &FileName, const QString &Element)
{
    QDomDocument Doc;
    if (!ParseDictionary(Data, FileName, Doc))
        return false; // the table stays as it was
    if (!LngPhrases)
        LngPhrases = std::make_unique<TWideHashedStringList>();
    LngPhrases->BeginUpdate();
    // The phrases loaded before go here. A valid dictionary without a Phrases element leaves the
    // table empty, and the result is still true.
    LngPhrases->Clear();
    const QDomElement Phrases = Doc.documentElement().firstChildElement(QStringLiteral("Phrases"));
    for (QDomElement P = Phrases.firstChildElement(QStringLiteral("Phrase")); !P.isNull();
         P = P.nextSiblingElement(QStringLiteral("Phrase"))) {
        const QString Src = P.firstChildElement(QStringLiteral("Src")).text();
        if (Src.isEmpty())
            continue;
        const QString Tr = P.firstChildElement(Element).text();
        // Without a translation no line is stored, which keeps the rule that phrases are never
        // empty, and the lookup falls back to the source text.
        if (Tr.isEmpty())
            continue;
        const QString Form = P.firstChildElement(QStringLiteral("FormName")).text();
        // Src "a=b" and Tr "c=d" give "a##b=c##d". A FormName goes in front as the section, so the
        // same source can have another phrase in one form.
        const QString Line = EscapeEquals(Src) + QLatin1Char('=') + EscapeEquals(Tr);
        LngPhrases->Add(Form.isEmpty() ? Line
                                       : Form + QLatin1String(LngSectionSeparator) + Line);
    }
    LngPhrases->EndUpdate();
    return true;
}

// ---------------------------------------------------------------------------

void LngTranslateControl(QWidget *Control)
{
    // The control's object name is the section, so it has to match the FormName used in the
    // dictionary.
    if (Control)
        LngTranslateControlAs(Control, Control->objectName());
}

void LngTranslateControlAs(QWidget *Control, const QString &Section)
{
    if (!Control)
        return;
    // Only the caption and hints of Control itself are handled here; the items of a list or table
    // passed as Control are not, they need LngTranslateComponent.
    GenericControl(TTextPass(Section), Control);
    LngTranslateComponents(Control, Section);
}

void LngTranslateComponents(QObject *Component, const QString &Section)
{
    if (Component)
        WalkComponents(TTextPass(Section), Component);
}

// Applies the full rule for the object's class but doesn't visit its child objects.
void LngTranslateComponent(QObject *Component, const QString &Section)
{
    if (Component)
        ComponentTexts(TTextPass(Section), Component);
}

void LngTranslateControlText(QWidget *Control, const QString &Section)
{
    if (Control)
        GenericControl(TTextPass(Section), Control);
}

// Takes the same walk as translating but changes no control, since TTextPass returns each text as
// it was and so no setter is called.
void LngCollectTexts(QWidget *Form, TWideHashedStringList *List)
{
    if (!Form || !List)
        return;
    const TTextPass Pass(List);
    GenericControl(Pass, Form);
    WalkComponents(Pass, Form);
}

void LngCollectComponentTexts(QObject *Component, TWideHashedStringList *List)
{
    if (Component && List)
        ComponentTexts(TTextPass(List), Component);
}

QString LngControlText(const QWidget *Control)
{
    return Control ? ControlText(Control) : QString();
}

bool LngSaveCaptionList(const QString &FileName, const std::vector<QWidget *> &Forms)
{
    std::vector<QWidget *> All = Forms;
    // An empty Forms means all top-level windows without a parent, except menus.
    if (All.empty()) {
        for (QWidget *W : QApplication::topLevelWidgets())
            if (!W->parentWidget() && !qobject_cast<QMenu *>(W))
                All.push_back(W);
        // The application keeps its windows unordered; a stable file is easier to diff.
        std::stable_sort(All.begin(), All.end(), [](const QWidget *A, const QWidget *B) {
            return A->objectName() < B->objectName();
        });
    }
    // One list serves all forms, so a text they share is written once.
    TWideHashedStringList List;
    for (QWidget *W : All)
        LngCollectTexts(W, &List);

    QString Out;
    for (QString S : List.Lines()) {
        // The pair of carriage return and line feed goes first, or it would give two marks. Each
        // text then fills one line, and the marks are the ones Unescape turns back into line
        // breaks.
        S.replace(QStringLiteral("\r\n"), QStringLiteral("\\n"));
        S.replace(QLatin1Char('\r'), QStringLiteral("\\n"));
        S.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        Out += S + QLatin1Char('\n');
    }
    return FileSaveAtomic(FileName, Out.toUtf8());
}
