/*
 * Turns folders and files into sort keys and orders them by these keys. DbFolderSortKeys makes the
 * keys for sibling folders from one column, and DbFileSortKey makes the key of one file entry from
 * its record or image header. DbCompareKeys decides between two keys, and DbSortOrder returns
 * positions instead of moving the entries, so the keys must stay parallel to the list they were
 * made from. DbSortFiles joins these steps for the file list, using the current sort settings.
 */
#include "database/DataBaseSort_L.h"

#include "core/Format_L.h"
#include "core/Metric_H.h"
#include "database/DataBaseCfg_L.h"
#include "database/DataBase_L.h"
#include "imagebuffer/ImgProp_L.h"
#include "platform/CodePage.h"
#include "platform/FormatSettings.h"

#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QVariant>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>

namespace {

int32_t Sign(double A, double B)
{
    return A < B ? -1 : (A > B ? 1 : 0);
}

TDbSortKey NumberKey(double V)
{
    // NaN gets no key: it is neither less nor greater than a number, so Sign would call it equal
    // to all of them and the order would contradict itself.
    TDbSortKey K;
    if (std::isnan(V))
        return K;
    K.Kind = TDbSortKey::skNumber;
    K.Number = V;
    return K;
}

TDbSortKey TextKey(const QString &T)
{
    TDbSortKey K;
    K.Kind = TDbSortKey::skText;
    // Folding the case once here spares doing it in each comparison.
    K.Text = T.toCaseFolded();
    return K;
}

// "Image 10": the text before a trailing run of digits and its value; a
// caption of digits alone, or a run too long for 32 bits, stays text.
TDbSortKey NameKey(const QString &Caption)
{
    static const QRegularExpression Digits(QStringLiteral("[0-9]+$"));
    const QRegularExpressionMatch M = Digits.match(Caption);
    if (M.hasMatch() && M.capturedStart() > 0) {
        bool Ok = false;
        const int32_t N = M.captured().toInt(&Ok);
        if (Ok) {
            TDbSortKey K = TextKey(Caption.left(M.capturedStart()));
            // The number is compared as a value: "Image 9" and "Image 10" share the text "image "
            // and go 9, 10, where plain text would put 10 first.
            K.HasSub = true;
            K.Sub = N;
            return K;
        }
    }
    return TextKey(Caption);
}

// A stored date as a number in the order of its wall-clock time, to the
// millisecond. The usual "yyyy-MM-ddTHH:mm:ss.zzz" is read by hand: the
// general reader costs a time-zone lookup per value.
double WallClockKey(int Y, int Mo, int D, int H, int Mi, int S, int Ms)
{
    // Each factor exceeds the largest value of its part (month 12 below 13, day 31 below 32), so a
    // later time gives a larger number. It orders but does not measure: from 31 January to 1
    // February the day count rises by 2.
    return ((((double(Y) * 13 + Mo) * 32 + D) * 24 + H) * 60 + Mi) * 60000.0 + S * 1000.0 + Ms;
}

TDbSortKey DateKey(const QVariant &V)
{
    if (V.isNull())
        return {};
    if (V.typeId() != QMetaType::QDateTime) {
        const QString T = V.toString();
        // Reads Len digits at At; false when the text ends earlier or holds something else.
        auto Num = [&T](int At, int Len, int &Out) {
            Out = 0;
            if (At + Len > T.size())
                return false;
            for (int I = At; I < At + Len; ++I) {
                if (!T[I].isDigit())
                    return false;
                Out = Out * 10 + T[I].digitValue();
            }
            return true;
        };
        // Seconds and milliseconds start at 0 because the short forms leave them out; the others
        // are set by Num before they are read.
        int Y, Mo, D, H, Mi, S = 0, Ms = 0;
        // The accepted lengths are date with minutes (16), with seconds (19) and with milliseconds
        // (23). The length is tested first, which keeps the fixed positions inside the text.
        const bool Plain = (T.size() == 16 || T.size() == 19 || T.size() == 23) && Num(0, 4, Y) && T[4] == u'-' &&
                           Num(5, 2, Mo) && T[7] == u'-' && Num(8, 2, D) && (T[10] == u'T' || T[10] == u' ') &&
                           Num(11, 2, H) && T[13] == u':' && Num(14, 2, Mi) &&
                           (T.size() == 16 || (T[16] == u':' && Num(17, 2, S))) &&
                           (T.size() != 23 || (T[19] == u'.' && Num(20, 3, Ms)));
        if (Plain && QDate::isValid(Y, Mo, D) && QTime::isValid(H, Mi, S, Ms))
            return NumberKey(WallClockKey(Y, Mo, D, H, Mi, S, Ms));
    }
    // Other forms go through the general reader and then to local time, so that a value carrying a
    // zone offset is comparable with the plain ones.
    double Ms = 0;
    if (!DbDateMs(V, Ms))
        return {};
    const QDateTime Dt = QDateTime::fromMSecsSinceEpoch(qint64(Ms));
    const QDate Da = Dt.date();
    const QTime Ti = Dt.time();
    return NumberKey(WallClockKey(Da.year(), Da.month(), Da.day(), Ti.hour(), Ti.minute(), Ti.second(), Ti.msec()));
}

} // namespace

