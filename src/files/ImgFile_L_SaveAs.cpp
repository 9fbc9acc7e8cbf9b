// Saving one image: the save list and its format codes, the format a file
// name asks for, the hand-over to the writers and the reason of a failure.
// The dialogs around it are in ImgFile_L_SaveAs_View.cpp.
#include "files/ImgFile_L.h"

#include "core/Array_L.h"
#include "core/File_L.h"
#include "core/ProgOptions_H.h"
#include "core/Service_L.h"
#include "files/ImgImport_L.h"
#include "files/ImgLibGfl_L.h"
#include "imagebuffer/ImgList_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "imagebuffer/ImgView_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/Mouse_L.h"
#include "services/Msg_L.h"

#include <QtCore/QFileInfo>

#include <exception>

namespace {

// The own entries by format code 1..7.
const char *const OwnEntries[] = {
    "<$TIFF Monochrome( 8-bits)$> (*.tif)|*.TIF;|", "<$TIFF Monochrome(16-bits)$> (*.tif)|*.TIF;|",
    "<$TIFF Monochrome(32-bits)$> (*.tif)|*.TIF;|", "<$TIFF Monochrome(64-bits)$> (*.tif)|*.TIF;|",
    "<$Raw Image format$>       (*.rawvo)|*.RAWVO;|", "<$TIFF RGB24$> (*.tif)|*.TIF;|",
    "<$TIFF RGB48$> (*.tif)|*.TIF;|"};
// The item type each own TIFF code writes (code 5 is the RAWVO file).
const int32_t CodeTypes[] = {itByte, itWord, itFloat32, itFloat64, itNone, itRGB24, itRGB48};

bool IsRgbSaveType(int32_t ItemType) { return ItemType == itRGB24 || ItemType == itRGB48; }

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
    return Code >= 1 && Code <= 7 ? QString::fromLatin1(OwnEntries[Code - 1]) : QString();
}

QString ImgFileSaveList(int32_t ItemType, bool Encrypted, int32_t &LastVantrelTiff)
{
    QString List;
    LastVantrelTiff = 0;
    for (int32_t Code = 1; Code <= 7; ++Code) {
        if ((Code == 5 && Encrypted) || (Code >= 6 && !IsRgbSaveType(ItemType)))
            continue;
        List += LngTranslate(ImgFileOwnSaveEntry(Code));
        ++LastVantrelTiff;
    }
    if (!Encrypted) {
        if (GflIsLoaded())
            List += LngTranslate(QStringLiteral("<$BMP RGB8 pallete$> (*.bmp)|*.BMP;|"));
        List += ImgImportGetSaveFilter();
    }
    return List;
}

int32_t ImgFileSaveCode(int32_t Position, int32_t LastVantrelTiff, bool Encrypted)
{
    // Without the Raw entry the RGB entries stand one place earlier.
    if (Encrypted && Position >= 5 && Position <= LastVantrelTiff)
        return Position + 1;
    return Position;
}

int32_t ImgFileFilterOfName(const QString &FileName, int32_t ItemType, bool Encrypted)
{
    const QString Ext = TypedSuffix(FileName).toUpper();
    if (Ext.isEmpty())
        return ImgFileFilterIndexes[0];
    if (Ext == QLatin1String("TIF") || Ext == QLatin1String("TIFF")) {
        for (int32_t Code = 1; Code <= 7; ++Code)
            if (CodeTypes[Code - 1] == ItemType)
                return Code;
        return -1;
    }
    if (Ext == QLatin1String("RAWVO"))
        return 5;
    return Encrypted ? 3 : -1;
}

int32_t ImgFileDefaultSaveFilter(int32_t Last)
{
    const int32_t Default = ImgFileFilterIndexes[2];
    int32_t R = -1;
    if (Default > 0) {
        if (Default <= Last)
            R = Default;
        else if (Default > 7)
            R = Last + 3;
    }
    if (R == -1 && ImgFileFilterIndexes[0] > 1)
        R = ImgFileFilterIndexes[0];
    return R;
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
        if (Library && Info.iFilter == Last + 2 && Suffix.toUpper() != QLatin1String("BMP"))
            Suffix = QStringLiteral("BMP");
        Info.FileNameImg = WithSuffix(Info.FileNameImg, Suffix);
        // Without the library there is no palette entry (-1 is "no entry chosen").
        const int32_t Palette = Library ? Last + 1 : -2;
        const int32_t Code = Info.iFilter;
        const bool Own = (Code >= 1 && Code <= Last) || (Encrypted && (Code == 6 || Code == 7));
        try {
            if (Code == 5) {
                Ok = ImgFileWriteRaw(Buff, Index, Info);
            } else if (Own) {
                Ok = ImgFileSaveTiff(Buff, Index, CodeTypes[Code - 1], Info);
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
