// The database window's file list: the entries of a folder's stored files
// (a page each for a series) with their pictures, opening and dragging them,
// and the documents list's opening.
#include "database/DataBase_F.h"

#include "database/DataBase_U.h"
#include "files/FileFormat_L.h"
#include "files/ImgFile_L.h"
#include "gallery/FileFinder_U.h"
#include "graphs/SpcBuff_U.h"
#include "graphs/SpcFileFormat_L.h"
#include "imagebuffer/ImgBuff_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "print/Spreadsheet_L.h"
#include "services/LanguageTranslator_L.h"
#include "services/PrgrsBar_L.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtGui/QPainter>
#include <QtWidgets/QFileIconProvider>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>

namespace {

constexpr int32_t DbMarkSize = 24;
// A progress display appears for more than this many stored files: a folder of 100 rows is read
// without one, a folder of 101 shows it.
constexpr int32_t DbProgressRows = 100;

// The preview's own result is not looked at. An image left null means that there is no preview,
// and DbEntryThumb relies on that to fall back to the desktop's icon.
QImage DbThumbnail(const QString &File, int32_t Page)
{
    QImage Thumb;
    FileSearchPreview(File, DbThumbSize, Thumb, Page);
    return Thumb;
}

// The desktop's picture of a file that is no image, centred.
QImage DbShellThumb(const QString &File)
{
    // The white square is returned even when the desktop has no icon for the file, so the result
    // is never null. A null picture in FThumbs can therefore stand for a missing file.
    QImage Img(DbThumbSize, DbThumbSize, QImage::Format_RGB32);
    Img.fill(Qt::white);
    const QIcon Icon = QFileIconProvider().icon(QFileInfo(File));
    const QPixmap P = Icon.pixmap(64, 64);
    if (!P.isNull()) {
        QPainter G(&Img);
        G.drawPixmap((DbThumbSize - P.width()) / 2, (DbThumbSize - P.height()) / 2, P);
    }
    return Img;
}

// Picture 0: a stored file that is missing.
QImage DbMissingThumb()
{
    QImage Img(DbThumbSize, DbThumbSize, QImage::Format_RGB32);
    Img.fill(QColor(0xE0, 0xE0, 0xE0));
    QPainter G(&Img);
    G.setPen(QPen(QColor(0xB0, 0x30, 0x30), 6));
    G.drawLine(32, 32, 96, 96);
    G.drawLine(96, 32, 32, 96);
    return Img;
}

QImage DbFolderThumb()
{
    QImage Img(DbThumbSize, DbThumbSize, QImage::Format_RGB32);
    Img.fill(Qt::white);
    const QPixmap P = QFileIconProvider().icon(QFileIconProvider::Folder).pixmap(64, 64);
    QPainter G(&Img);
    if (!P.isNull())
        G.drawPixmap((DbThumbSize - P.width()) / 2, (DbThumbSize - P.height()) / 2, P);
    else
        G.fillRect(32, 40, 64, 48, QColor(0xE8, 0xC0, 0x60));
    return Img;
}

// Marks of the tool bar's list: 12 documents attached, 13 a page of a series.
QImage DbMark(int32_t Index)
{
    // The ground is transparent so that the thumbnail shows around the mark. Any index other than
    // 12 draws the three stacked squares of a series.
    QImage M(DbMarkSize, DbMarkSize, QImage::Format_ARGB32);
    M.fill(Qt::transparent);
    QPainter G(&M);
    G.setPen(QPen(Qt::black, 1));
    if (Index == 12) {
        G.setBrush(QColor(0xFF, 0xE0, 0x40));
        G.drawRect(4, 2, 15, 19);
        G.drawLine(7, 8, 16, 8);
        G.drawLine(7, 12, 16, 12);
        G.drawLine(7, 16, 13, 16);
    } else {
        G.setBrush(QColor(0x40, 0x90, 0xFF));
        G.drawRect(8, 2, 13, 13);
        G.drawRect(5, 5, 13, 13);
        G.drawRect(2, 8, 13, 13);
    }
    return M;
}

QImage DbWaitingThumb()
{
    QImage Img(DbThumbSize, DbThumbSize, QImage::Format_RGB32);
    Img.fill(QColor(0xF4, 0xF4, 0xF4));
    return Img;
}

// The picture of a stored file's page: its preview, else the desktop's icon.
QImage DbEntryThumb(const QString &File, int32_t Page)
{
    QImage Thumb = DbThumbnail(File, Page);
    return Thumb.isNull() ? DbShellThumb(File) : Thumb;
}

// The picture with the marks of documents (top right) and of a series page (top left).
QIcon DbEntryIcon(const TFileData &F, const QImage &Thumb)
{
    // Both marks are drawn once, at the first call, and shared by later icons.
    static const QImage MarkDocs = DbMark(12), MarkSerie = DbMark(13);
    // Painting on Pic leaves the caller's picture as it was, since QImage copies its pixels on the
    // first write. The thumbnails in FThumbs thus stay free of marks.
    QImage Pic = Thumb.convertToFormat(QImage::Format_RGB32);
    if (F.HasDocuments || F.PartOfSerie) {
        QPainter G(&Pic);
        if (F.HasDocuments)
            G.drawImage(Pic.width() - DbMarkSize, 0, MarkDocs);
        if (F.PartOfSerie)
            G.drawImage(0, 0, MarkSerie);
    }
    return QIcon(QPixmap::fromImage(Pic));
}

// The extensions of a filter text ("text|*.A;*.B|..."): its masks less "*.*".
QStringList DbFilterExts(const QString &Filter)
{
    QStringList Exts;
    const QStringList Parts = Filter.split(QLatin1Char('|'));
    // Texts and masks alternate, so the masks are at the odd places.
    // "Pictures|*.TIF;*.mrc|All|*.*" splits into four parts; parts 1 and 3 are read, "*.*" is
    // dropped, and the result is ".TIF" and ".MRC".
    for (int I = 1; I < Parts.size(); I += 2)
        for (const QString &Mask : Parts[I].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString M = Mask.trimmed();
            // Just the asterisk is cut off and the dot stays, which is why DbMatchesFilter puts a
            // dot before the suffix it looks for. Masks with "?" are left out because the
            // comparison is by whole extension.
            if (M.startsWith(QLatin1String("*.")) && M != QLatin1String("*.*") && !M.contains(QLatin1Char('?')))
                Exts << M.mid(1).toUpper();
        }
    return Exts;
}

// Case does not matter, as both sides are made upper case. What counts is the part after the last
// dot; a name without one matches no filter.
bool DbMatchesFilter(const QString &FileName, const QString &Filter)
{
    const QString Suffix = QFileInfo(FileName).suffix();
    return !Suffix.isEmpty() && DbFilterExts(Filter).contains(QLatin1Char('.') + Suffix.toUpper());
}
} // namespace


