// The database window's details: the fields of the catalogue, of a folder
// or of a stored file with its documents, and the rules of which rows may be
// renamed or edited.
#include "database/DataBase_F.h"

#include "core/Metric_H.h"
#include "core/String_L.h"
#include "database/DataBaseCfg_L.h"
#include "files/ImgFile_L.h"
#include "gallery/ImgInfo_U.h"
#include "imagebuffer/ImgProp_L.h"
#include "platform/FormatSettings.h"
#include "services/LanguageTranslator_L.h"
#include "tools/ImgTool_L.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QFileIconProvider>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>

namespace {

// The details' dates: the short date, then h:nn and AM/PM on a 12-hour clock.
QString DbDetailsDate(TDateTime Value)
{
    // The clock kind is taken from the system's short time format. With dd.mm.yyyy as short date,
    // a 12-hour clock gives the pattern "dd.mm.yyyy h:nn AM/PM"; otherwise the last part is empty
    // and h counts the full 24 hours. The minutes are nn, since mm stands for the month.
    const bool H12 = FormatSettings.ShortTimeFormat.contains(QLatin1String("am/pm"), Qt::CaseInsensitive);
    const QString Format = QStringLiteral("%1 h:nn %2").arg(FormatSettings.ShortDateFormat,
                                                            H12 ? QStringLiteral("AM/PM") : QString());
    return PlatFormatDateTime(Format, Value);
}

QString DbDetailsDate(const QDateTime &Value)
{
    // An invalid time shows as an empty cell instead of a made-up date.
    return Value.isValid() ? DbDetailsDate(PlatDateTimeFromQt(Value)) : QString();
}

QString DbDetailsDate(const QVariant &Value)
{
    // Catalogue values go through DbDateMs, which yields milliseconds since the epoch. A value it
    // does not accept, such as an unset column, gives an empty text.
    double Ms = 0;
    return DbDateMs(Value, Ms) ? DbDetailsDate(QDateTime::fromMSecsSinceEpoch(qint64(Ms))) : QString();
}

// A file field's row label: the translated pattern with the field's name.
QString DbFieldLabel(int32_t Index)
{
    // Index is used without a range check, so callers must have passed it through the Checked test
    // of ShowFileFields first.
    QString L = DbFormTr(QStringLiteral("<$%s$>"));
    return L.replace(QLatin1String("%s"), FileFields[size_t(Index)].Name);
}

// A row for each column of the record that is not one of Fixed.
void DbAddUserFields(QTreeWidget *Details, const TDbRecord &R, const QStringList &Fixed)
{
    // Names and Values run in parallel, one entry per column. Column names are compared without
    // regard to case and are shown untranslated, which lets the editing code use a row's caption
    // directly as the column name. A null value still gets its row, with an empty text.
    for (qsizetype C = 0; C < R.Names.size(); ++C)
        if (!Fixed.contains(R.Names[C], Qt::CaseInsensitive))
            new QTreeWidgetItem(Details, {R.Names[C], R.Values[C].isNull() ? QString() : R.Values[C].toString()});
}

QString DbNumber(double V) { return StrFloatToText(V, 7, DigitsPrecision, true); }

} // namespace


void TDataBaseForm::ShowDatabaseFields()
{
    // Clearing also deletes the old rows, so pointers to them are invalid from here on.
    lvDetails->clear();
    lvDetails->headerItem()->setText(0, DbFormTr(QStringLiteral("<$Database Field$>")));
    const QFileInfo Fi(Db.FFileDB);
    auto Add = [this](const char *Label, const QString &Value) {
        new QTreeWidgetItem(lvDetails, {DbFormTr(QString::fromLatin1(Label)), Value});
    };
    Add("<$File Name$>", Fi.fileName());
    Add("<$Path$>", Fi.absolutePath());
    // Not every file system records a creation time. Where it is missing, the time of the last
    // change stands in for it.
    Add("<$Created$>", DbDetailsDate(Fi.birthTime().isValid() ? Fi.birthTime() : Fi.lastModified()));
    Add("<$Modified$>", DbDetailsDate(Fi.lastModified()));
    Add("<$Protected$>", LngTranslate(Db.FPasswordProtected ? QStringLiteral("<$Yes$>") : QStringLiteral("<$No$>")));
    ListTopFolders();
    // These rows describe the catalogue file itself and belong to no record, so there is nothing
    // to edit or rename.
    actEditField->setEnabled(false);
    actRenameField->setEnabled(false);
}

