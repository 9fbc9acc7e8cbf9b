// Saving one image: the save list and its format codes, the format a file
// name asks for, the hand-over to the writers and the reason of a failure.
// The dialogs around it are in ImgFile_L_SaveAs_View.cpp.
#include "files/ImgFile_L.h"

#include "core/Array_L.h"
#include "core/File_L.h"
#include "core/ItemTraits_L.h"
#include "core/ProgOptions_H.h"
#include "core/Service_L.h"
#include "files/FileFormat_L.h"
#include "files/ImgImport_L.h"
#include "files/ImgLibGfl_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"

#include <QtCore/QFileInfo>

#include <algorithm>
#include <exception>
#include <vector>

namespace {

bool IsRgbSaveType(int32_t ItemType) { return ItemType == itRGB24 || ItemType == itRGB48; }

bool EntryShown(const TFileFormatSaveEntry &E, int32_t ItemType, bool Encrypted)
{
    return !((E.Shown & seNotEnciphered) && Encrypted) && !((E.Shown & seRgbImages) && !IsRgbSaveType(ItemType));
}

// The own save codes of the image's list, in its order.
std::vector<int32_t> ShownCodes(int32_t ItemType, bool Encrypted)
{
    std::vector<int32_t> Codes;
    for (const auto &[Row, E] : FileFormats().SaveEntries())
        if (EntryShown(*E, ItemType, Encrypted))
            Codes.push_back(E->Code);
    return Codes;
}

// The extension after the last dot of the name (not of a folder), as typed.
QString TypedSuffix(const QString &FileName) { return QFileInfo(FileName).suffix(); }

QString WithSuffix(const QString &FileName, const QString &Suffix)
{
    const QString Old = TypedSuffix(FileName);
    const QString Base = Old.isEmpty() ? FileName : FileName.chopped(Old.size() + 1);
    return Suffix.isEmpty() ? Base : Base + QLatin1Char('.') + Suffix;
}

} // namespace

QString ImgFileOwnSaveEntry(int32_t Code)
{
    const TFileFormatSaveEntry *E = nullptr;
    FileFormats().SaveEntryOfCode(Code, E);
    return E ? QString::fromLatin1(E->Entry) : QString();
}

QString ImgFileGallerySaveEntries()
{
    QString List;
    for (const auto &[Row, E] : FileFormats().SaveEntries())
        if (E->Shown & seGallery)
            List += LngTranslate(QString::fromLatin1(E->Entry));
    return List;
}

QString ImgFileSaveList(int32_t ItemType, bool Encrypted, int32_t &LastVantrelTiff)
{
    QString List;
    const std::vector<int32_t> Codes = ShownCodes(ItemType, Encrypted);
    for (const int32_t Code : Codes)
        List += LngTranslate(ImgFileOwnSaveEntry(Code));
    LastVantrelTiff = int32_t(Codes.size());
    if (!Encrypted) {
        if (GflIsLoaded())
            List += LngTranslate(QString::fromLatin1(FileFormatForeignPaletteEntry));
        List += ImgImportGetSaveFilter();
    }
    return List;
}

int32_t ImgFileSaveCode(int32_t Position, int32_t LastVantrelTiff, bool Encrypted, int32_t ItemType)
{
    std::vector<int32_t> Codes;
    if (ItemType >= 0) {
        Codes = ShownCodes(ItemType, Encrypted);
    } else {
        // The list of a grey or of an RGB image, whichever has that length.
        for (const int32_t Type : {int32_t(itByte), int32_t(itRGB24)})
            if (Codes = ShownCodes(Type, Encrypted); int32_t(Codes.size()) == LastVantrelTiff)
                break;
    }
    if (Position >= 1 && Position <= std::min(LastVantrelTiff, int32_t(Codes.size())))
        return Codes[size_t(Position - 1)];
    return Position;
}

int32_t ImgFileFilterOfName(const QString &FileName, int32_t ItemType, bool Encrypted)
{
    const QString Ext = TypedSuffix(FileName).toUpper();
    if (Ext.isEmpty())
        return ImgFileFilterIndexes[0];
    if (const TFileFormat *Row = FileFormats().FormatOfExtension(Ext); Row && !Row->SaveEntries.empty()) {
        for (const TFileFormatSaveEntry &E : Row->SaveEntries)
            if (E.ItemType == -1 || E.ItemType == ItemType)
                return E.Code;
        return -1;
    }
    if (Encrypted)
        for (const auto &[Row, E] : FileFormats().SaveEntries())
            if (E->Shown & seEncipheredFallback)
                return E->Code;
    return -1;
}

int32_t ImgFileDefaultSaveFilter(int32_t Last)
{
    const int32_t Default = ImgFileFilterIndexes[2];
    int32_t R = -1;
    if (Default > 0) {
        if (Default <= Last)
            R = Default;
        else if (Default > 7)
            R = Last + FileFormatForeignLibraryJpeg;
    }
    if (R == -1 && ImgFileFilterIndexes[0] > 1)
        R = ImgFileFilterIndexes[0];
    return R;
}