bool DbDateMs(const QVariant &Value, double &Ms)
{
    if (Value.isNull())
        return false;
    // A text is read in ISO form; one without a zone is taken as local time.
    QDateTime D = Value.typeId() == QMetaType::QDateTime ? Value.toDateTime()
                                                         : QDateTime::fromString(Value.toString(), Qt::ISODateWithMs);
    if (!D.isValid())
        return false;
    Ms = double(D.toMSecsSinceEpoch());
    return true;
}

int32_t DbCompareKeys(const TDbSortKey &A, const TDbSortKey &B, bool Ascending)
{
    int32_t R = 0;
    // Kinds rank by their enum value: numbers, texts, no key. Reordering TKind would change the
    // sorting.
    if (A.Kind != B.Kind)
        R = A.Kind < B.Kind ? -1 : 1;
    else if (A.Kind == TDbSortKey::skNumber)
        R = Sign(A.Number, B.Number);
    else if (A.Kind == TDbSortKey::skText) {
        // Equal texts skip the costlier locale comparison.
        const int C = A.Text == B.Text ? 0 : QString::localeAwareCompare(A.Text, B.Text);
        R = C < 0 ? -1 : (C > 0 ? 1 : 0);
    }
    // At equal main keys the one without a second key goes first: "Image" before "Image10".
    if (R == 0 && A.Kind != TDbSortKey::skNone && A.HasSub != B.HasSub)
        R = A.HasSub ? 1 : -1;
    if (R == 0 && A.HasSub && B.HasSub)
        R = Sign(A.Sub, B.Sub);
    // The sign is turned before the ids are looked at, so equal keys stay in ascending id order in
    // both directions. Entries without a key therefore come last ascending and first descending.
    if (!Ascending)
        R = -R;
    return R != 0 ? R : (A.ID < B.ID ? -1 : (A.ID > B.ID ? 1 : 0));
}

std::vector<size_t> DbSortOrder(const std::vector<TDbSortKey> &Keys, bool Ascending)
{
    std::vector<size_t> Order(Keys.size());
    std::iota(Order.begin(), Order.end(), size_t(0));
    // Pages of one file can have equal keys and the same id; the stable sort leaves them in the
    // order given.
    std::stable_sort(Order.begin(), Order.end(),
                     [&](size_t A, size_t B) { return DbCompareKeys(Keys[A], Keys[B], Ascending) < 0; });
    return Order;
}