// The list is emptied and its heading set before the record is looked up, so a folder that is gone
// leaves an empty list, not the previous folder's fields.
void TDataBaseForm::ShowFolderFields(int32_t FolderID)
{
    lvDetails->clear();
    lvDetails->headerItem()->setText(0, DbFormTr(QStringLiteral("<$Folder Field$>")));
    const TDbRecord R = Db.FolderRecord(FolderID);
    if (!R.Found())
        return;
    auto Add = [this](const QString &Label, const QString &V) { new QTreeWidgetItem(lvDetails, {Label, V}); };
    Add(DbFormTr(QStringLiteral("<$Name$>")), R.Value(QStringLiteral("Name")).toString());
    Add(DbFormTr(QStringLiteral("<$Created$>")), DbDetailsDate(R.Value(QStringLiteral("Created"))));
    Add(DbFormTr(QStringLiteral("<$Modified$>")), DbDetailsDate(R.Value(QStringLiteral("Modified"))));
    Add(DbFormTr(QStringLiteral("<$Comment$>")), R.Value(QStringLiteral("Comments")).toString());
    Add(DbFormTr(QStringLiteral("<$Files Count$>")), QString::number(Db.FolderFileCount(FolderID)));
    // Columns kept out of the user's fields. Name, dates and comments were already added above
    // under translated labels, while ID and ParentFolder are not shown at all. A new built-in
    // folder column has to be added here, or it will appear as a user field.
    static const QStringList Fixed = {QStringLiteral("ID"),   QStringLiteral("Created"), QStringLiteral("Modified"),
                                      QStringLiteral("ParentFolder"), QStringLiteral("Name"),
                                      QStringLiteral("Comments")};
    DbAddUserFields(lvDetails, R, Fixed);
}

