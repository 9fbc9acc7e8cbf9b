// The rows the database window's field views and orderings read whole: a
// folder's or file's record with its user fields, and the folders' counts and
// column values a level of the tree is sorted by.
#include "database/DataBase_L.h"

#include "database/DataBaseFilter_L.h"

#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtSql/QSqlRecord>

#include <algorithm>

namespace {

// Takes the first row and leaves later ones unread; both callers select by [ID]. No row, or a
// query that failed, gives a record with empty lists. Names and Values grow together, so one index
// fits both, which Value relies on.
TDbRecord DbRecordOfRow(QSqlQuery &Q)
{
    TDbRecord R;
    if (!Q.next())
        return R;
    const QSqlRecord Rec = Q.record();
    for (int C = 0; C < Rec.count(); ++C) {
        R.Names << Rec.fieldName(C);
        R.Values << Q.value(C);
    }
    return R;
}

// Runs Each on the ids in slices small enough for the engine's limit of
// bound values, with the slice's "?,?,..." marks.
void DbForIdSlices(const std::vector<int32_t> &IDs,
                   const std::function<void(const QString &Marks, const QVariantList &Values)> &Each)
{
    // 1200 ids run as slices of 500, 500 and 200. An empty list calls Each not at all, so no
    // statement with an empty IN () is sent.
    constexpr size_t Slice = 500;
    for (size_t From = 0; From < IDs.size(); From += Slice) {
        const size_t N = std::min(Slice, IDs.size() - From);
        QVariantList Values;
        QString Marks;
        for (size_t I = From; I < From + N; ++I) {
            Values << IDs[I];
            // The first id of a slice gets no comma: three ids give "?,?,?", one mark for each
            // entry of Values.
            Marks += I == From ? QStringLiteral("?") : QStringLiteral(",?");
        }
        Each(Marks, Values);
    }
}

} // namespace

QVariant TDbRecord::Value(const QString &Name) const
{
    // The first name that matches wins. A missing name gives an invalid QVariant rather than an
    // error.
    for (qsizetype I = 0; I < Names.size(); ++I)
        if (Names[I].compare(Name, Qt::CaseInsensitive) == 0)
            return Values.value(I);
    return {};
}

bool TDataBase::DriverAvailable() { return QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")); }

TDbRecord TDataBase::FolderRecord(int32_t FolderID) const
{
    QSqlQuery Q = Exec(QStringLiteral("SELECT * FROM FoldersTable WHERE [ID] = ?"), {FolderID});
    return DbRecordOfRow(Q);
}

TDbRecord TDataBase::FileRecord(int32_t FileID) const
{
    QSqlQuery Q = Exec(QStringLiteral("SELECT * FROM FilesTable WHERE [ID] = ?"), {FileID});
    return DbRecordOfRow(Q);
}

int32_t TDataBase::FolderFileCount(int32_t FolderID) const
{
    // Shares the query of the batch form; a folder missing from the map has no files and counts as
    // 0.
    const auto Counts = FolderFileCounts({FolderID});
    const auto Found = Counts.find(FolderID);
    return Found == Counts.end() ? 0 : Found->second;
}

std::unordered_map<int32_t, int32_t> TDataBase::FolderFileCounts(const std::vector<int32_t> &FolderIDs) const
{
    std::unordered_map<int32_t, int32_t> Counts;
    DbForIdSlices(FolderIDs, [&](const QString &Marks, const QVariantList &Values) {
        QSqlQuery Q = Exec(
            QStringLiteral("SELECT [FolderID], COUNT(*) FROM FilesTable WHERE [FolderID] IN (%1) GROUP BY [FolderID]")
                .arg(Marks),
            Values);
        // GROUP BY yields no row for a folder without files, so such ids are absent from the map
        // instead of being stored with 0.
        while (Q.next())
            Counts[Q.value(0).toInt()] = Q.value(1).toInt();
    });
    return Counts;
}

bool TDataBase::FolderColumnValues(const QString &Column, const std::vector<int32_t> &FolderIDs,
                                   std::unordered_map<int32_t, QVariant> &Values) const
{
    // Cleared before the column is checked, so a false result leaves no values of an earlier call
    // behind.
    Values.clear();
    // Only the asked column, named as the table names it.
    const QStringList Columns = FolderColumns();
    const auto Col = std::find_if(Columns.begin(), Columns.end(),
                                  [&](const QString &C) { return C.compare(Column, Qt::CaseInsensitive) == 0; });
    // A column name can't be bound like a value and goes into the statement's text. It is
    // therefore taken from the table's own list and quoted, and an unknown one stops here.
    if (Col == Columns.end())
        return false;
    const QString Name = SqlQuoteName(*Col);
    DbForIdSlices(FolderIDs, [&](const QString &Marks, const QVariantList &IDs) {
        // The two-argument arg() fills both places in one pass, so a "%2" inside a column name
        // stays as it is. Ids without a row in the table get no entry in Values.
        QSqlQuery Q =
            Exec(QStringLiteral("SELECT [ID], %1 FROM FoldersTable WHERE [ID] IN (%2)").arg(Name, Marks), IDs);
        while (Q.next())
            Values[Q.value(0).toInt()] = Q.value(1);
    });
    return true;
}
