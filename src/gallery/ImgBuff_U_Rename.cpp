// Renaming images from the Buffers window's in-place editor, and the
// numbers its dialogs read.
#include "gallery/ImgBuff_U.h"

#include "core/Format_L.h"
#include "core/String_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagewindow/ImgWnd_U.h"
#include "services/LanguageTranslator_L.h"

#include <cmath>

namespace {

QString RenameTr(const char *Text)
{
    return LngTranslate(QString::fromUtf8(Text), QStringLiteral("ImgBuffForm"));
}

// False, with the balloon's texts, for a character a file name cannot hold.
bool CheckNameChars(const QString &Text, TImgRenameError &Error)
{
    const int32_t P = NameFindInvalidChar(Text);
    if (P == 0)
        return true;
    Error.Title = RenameTr("<$Invalid characters$>");
    Error.Description = RenameTr("<$A name can't contain any of following characters:$>") + QLatin1Char('\r') +
                        ImgNameInvalidCharsText();
    Error.Position = P;
    return false;
}

// The number is handed over apart from the text. The overlay is redrawn at once because the
// image's window shows the name there.
void NameWithNumber(PImgBuffer Buff, int32_t I, const QString &Text, int32_t Number)
{
    ImgSetNameText(Buff, I, Text, QString::number(Number));
    ImgWndRedrawOverlay(Buff, I);
}

} // namespace

// The one list of refused characters: both the check and the balloon's text are built from it, so
// a change here reaches both.
QString ImgNameInvalidChars()
{
    return QStringLiteral("\\/:*?\"<>|");
}

QString ImgNameInvalidCharsText()
{
    const QString C = ImgNameInvalidChars();
    QStringList L;
    for (const QChar Ch : C)
        L << QString(Ch);
    return L.join(QLatin1Char(' '));
}

// The position counts from 1, which leaves 0 free for "nothing found": "ab:c" gives 3. An empty
// text gives 0 and so passes.
int32_t NameFindInvalidChar(const QString &Text)
{
    const QString C = ImgNameInvalidChars();
    for (qsizetype i = 0; i < Text.size(); ++i)
        if (C.contains(Text.at(i)))
            return int32_t(i + 1);
    return 0;
}

// False means that nothing was renamed: the checks that can fail come before the first name is
// set. Error is filled for a bad text and stays empty for a null buffer. An unknown mode changes
// no name but still returns true.
bool ImgBuffRenameCommit(PImgBuffer Buff, int32_t Mode, const QString &Text, TImgRenameError &Error)
{
    Error = {};
    if (!Buff || !CheckNameChars(Text, Error))
        return false;
    const int32_t N = ImgBuffGetCount(Buff);
    switch (Mode) {
    case irmAllUnlocked:
        // The number is the image's place in the list, so a locked image leaves a gap: with the
        // second of three locked, the others get 1 and 3.
        for (int32_t i = 0; i < N; ++i)
            if (!ImgIsLocked(Buff, i))
                NameWithNumber(Buff, i, Text, i + 1);
        ImgSetBaseName(Text);
        break;
    // Numbers run without gaps over the marked, unlocked images. "img#5" with three of them gives
    // the prefix "img" and the numbers 5, 6 and 7; without # the count starts at 1.
    case irmMarked: {
        QString Prefix = Text;
        int32_t Number = 1;
        const qsizetype Hash = Text.indexOf(QLatin1Char('#'));
        if (Hash >= 0) {
            bool Ok = false;
            Number = Text.mid(Hash + 1).toInt(&Ok);
            if (!Ok) {
                Error.Title = RenameTr("<$Invalid characters$>");
                Error.Description = RenameTr("<$After symbol # must be number$>");
                // Points at the character after #, counted from 1: "img#x" gives 5. With nothing
                // after it, as in "img#", the limit to the text's size gives 4, the # itself.
                Error.Position = int32_t(std::min<qsizetype>(Hash + 2, Text.size()));
                return false;
            }
            Prefix = Text.left(Hash);
        }
        for (int32_t i = 0; i < N; ++i)
            if (ImgIsSelected(Buff, i) && !ImgIsLocked(Buff, i))
                NameWithNumber(Buff, i, Prefix, Number++);
        break;
    }
    case irmActive: {
        const int32_t A = ImgBuffGetActive(Buff);
        if (!ImgIndexValid(Buff, A))
            break;
        // A locked image keeps its name, yet the commit still counts as done.
        if (!ImgIsLocked(Buff, A))
            ImgSetNameText(Buff, A, Text);
        ImgWndRedrawOverlay(Buff, A);
        break;
    }
    case irmUnmarked:
        for (int32_t i = 0; i < N; ++i)
            if (!ImgIsSelected(Buff, i) && !ImgIsLocked(Buff, i))
                NameWithNumber(Buff, i, Text, i + 1);
        break;
    default: break;
    }
    ImgBuffUpdateListBox(Buff);
    return true;
}

// Names the active image and moves to its neighbour. At either end of the list, or on a locked
// image, it fails with Error empty, which tells this case from a refused name.
bool ImgBuffRenameStep(PImgBuffer Buff, const QString &Text, bool Up, TImgRenameError &Error)
{
    Error = {};
    if (!Buff)
        return false;
    const int32_t A = ImgBuffGetActive(Buff);
    const int32_t Next = Up ? A - 1 : A + 1;
    if (!ImgIndexValid(Buff, A) || !ImgIndexValid(Buff, Next) || ImgIsLocked(Buff, A))
        return false;
    // A name becomes a file name later: checked as on Enter.
    if (!CheckNameChars(Text, Error))
        return false;
    ImgSetNameText(Buff, A, Text);
    ImgWndRedrawOverlay(Buff, A);
    ImgBuffActivate(Buff, Next, 0);
    ImgBuffUpdateListBox(Buff);
    return true;
}

// Three kinds of answer: " 250 " gives 250 if the maximum allows it, a whole number out of range
// gives 0, and a text such as "abc" gives ImgBuffLengthNotNumber.
int32_t ImgBuffLengthFromText(const QString &Text)
{
    bool Ok = false;
    const qlonglong N = Text.trimmed().toLongLong(&Ok);
    if (!Ok)
        return ImgBuffLengthNotNumber;
    return N >= 1 && N <= ImgBuffMaxLength ? int32_t(N) : 0;
}

// Rate is written only on success, so the caller's old value survives a bad text. Zero and
// negative rates pass; ImgBuffFilmPeriodMs replaces them with its default period.
bool ImgBuffFrameRateFromText(QString Text, double &Rate)
{
    StrFixDecimalSeparator(Text);
    double R = 0;
    if (!TryStrToFloat(Text.trimmed(), R) || !std::isfinite(R))
        return false;
    Rate = R;
    return true;
}