// Reads a folder once and keeps the list in FFolderFiles until FillTree clears it. The result is a
// reference into that cache, so neither it nor pointers to its entries may be kept across a refill
// of the tree.
const std::vector<TFileData> &TDataBaseForm::FolderFiles(int32_t FolderID)
{
    auto Found = FFolderFiles.find(FolderID);
    if (Found != FFolderFiles.end())
        return Found->second;
    // The list is entered in the cache before it is filled, so a folder without files is
    // remembered as well and is not read again.
    std::vector<TFileData> &List = FFolderFiles[FolderID];
    const std::vector<TFileRow> Rows = Db.FolderFiles(FolderID);
    const int32_t RowCount = int32_t(Rows.size());
    const bool Progress = RowCount > DbProgressRows;
    // Ends the progress display from a destructor, so that it also goes away when reading a file
    // throws. It uses the same hook or window that started the display.
    struct TProgressEnd {
        bool On;
        ~TProgressEnd()
        {
            if (!On)
                return;
            if (DbCmdHooks.Progress)
                DbCmdHooks.Progress(0, 0);
            else
                PrgrsHide();
        }
    } ProgressEnd{Progress};
    if (Progress) {
        if (DbCmdHooks.Progress)
            DbCmdHooks.Progress(0, RowCount);
        else {
            PrgrsShow(-1, -1, DbFormTr(QStringLiteral("<$Loading files info$>")), false, {}, false);
            PrgrsUpdate(0, RowCount, true);
        }
    }
    int32_t Done = 0;
    for (const TFileRow &Row : Rows) {
        // An empty path means that the stored file can't be read. Such a row still gets one entry,
        // marked as missing, so that it stays visible in the list. The path is given back by
        // ReleaseReadable after the last page.
        const QString Plain = Db.ReadableStored(Row.Path);
        TFileData Base;
        Base.FileID = Row.ID;
        Base.FolderID = Row.FolderID;
        Base.Path = Row.Path;
        // Without a name in the catalogue the file's own name serves, less its last extension:
        // "scan.01.tif" becomes "scan.01".
        Base.Caption = Row.Name.isEmpty() ? QFileInfo(Row.Path).completeBaseName() : Row.Name;
        // FileName keeps the name of the whole file, while Caption may be replaced below by that
        // of a page.
        Base.FileName = Base.Caption;
        Base.HasAdded = DbDateMs(Row.Added, Base.dtAdded);
        Base.Missing = Plain.isEmpty();
        Base.HasDocuments = !Base.Missing && !Db.Attachments(Row.ID).empty();
        // The file layer's count is checked against what the file holds.
        const int32_t Images = Plain.isEmpty() ? 0 : ImgFileGetImageCount(Plain);
        // At least one entry is made even if the count is zero or negative, as for a file that is
        // no image. For an SPT file not counted as an image, the spectra are counted instead.
        int32_t Pages = std::max(1, Images);
        if (Images <= 0 && !Plain.isEmpty() && QFileInfo(Plain).suffix().compare(QLatin1String("SPT"), Qt::CaseInsensitive) == 0)
            Pages = std::max(1, SpcFileCountSpectra(Plain));
        int32_t W = 1;
        for (int32_t C = Pages; C > 10; C /= 10)
            ++W;
        for (int32_t J = 0; J < Pages; ++J) {
            TFileData F = Base;
            F.Page = J;
            // The tag is the entry's place in List, taken just before it is appended. ItemData
            // finds the entry by it, so the cached list must not be reordered or have entries
            // removed from its middle.
            F.Tag = int32_t(List.size());
            F.PartOfSerie = Pages > 1;
            if (!Plain.isEmpty() && Images > 0) {
                // Fresh headers are made for every page, and copies of the entry share them. If
                // reading fails, both pointers stay unset, so users of DataHdr and FileHdr must
                // test them first.
                auto D = std::make_shared<TDataHdrImg>();
                auto H = std::make_shared<TFileHdrImg>();
                int32_t Count = 0;
                // The tools are read when a file's Tools row is asked for.
                if (ImgFileReadHeader(Plain, Count, *H, *D, nullptr, J)) {
                    F.DataHdr = D;
                    F.FileHdr = H;
                }
            }
            // A deciphered copy is there now only: its pictures are made at
            // once; a plain catalogue's when the list shows them.
            if (!Plain.isEmpty() && Db.FPasswordProtected)
                FThumbs[{Row.ID, J}] = DbEntryThumb(Plain, J);
            // A page is named after the file it was last saved as, if its header tells; otherwise
            // it gets the file's caption and its number, counted from 1.
            if (Pages > 1)
                F.Caption = F.DataHdr && !F.DataHdr->LastFileName.isEmpty()
                                ? QFileInfo(F.DataHdr->LastFileName).completeBaseName()
                                : Base.Caption + QStringLiteral(" %1").arg(J + 1, W, 10, QLatin1Char('0'));
            List.push_back(std::move(F));
        }
        Db.ReleaseReadable(Plain);
        // Progress counts stored files, not pages: a series of 50 images moves it by one.
        ++Done;
        if (Progress) {
            if (DbCmdHooks.Progress)
                DbCmdHooks.Progress(Done, RowCount);
            else
                PrgrsUpdate(Done, RowCount, true);
        }
    }
    return List;
}