// Combines three sources: the catalogue row, the image headers held in File and, for the tool
// counts, the stored file itself. Each may be absent, and the rows that depend on it are then left
// out or blank. Most rows also obey the Checked setting of their field; the user's own columns are
// shown regardless.
void TDataBaseForm::ShowFileFields(const TFileData &File)
{
    lvDetails->clear();
    lvAttachedDocs->clear();
    lvDetails->headerItem()->setText(0, DbFormTr(QStringLiteral("<$File Field$>")));
    // An index past the end of FileFields counts as unchecked, which also keeps DbFieldLabel from
    // reading outside the array.
    auto Checked = [](int32_t Index) {
        return Index < int32_t(FileFields.size()) && FileFields[size_t(Index)].Checked;
    };
    auto Add = [this](const QString &Label, const QString &V) { new QTreeWidgetItem(lvDetails, {Label, V}); };
    // The value is worked out by the caller even when the field is unchecked. Fields that cost
    // more to produce therefore test Checked themselves first.
    auto AddField = [&](int32_t Index, const QString &V) {
        if (Checked(Index))
            Add(DbFieldLabel(Index), V);
    };
    // Only the last extension is cut off: scan.01.tif gives scan.01.
    const QString StoredName = QFileInfo(File.Path).completeBaseName();
    // A member of a series gets this additional row for the file that holds it.
    if (File.PartOfSerie && Checked(ffFileName))
        Add(DbFormTr(QStringLiteral("<$File Name$>")), StoredName);
    TFileRow Row;
    const bool HaveRow = Db.FileRow(File.FileID, Row);
    // The name in the catalogue wins. The stored file's name is used when the row was not found or
    // its name is empty.
    if (Checked(ffName))
        Add(DbFormTr(QStringLiteral("<$Name$>")), HaveRow && !Row.Name.isEmpty() ? Row.Name : StoredName);
    if (Checked(ffAdded))
        Add(DbFormTr(QStringLiteral("<$Added$>")), HaveRow ? DbDetailsDate(QVariant(Row.Added)) : QString());
    static const QStringList Fixed = {QStringLiteral("ID"),   QStringLiteral("FolderID"), QStringLiteral("Added"),
                                      QStringLiteral("Path"), QStringLiteral("Name"),     QStringLiteral("Comments")};
    DbAddUserFields(lvDetails, Db.FileRecord(File.FileID), Fixed);
    // Both headers are needed, since the block below dereferences both without asking again.
    const bool Headers = File.DataHdr && File.FileHdr;
    // The image header's own date comes first; without headers the times of the stored copy are
    // used. A missing file keeps its row but with an empty value.
    if (Checked(ffCreated)) {
        QString V;
        if (!File.Missing) {
            if (Headers)
                V = DbDetailsDate(TDateTime(File.DataHdr->DateTime));
            else {
                const QString Stored = Db.StoredCopyOf(File.Path);
                const QFileInfo Fi(Stored);
                V = DbDetailsDate(Fi.birthTime().isValid() ? Fi.birthTime() : Fi.lastModified());
            }
        }
        AddField(ffCreated, V);
    }
    if (Headers) {
        const TDataHdrImg &H = *File.DataHdr;
        AddField(ffMagnification, DbNumber(H.EMSMagnification));
        // A whole-number division that drops the remainder: 2999 shows as 2.
        AddField(ffExposure, QString::number(int64_t(H.DataExposure) / 1000));
        // Dividing by 1000.0 keeps the fraction: 200000 becomes 200 and 80500 becomes 80.5 before
        // it is formatted.
        AddField(ffHighVoltage, DbNumber(H.EMSHightVoltage / 1000.0));
        AddField(ffEnergy, DbNumber(H.EMSEnergy));
        AddField(ffSpcMagn, DbNumber(H.EMSSpcMagn));
        AddField(ffDataType, ImgDataTypeName(H, *File.FileHdr));
        if (Checked(ffSize)) {
            double W = 0, Ht = 0;
            const int32_t Unit = HeaderLengthUnit(H);
            ImageSizeInUnits(H, Unit, W, Ht);
            // The unit is part of the label, after a comma, so the caption varies with the image.
            // IsFixedFieldCaption therefore matches only the beginning of it.
            Add(DbFieldLabel(ffSize) + QStringLiteral(", ") + LngTranslate(MetricLengthUnitText(Unit)),
                DbNumber(W) + QStringLiteral(" x ") + DbNumber(Ht));
        }
        AddField(ffComment, DbFileComment(H));
        AddField(ffAuthor, H.AuthorCreator);
        // Counting tools means opening the stored file, and making a readable twin if it is
        // ciphered, so nothing of this is done unless the field is wanted.
        if (Checked(ffTools)) {
            int32_t Counts[ToolTypeCount] = {};
            int32_t Total = 0;
            std::vector<int32_t> Types;
            if (const QString Plain = Db.ReadableStored(File.Path); !Plain.isEmpty()) {
                TDataHdrImg D;
                TFileHdrImg Fh;
                tOprHdrImg Opr;
                int32_t Count = 0;
                // Tools are read for the entry's own page. If the header cannot be read, Types
                // stays empty and the total shows as 0.
                if (ImgFileReadHeader(Plain, Count, Fh, D, &Opr, File.Page))
                    for (const TToolImgPtr &T : Opr.ToolImgArr)
                        if (T)
                            Types.push_back(T->TypeTool);
                // Released whether or not the read succeeded. The types have been copied by then,
                // so the counting below no longer needs the file.
                Db.ReleaseReadable(Plain);
            }
            // The types come from a file, so each is checked against the array's bounds before it
            // is used as an index.
            for (int32_t T : Types)
                if (T >= 0 && T < ToolTypeCount) {
                    ++Counts[T];
                    // Types 0, 8, 20 and 21 are left out of the total. A file with types 1, 1 and
                    // 8 gives a total of 2.
                    if (T != 0 && T != 8 && T != 20 && T != 21)
                        ++Total;
                }
            AddField(ffTools, QString::number(Total));
            // Starts at 1 and skips the same types as the total, so the indented rows add up to
            // the number above them. Change both conditions together.
            for (int32_t K = 1; K < ToolTypeCount; ++K)
                if (K != 8 && K != 20 && K != 21 && Counts[K] > 0)
                    Add(QStringLiteral("  ") + ImgToolTypeName(K), QString::number(Counts[K]));
        }
    }
    if (HaveRow) {
        for (const TAttachRow &A : Db.Attachments(File.FileID)) {
            auto *It = new QListWidgetItem(QFileInfo(A.Name).completeBaseName(), lvAttachedDocs);
            // The list shows the name without its extension. The full name and the document's
            // number are kept in the item; actAttachRemoveExecute needs the number to detach it.
            It->setData(DbDocNameRole, A.Name);
            It->setData(DbDocIDRole, A.ID);
            // The folder and the name are joined with nothing between them, so the folder has to
            // end in a separator. Without a folder the item simply has no icon.
            const QString Dir = Db.AttachmentDir(Row);
            if (!Dir.isEmpty())
                It->setIcon(QFileIconProvider().icon(QFileInfo(Dir + A.Name)));
        }
    }
    // Comes after the documents were listed anew: no document is current then, so the remove
    // action does not stay enabled for one that has gone.
    UpdateAttachActions();
    actInfo->setEnabled(true);
    // An information window that is already open follows the selection. It is not opened from
    // here.
    if (ImgInfoIsVisible())
        ShowStoredImageInfo(File);
}

