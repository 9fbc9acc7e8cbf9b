#pragma once
// Run-time translation of the program's texts. Every user text is written in
// English with its translatable pieces between "<$" and "$>"; each piece is
// replaced by its phrase in the selected language, looked up in a phrase table
// loaded from an XML dictionary file. A piece without a phrase shows its bare
// English text, so with no dictionary the program simply runs in English.
// Main thread only; nothing here is locked.
#include "core/Format_L.h"
#include "core/HashStrLst_L.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QObject;
class QWidget;

// One known language.
struct tLngInfo {
    QString stLngName;    // as in the dictionary; also the element name of its phrases
    QString stNativeName; // the language's name in its own language
    QString stLngCode;    // used in dictionary and help file names; may be empty
};

// Languages in the order first met; entry 0 is always English, without a code.
extern std::vector<tLngInfo> LngLanguages;
// Lines "Src=Text" or "FormName#%%#Src=Text", with every "=" inside Src or
// Text stored as "##". Case-insensitive names, unsorted. Null before LngInit.
extern std::unique_ptr<TWideHashedStringList> LngPhrases;
// Dictionary file name with one "%s" for the language code ("Pictora_%s.dic"),
// and the fallback dictionary ("Pictora.dic"); both empty until start-up.
extern QString LngFilePattern;
extern QString LngDefaultFile;

// Where the translator reports a dictionary it cannot read or a phrase that
// does not fit its arguments. Start-up points it at the program's log; while
// it is empty the reports go to the Qt message handler.
using TLngLogHook = std::function<void(const QString &Msg)>;
extern TLngLogHook LngLogHook;

// Separator between a form name and a key in the phrase table (taken literally).
inline const char *const LngSectionSeparator = "#%%#";
// Dynamic property of a QAction that holds its category, if it has one.
inline const char *const LngCategoryProperty = "category";
// File written by LngSaveCaptionList in the program folder.
inline const char *const LngCaptionListFile = "CaptionList.txt";

// Module start and end: LngInit creates the empty phrase table and enters
// English as language 0; LngDone empties everything, file names included.
void LngInit();
void LngDone();

// The next marker of Text at or after the 1-based position Pos (below 1
// counts as 1). Found: the key between "<$" and "$>" (possibly empty), Pos on
// the "<" and EndPos on the ">". None: an empty key and Pos = 0.
QString LngFindMarker(const QString &Text, int32_t &Pos, int32_t &EndPos);

// Replaces each marked piece by its phrase (a phrase of Section, the form's
// name, before a plain one); a text without a complete marker is looked up as
// a whole. "##" becomes "=" and the two characters \n a carriage return.
// Never fails.
QString LngTranslate(const QString &Text, const QString &Section = QString());
// Translates Text, then formats it with Args. A phrase whose format
// specifiers differ from those of the English text, or that does not fit
// Args, is not used: the English text is formatted instead (and the mismatch
// reported). Never throws; when not even the English text fits Args, the
// text comes back unformatted.
QString LngTranslateFmt(const QString &Text, std::initializer_list<TFormatArg> Args,
                        const QString &Section = QString());
// Formats first, then translates the formatted text.
QString LngFormatTranslate(const QString &FormatText, std::initializer_list<TFormatArg> Args,
                           const QString &Section = QString());
// LngTranslate for ANSI (Windows-1252) text.
QByteArray LngTranslateAnsi(const QByteArray &Text, const QString &Section = QString());
// Whether the first marked piece (or the whole text, without a marker) has a
// plain phrase; sections are not consulted.
bool LngHasPhrase(const QString &Text);

// ---- languages and dictionaries (Folder ends with "/") ----

// Adds the languages declared in the dictionary files of Folder (those
// matching LngFilePattern with "*" for the code and LngDefaultFile, or
// "*.dic" when neither is set). The first declaration of a name wins. A file
// that cannot be read is reported and skipped.
void LngLoadLanguages(const QString &Folder);
// Replaces the phrase table with the phrases of Language from its dictionary
// (LngFilePattern with the language's code, else LngDefaultFile). False, and
// the table unchanged, when there is no code, no file, or the file cannot be
// read (reported).
bool LngLoadPhrases(const QString &Folder, const QString &Language);
// The same for a dictionary text already read; FileName only names it in
// reports. Element is the language's element in the phrases. False (text
// reported, nothing changed) for text that is not a dictionary.
bool LngAddLanguagesFromText(const QByteArray &Data, const QString &FileName);
bool LngLoadPhrasesFromText(const QByteArray &Data, const QString &FileName, const QString &Element);
bool LngLanguageExists(const QString &Name);
int32_t LngFindLanguage(const QString &Name); // -1 when absent
int32_t LngAddLanguage(const QString &Name, const QString &NativeName, const QString &Code);
QString LngGetLanguageCode(const QString &Name);

// ---- forms and their controls ----
// A control's section is its objectName. Children are visited depth first in
// creation order; widgets that Qt builds inside a control (the edit of a
// combo box, the tab bar of a tab widget, objects named "qt_...") are left to
// the control that owns them.

void LngTranslateControl(QWidget *Control);
// The control's own text and hint, then every object below it.
void LngTranslateControlAs(QWidget *Control, const QString &Section);
void LngTranslateComponents(QObject *Component, const QString &Section);
// The texts of one object by its class.
void LngTranslateComponent(QObject *Component, const QString &Section);
// The generic rule: text and hint, each written back only when it changes.
void LngTranslateControlText(QWidget *Control, const QString &Section);
// Adds every translatable text of Form and the objects below it to List,
// each once (compared case-insensitively) and never an empty one.
void LngCollectTexts(QWidget *Form, TWideHashedStringList *List);
void LngCollectComponentTexts(QObject *Component, TWideHashedStringList *List);
// The text a control shows as its caption: a label's or button's text, a
// group box's title, a window's title; empty for other widgets.
QString LngControlText(const QWidget *Control);

// Collects the texts of Forms (of every top-level window when Forms is empty)
// into one list and writes it to FileName, one text per line in UTF-8; a line
// break inside a text is written as \n, as dictionaries write it. False when
// the file cannot be written.
bool LngSaveCaptionList(const QString &FileName, const std::vector<QWidget *> &Forms = {});