// Finds the entry behind a list row through its tag, in the cached list of the folder selected
// now. Gives null for folder rows, for a folder not yet read and for a tag out of range. The
// pointer holds until the cache is cleared.
const TFileData *TDataBaseForm::ItemData(const QListWidgetItem *Item) const
{
    if (!Item || FFilesShowFoldersNow)
        return nullptr;
    const auto Found = FFolderFiles.find(SelectedFolderID());
    const int32_t I = Item->data(DbEntryRole).toInt();
    if (Found == FFolderFiles.end() || I < 0 || size_t(I) >= Found->second.size())
        return nullptr;
    return &Found->second[size_t(I)];
}

const TFileData *TDataBaseForm::SelectedFile() const
{
    // The current row can be one that is not selected, for instance after the selection was
    // cleared, so both are asked for.
    QListWidgetItem *Cur = lvFolderItems->currentItem();
    return Cur && Cur->isSelected() ? ItemData(Cur) : nullptr;
}

void TDataBaseForm::UpdateFolderView(QTreeWidgetItem *Node)
{
    // The timer stops and its rows are dropped before the list is cleared: FThumbRows holds row
    // numbers, which would point at other entries once the list is filled anew.
    tmrThumbs->stop();
    FThumbRows.clear();
    FThumbNext = 0;
    actAttachAdd->setEnabled(false);
    actAttachRemove->setEnabled(false);
    actInfo->setEnabled(false);
    lvFolderItems->clear();
    lvDetails->clear();
    lvAttachedDocs->clear();
    if (!Node || !Db.IsOpen())
        return;
    Node->setExpanded(true);
    const int32_t FolderID = Node->data(0, DbFolderRole).toInt();
    // The catalogue's own node has folder ID 0. It has no file entries, and the flag set here
    // makes ItemData and DragData return null while it is shown.
    if (FolderID <= 0) {
        FFilesShowFoldersNow = true;
        ShowDatabaseFields();
        return;
    }
    FFilesShowFoldersNow = false;
    ShowFolderFields(FolderID);
    // This comes before the look into FThumbs below, because for a protected catalogue FolderFiles
    // is what puts the pictures there.
    const std::vector<TFileData> &Files = FolderFiles(FolderID);
    // Pointers are sorted rather than the entries, so the cached list keeps the order its tags
    // depend on.
    std::vector<const TFileData *> Order;
    for (const TFileData &F : Files)
        Order.push_back(&F);
    DbSortFiles(Order);
    static const QImage Missing = DbMissingThumb();
    static const QIcon Waiting = QIcon(QPixmap::fromImage(DbWaitingThumb()));
    const QSignalBlocker Block(lvFolderItems);
    for (const TFileData *F : Order) {
        auto *It = new QListWidgetItem(F->Caption, lvFolderItems);
        It->setData(DbEntryRole, F->Tag);
        It->setData(DbFolderRole, F->FolderID);
        It->setFlags(It->flags() | Qt::ItemIsEditable);
        // Three cases: a missing file, or a null picture kept from an earlier try, gets the cross;
        // a finished picture is used at once; otherwise the row shows the waiting picture and is
        // queued for MakeThumbs.
        const auto Thumb = FThumbs.find({F->FileID, F->Page});
        if (F->Missing || (Thumb != FThumbs.end() && Thumb->second.isNull()))
            It->setIcon(QIcon(QPixmap::fromImage(Missing)));
        else if (Thumb != FThumbs.end())
            It->setIcon(DbEntryIcon(*F, Thumb->second));
        else {
            It->setIcon(Waiting);
            FThumbRows.push_back(lvFolderItems->count() - 1);
        }
    }
    if (!FThumbRows.empty())
        tmrThumbs->start();
}