std::vector<TDbSortKey> DbFolderSortKeys(const TDataBase &Db, const QString &Field,
                                         const std::vector<TDbFolderEntry> &Folders)
{
    std::vector<TDbSortKey> Keys(Folders.size());
    // With no field the keys hold nothing but ids, so the folders come out by id.
    for (size_t I = 0; I < Folders.size(); ++I)
        Keys[I].ID = Folders[I].FolderID;
    if (Field.isEmpty())
        return Keys;
    const bool ByName = Field.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0;
    const bool ByCount = Field.compare(QLatin1String("FilesCount"), Qt::CaseInsensitive) == 0;
    if (ByName) {
        for (size_t I = 0; I < Folders.size(); ++I) {
            Keys[I] = TextKey(Folders[I].Text);
            Keys[I].ID = Folders[I].FolderID;
        }
        return Keys;
    }
    // The level's rows in a few statements, not one per folder.
    std::vector<int32_t> IDs;
    for (const TDbFolderEntry &F : Folders)
        IDs.push_back(F.FolderID);
    if (ByCount) {
        const auto Counts = Db.FolderFileCounts(IDs);
        for (size_t I = 0; I < Folders.size(); ++I) {
            const auto Found = Counts.find(Folders[I].FolderID);
            // A folder missing from the counts has no files and sorts as 0.
            Keys[I] = NumberKey(Found == Counts.end() ? 0 : Found->second);
        }
    } else if (std::unordered_map<int32_t, QVariant> Values; Db.FolderColumnValues(Field, IDs, Values)) {
        const bool IsDate = Field.compare(QLatin1String("Created"), Qt::CaseInsensitive) == 0 ||
                            Field.compare(QLatin1String("Modified"), Qt::CaseInsensitive) == 0;
        const bool IsComments = Field.compare(QLatin1String("Comments"), Qt::CaseInsensitive) == 0;
        for (size_t I = 0; I < Folders.size(); ++I) {
            const auto Found = Values.find(Folders[I].FolderID);
            // A folder without a row keeps an empty key and sorts after the others when ascending.
            if (Found == Values.end())
                continue;
            const QVariant &V = Found->second;
            if (IsDate) {
                Keys[I] = DateKey(V);
            } else {
                const QString T = V.isNull() ? QString() : V.toString();
                double D = 0;
                // Comments stay text even when they look like numbers. In a user column "9" and
                // "10" become numbers, and sort before values that are words.
                Keys[I] =
                    !IsComments && TryStrToFloat(T, D, FormatSettings.DecimalSeparator) ? NumberKey(D) : TextKey(T);
            }
        }
    }
    // The key helpers return a whole new key with ID 0, so the ids are put back afterwards.
    for (size_t I = 0; I < Folders.size(); ++I)
        Keys[I].ID = Folders[I].FolderID;
    return Keys;
}

TDbSortKey DbFileSortKey(const TFileData &F, int32_t Index)
{
    TDbSortKey K;
    if (Index == -1 || F.FileID == -1) {
        // Folders in the list and "no sorting" keep the order of entry.
    } else if (Index == ffName) {
        K = NameKey(F.Caption);
    } else if (Index == ffAdded) {
        if (F.HasAdded)
            K = NumberKey(F.dtAdded);
    } else if (F.DataHdr && F.FileHdr) {
        const TDataHdrImg &H = *F.DataHdr;
        switch (Index) {
        case ffCreated: K = NumberKey(H.DateTime); break;
        // Without a positive magnification its name is used, which as text ranks after the numeric
        // ones.
        case ffMagnification: K = H.EMSMagnification > 0 ? NumberKey(H.EMSMagnification) : TextKey(H.MagnName); break;
        case ffExposure: K = NumberKey(H.DataExposure); break;
        case ffHighVoltage: K = NumberKey(H.EMSHightVoltage); break;
        case ffEnergy: K = NumberKey(H.EMSEnergy); break;
        case ffSpcMagn: K = NumberKey(H.EMSSpcMagn); break;
        case ffDataType: K = TextKey(ImgDataTypeName(H, *F.FileHdr)); break;
        case ffSize: {
            double W = 0, Ht = 0;
            // Width decides and height breaks ties: 1024 x 512 goes before 1024 x 1024.
            ImageSizeInUnits(H, DefMetricUnit, W, Ht);
            K = NumberKey(W);
            if (K.Kind == TDbSortKey::skNumber && !std::isnan(Ht)) {
                K.HasSub = true;
                K.Sub = Ht;
            }
            break;
        }
        case ffComment: K = TextKey(DbFileComment(H)); break;
        case ffAuthor: K = TextKey(PlatAnsiToString(H.AuthorCreator)); break;
        default: break;
        }
    }
    K.ID = F.FileID;
    return K;
}

void DbSortFiles(std::vector<const TFileData *> &Files)
{
    std::vector<TDbSortKey> Keys;
    Keys.reserve(Files.size());
    for (const TFileData *F : Files)
        Keys.push_back(DbFileSortKey(*F, FileSortIndex));
    // The direction is left out of play when no field is chosen.
    const std::vector<size_t> Order = DbSortOrder(Keys, FileSortIndex == -1 || FileSortAscending);
    std::vector<const TFileData *> Sorted;
    Sorted.reserve(Files.size());
    // The order holds positions in Files, so the list is built apart and swapped in at the end.
    for (size_t I : Order)
        Sorted.push_back(Files[I]);
    Files.swap(Sorted);
}