// ---------------------------------------------------------------------------
// the rules of the details list

bool IsFixedFieldCaption(const QString &Caption, TDbDetailsSource DataSet)
{
    // These are column names, compared as they stand and without regard to case. The captions
    // further down are compared in their translated form, because built-in rows carry translated
    // labels while user columns carry their own names.
    static const char *const FolderFields[] = {"ID", "Created", "Modified", "Comment", "ParentFolder", "Name",
                                               "Files Count"};
    static const char *const FileFieldNames[] = {"ID", "FolderID", "Added", "Path", "Name", "Comment"};
    if (DataSet == TDbDetailsSource::FolderDetails) {
        for (const char *N : FolderFields)
            if (Caption.compare(QLatin1String(N), Qt::CaseInsensitive) == 0)
                return true;
    } else {
        for (const char *N : FileFieldNames)
            if (Caption.compare(QLatin1String(N), Qt::CaseInsensitive) == 0)
                return true;
    }
    static const char *const Props[] = {"<$File Name$>",    "<$Path$>",         "<$Created$>",     "<$Modified$>",
                                        "<$Protected$>",    "<$Date & time$>",  "<$Magnification$>",
                                        "<$High Voltage$>", "<$Energy loss$>",  "<$Spc. magn.$>",  "<$Data type$>",
                                        "<$Comment$>",      "<$Author$>"};
    // Checked for folders and files alike, so a user column with the same caption as one of these
    // labels counts as fixed in either list.
    for (const char *P : Props)
        if (Caption.compare(DbFormTr(QString::fromLatin1(P)), Qt::CaseInsensitive) == 0)
            return true;
    // The size caption ends in a unit, as in "Size, nm", so only its beginning can be compared.
    return Caption.startsWith(DbFormTr(QStringLiteral("<$Size$>")));
}

bool CanRenameField(const QString &Caption, TDbDetailsSource DataSet)
{
    // Without a form there is no catalogue to ask, and the answer is no. The same goes for a
    // closed or read-only catalogue.
    const TDataBaseForm *F = DataBaseForm.data();
    return F && F->Db.IsOpen() && !F->Db.FReadOnly && !IsFixedFieldCaption(Caption, DataSet);
}

bool CanEditFieldValue(const QString &Caption, TDbDetailsSource DataSet)
{
    const TDataBaseForm *F = DataBaseForm.data();
    if (!F || !F->Db.IsOpen() || F->Db.FReadOnly)
        return false;
    bool Result = !IsFixedFieldCaption(Caption, DataSet);
    // Name and a folder's comment are fixed as captions, yet their values may be changed. A file's
    // comment is not among the exceptions.
    if (!Result)
        Result = Caption == DbFormTr(QStringLiteral("<$Name$>")) ||
                 (Caption == DbFormTr(QStringLiteral("<$Comment$>")) && DataSet == TDbDetailsSource::FolderDetails);
    // A file that is part of a series allows no value to be edited, not even one accepted above.
    if (Result)
        if (const TFileData *File = F->SelectedFile(); File && File->PartOfSerie)
            Result = false;
    return Result;
}