void TDataBaseForm::ListTopFolders()
{
    const QSignalBlocker Block(lvFolderItems);
    lvFolderItems->clear();
    static const QImage Folder = DbFolderThumb();
    QTreeWidgetItem *Top = tvFolders->topLevelItemCount() > 0 ? tvFolders->topLevelItem(0) : nullptr;
    for (int I = 0; Top && I < Top->childCount(); ++I) {
        auto *It = new QListWidgetItem(QIcon(QPixmap::fromImage(Folder)), Top->child(I)->text(0), lvFolderItems);
        It->setData(DbFolderRole, Top->child(I)->data(0, DbFolderRole));
        // The tag -1 is no place in a file list, so these rows can't be taken for files.
        It->setData(DbEntryRole, -1);
    }
}

void TDataBaseForm::MakeThumbs()
{
    // A few at a time, from the top: the window answers in between.
    constexpr size_t Batch = 8;
    size_t Done = 0;
    // FThumbNext moves on even for a row without an entry, so the loop always comes to an end.
    // Such rows don't count towards the batch of 8: with 20 rows to draw, three calls make 8, 8
    // and 4.
    while (FThumbNext < FThumbRows.size() && Done < Batch) {
        QListWidgetItem *It = lvFolderItems->item(FThumbRows[FThumbNext++]);
        const TFileData *F = ItemData(It);
        if (!F)
            continue;
        const QString Stored = Db.StoredCopyOf(F->Path);
        const QImage Thumb = Stored.isEmpty() ? QImage() : DbEntryThumb(Stored, F->Page);
        // A null picture is stored too, so a file found missing is not tried again when the folder
        // is shown next.
        FThumbs[{F->FileID, F->Page}] = Thumb;
        It->setIcon(Thumb.isNull() ? QIcon(QPixmap::fromImage(DbMissingThumb())) : DbEntryIcon(*F, Thumb));
        ++Done;
    }
    // Stopping here matters, as the timer would otherwise go on firing with nothing to do.
    if (FThumbNext >= FThumbRows.size()) {
        tmrThumbs->stop();
        FThumbRows.clear();
        FThumbNext = 0;
    }
}