int32_t ImgFileDefaultSavePosition(int32_t Last, int32_t ItemType, bool Encrypted)
{
    const int32_t Position = ImgFileDefaultSaveFilter(Last);
    if (!IsRgbSaveType(ItemType) || Position < 1 || Position > Last)
        return Position;
    // A grey entry would drop the image's colours; the others keep them.
    const std::vector<int32_t> Codes = ShownCodes(ItemType, Encrypted);
    const auto TypeAt = [&Codes](size_t I) {
        const TFileFormatSaveEntry *E = nullptr;
        FileFormats().SaveEntryOfCode(Codes[I], E);
        return E ? E->ItemType : -1;
    };
    if (size_t(Position) > Codes.size())
        return Position;
    if (const int32_t At = TypeAt(size_t(Position - 1)); At < 0 || ItemTypeIsColour(At))
        return Position;
    for (size_t I = 0; I < Codes.size(); ++I)
        if (TypeAt(I) == ItemType)
            return int32_t(I) + 1;
    return Position;
}

QString ImgFileSaveFailReason(const QString &FileName)
{
    const QFileInfo F(FileName);
    QString Reason;
    if (F.exists()) {
        if (!F.isWritable())
            Reason = QStringLiteral("<$It marked as READONLY$>");
        // The new file is made beside the old one before it takes its place.
        else if (!(SvcGetFolderRights(QFileInfo(F.canonicalFilePath()).absolutePath()) & SvcRightWriteData))
            Reason = QStringLiteral("<$Folder is WRITE PROTECTED$>");
    } else if (!QFileInfo(F.absolutePath()).isDir()) {
        Reason = QStringLiteral("<$Folder is NOT exists$>");
    } else if (SvcGetFolderRights(F.absolutePath()) & SvcRightWriteData) {
        // The user may add files there, so the folder is not what refused.
        Reason = QStringLiteral("<$Propable you have not rights.\\nContact to your system administrator.$>");
    } else {
        Reason = QStringLiteral("<$Folder is WRITE PROTECTED$>");
    }
    return Reason.isEmpty() ? Reason : LngTranslate(Reason);
}

bool ImgFileSaveWrite(PImgBuffer Buff, int32_t Index, tSaveImgInfo &Info)
{
    if (!ImgIndexValid(Buff, Index))
        return false;
    const int32_t hData = ImgGetDataHandle(Buff, Index);
    const int32_t Type = ArrGetItemType(hData);
    const bool Encrypted = ImgIsEncrypted(Buff, Index);
    const int32_t Last = Info.LastVantrelTiff;
    if (Info.iFilter == -1)
        Info.iFilter = ImgFileFilterOfName(Info.FileNameImg, Type, Encrypted);

    bool Ok = false;
    if (!Info.FileNameImg.isEmpty()) {
        const auto Wait = MouseHourGlass();
        Info.UseVisibleRange = ProgSettings.Save8bitsByVisRange;
        const bool Library = GflIsLoaded();
        // The format is named in upper case; the file keeps the user's
        // spelling of it (on Linux ".TIF" would be another file than ".tif").
        QString Suffix = TypedSuffix(Info.FileNameImg);
        if (Library && Info.iFilter == Last + FileFormatForeignLibraryBmp && Suffix.toUpper() != QLatin1String("BMP"))
            Suffix = QStringLiteral("BMP");
        Info.FileNameImg = WithSuffix(Info.FileNameImg, Suffix);
        // Without the library there is no palette entry (-1 is "no entry chosen").
        const int32_t Palette = Library ? Last + FileFormatForeignPaletteBmp : -2;
        const int32_t Code = Info.iFilter;
        // Positions after the own entries name foreign formats; an enciphered
        // image has none, and a new format's codes are no positions.
        const TFileFormatSaveEntry *Entry = nullptr;
        const TFileFormat *Row = FileFormats().SaveEntryOfCode(Code, Entry);
        const bool Own = Row && Row->Save &&
                         (Code <= Last || Encrypted || Code >= FileFormatFirstNewCode || (Entry->Shown & seFixedCode));
        try {
            if (Own) {
                Ok = Row->Save(Buff, Index, Info, Entry->ItemType);
            } else {
                // The information goes into the new file before it takes the old one's place.
                const TFileReplaceStep AddInfo([&](const QString &Work, const QString &Dest) {
                    return ImgFileAppendInfo(Work, Buff, Index, QFileInfo(Dest).suffix());
                });
                Ok = ImgExportFile(Info.FileNameImg, Buff, Index, Suffix, Code == Palette, Info.Quality,
                                   Info.bBurnTools);
            }
        } catch (const std::exception &) {
            Ok = false;
        }
        bool Swappable = false;
        if (Ok && ArrGetCanBeSwapped(hData, Swappable) && Swappable)
            ArrSetCanBeSwapped(hData, false);
    }
    // The burn choices hold for one save.
    ImgBuffSetBurnTools(Buff, false);
    ImgBuffSetBurnMicInfo(Buff, false);

    if (Ok) {
        tOprHdrImg &Opr = Buff->ImgArr[size_t(Index)].OprHdrImg;
        if (Opr.DiskFileName.isEmpty())
            Opr.DiskFileName = Info.FileNameImg;
        ImgSetScanned(Buff, Index, false);
        return true;
    }
    QStringList Lines{LngTranslate(QStringLiteral("<$Can not save file$>")), Info.FileNameImg};
    const QString Reason = ImgFileSaveFailReason(Info.FileNameImg);
    if (!Reason.isEmpty())
        Lines << Reason;
    MsgError(Lines);
    return false;
}