// A file row is opened through a readable copy; a folder row selects its node in the tree instead.
void TDataBaseForm::lvFolderItemsDblClick()
{
    if (tvFolders->topLevelItemCount() == 0)
        return;
    QListWidgetItem *Cur = lvFolderItems->currentItem();
    if (!FFilesShowFoldersNow && SelectedFolderID() > 0) {
        const TFileData *F = ItemData(Cur);
        if (!F)
            return;
        const QString Plain = Db.ReadableStored(F->Path);
        if (Plain.isEmpty())
            return;
        OpenStored(Plain);
        return;
    }
    if (!Cur || Cur->data(DbFolderRole).toInt() == -1)
        return;
    const int32_t Wanted = Cur->data(DbFolderRole).toInt();
    // Folders are matched by ID, not by text, since folders in different places may share a name.
    // IDs of 0 or less select nothing.
    for (QTreeWidgetItemIterator It(tvFolders); *It; ++It)
        if ((*It)->data(0, DbFolderRole).toInt() == Wanted && Wanted > 0) {
            tvFolders->setCurrentItem(*It);
            return;
        }
}

// Opens a readable copy: an image into the active image, a spectrum into the
// graph buffer, anything else on the desktop. A deciphered copy stays in the
// private folder until the catalogue closes, and the image gets no file name,
// so that Save cannot write the plain pixels there.
void TDataBaseForm::OpenStored(const QString &Path)
{
    const bool Private = Db.FPasswordProtected;
    if (DbIsSupportedImageFile(Path)) {
        PImgBuffer B = ActImgBuff;
        if (!B)
            return;
        // A negative active index is raised to 0, so the image goes to the first place.
        const int32_t Index = std::max(0, ImgBuffGetActive(B));
        // The opener makes the file's folder the current one: not the private
        // folder, which goes with the catalogue.
        const QString Current = QDir::currentPath();
        const bool Opened = ImgFileOpen(B, Index, Path, true, 0, !Private);
        if (!Private || !Opened)
            return;
        QDir::setCurrent(Current);
        // Every page read from the private copy forgets where it came from,
        // its file name too: the copy is deleted with the catalogue, and a
        // later save would write its path into the image's header.
        const QString Dir = QDir(QFileInfo(Path).absolutePath()).canonicalPath();
        // The whole buffer is searched, not just the opened place, as a file with several pages
        // may fill several. Images from other folders keep their names.
        for (int32_t K = 0; K < ImgBuffGetCount(B); ++K) {
            tOprHdrImg &Opr = B->ImgArr[size_t(K)].OprHdrImg;
            if (!Opr.FilePath.isEmpty() && QDir(Opr.FilePath).canonicalPath() == Dir) {
                // The name is read before it is cleared and put back as mere text, so the image
                // keeps its title without the path.
                const QString Name = ImgGetName(B, K);
                ImgClearName(B, K);
                ImgSetNameText(B, K, Name);
                Opr.DiskFileName.clear();
            }
        }
    } else if (DbIsSupportedSpectrumFile(Path)) {
        SpcBuffOpenFile(SpcBuffGetHandle(), SpcBuffGetActivePkg(), -1, Path);
    } else {
        const auto Open = DbWindowHooks.OpenUrl ? DbWindowHooks.OpenUrl
                                                : [](const QUrl &U) { return QDesktopServices::openUrl(U); };
        if (!Open(QUrl::fromLocalFile(Path)))
            DbCmdError({DbFormTr(QStringLiteral("<$Can not open file$>")), Path});
    }
}

// Offers the selected files as file URLs, or null if there is nothing to drag. A protected
// catalogue gives none. The caller owns the returned object.
QMimeData *TDataBaseForm::DragData() const
{
    if (!Db.IsOpen() || Db.FPasswordProtected || FFilesShowFoldersNow)
        return nullptr;
    std::vector<int32_t> IDs;
    QList<QUrl> Urls;
    for (int I = 0; I < lvFolderItems->count(); ++I) {
        const QListWidgetItem *It = lvFolderItems->item(I);
        const TFileData *F = It->isSelected() ? ItemData(It) : nullptr;
        // Pages of a series share one file ID, so three selected pages of one file give a single
        // URL.
        if (!F || std::find(IDs.begin(), IDs.end(), F->FileID) != IDs.end())
            continue;
        IDs.push_back(F->FileID);
        const QString Path = Db.StoredCopyOf(F->Path);
        if (!Path.isEmpty())
            Urls << QUrl::fromLocalFile(Path);
    }
    if (Urls.isEmpty())
        return nullptr;
    auto *Data = new QMimeData;
    Data->setUrls(Urls);
    return Data;
}

void TDataBaseForm::lvAttachedDocsDblClick()
{
    const QListWidgetItem *Doc = lvAttachedDocs->currentItem();
    const TFileData *F = SelectedFile();
    if (!Doc || !F)
        return;
    TFileRow Row;
    // The row is read afresh by ID, as the attachment folder is worked out from a TFileRow and not
    // from the list's entry.
    if (!Db.FileRow(F->FileID, Row))
        return;
    // Only the file's own attachment folder: a document beside the stored
    // file may be another file's.
    const QString Dir = Db.AttachmentDir(Row);
    const QString Name = Doc->data(DbDocNameRole).toString();
    // The name is appended to the folder as it stands, so it has to pass DbPlainName first.
    if (Dir.isEmpty() || !DbPlainName(Name))
        return;
    const QString Path = Dir + Name;
    if (DbIsSupportedImageFile(Path)) {
        if (PImgBuffer B = ActImgBuff)
            ImgFileOpen(B, std::max(0, ImgBuffGetActive(B)), Path);
        return;
    }
    const auto Open = DbWindowHooks.OpenUrl ? DbWindowHooks.OpenUrl
                                            : [](const QUrl &U) { return QDesktopServices::openUrl(U); };
    if (!Open(QUrl::fromLocalFile(Path)))
        DbCmdError({DbFormTr(QStringLiteral("<$Can not open file$>")), Path});
}

QString DbSupportedImages() { return FileFormats().OpenFilter(); }

// Each part ends in "|" so that the pieces can be joined in any number and masks still fall on odd
// places. With TXT among them, text files open as spectra and not on the desktop.
QString DbSupportedSpectras()
{
    QString F;
    if (ExcelIsInstalled()) {
        const QString Ext = ExcelGetFileExt();
        F = DbFormTr(QStringLiteral("<$Excel files$> (*.%1)|*.%1|")).arg(Ext);
    }
    return F + LngTranslate(QStringLiteral("<$Spectrum files$> (*.SPT)|*.SPT|")) +
           LngTranslate(QStringLiteral("<$ASCII files$> (*.TXT)|*.TXT|")) +
           LngTranslate(QStringLiteral("<$Electron Energy Loss Spectrum files$> (*.ELS)|*.ELS|"));
}

bool DbIsSupportedImageFile(const QString &FileName) { return DbMatchesFilter(FileName, DbSupportedImages()); }

bool DbIsSupportedSpectrumFile(const QString &FileName)
{
    // Built at the first call and kept, so whether Excel is installed is asked once per run. The
    // image filter is built anew each time.
    static const QString Filter = DbSupportedSpectras();
    return DbMatchesFilter(FileName, Filter);
}
