// Orderings of the database window: true orderings (no rounding, numbers
// before texts, equal keys by id), names by their trailing numbers, every
// file field and folder key.
#include "database/DataBaseCfg_L.h"
#include "database/DataBaseSort_L.h"

#include "DbFixture.h"

#include <QtCore/QRandomGenerator>

using namespace testutil;

namespace {

TDbSortKey Num(double V, int32_t ID)
{
    // Number and ID are set directly, so a test can build keys that no file or folder would give.
    TDbSortKey K;
    K.Kind = TDbSortKey::skNumber, K.Number = V, K.ID = ID;
    return K;
}

TDbSortKey Txt(const QString &T, int32_t ID)
{
    // The text is case-folded when the key is made, so "abc" and "ABC" are equal keys and only
    // their ids order them.
    TDbSortKey K;
    K.Kind = TDbSortKey::skText, K.Text = T.toCaseFolded(), K.ID = ID;
    return K;
}

std::vector<int32_t> Ids(const std::vector<TDbSortKey> &Keys, bool Ascending)
{
    // DbSortOrder returns positions in Keys, not ids, so each position is looked up here; an id of
    // 0 in a result is the default key, which has no value.
    std::vector<int32_t> R;
    for (size_t I : DbSortOrder(Keys, Ascending))
        R.push_back(Keys[I].ID);
    return R;
}

TEST(DbSortTest, KeysFormATrueOrdering)
{
    // Values the old rounding made equal to both neighbours, numbers and
    // texts mixed, entries without a key, equal keys.
    const std::vector<TDbSortKey> Keys = {Num(1.8, 1), Txt("abc", 2), Num(1.2, 3), TDbSortKey{}, Num(1.4, 4),
                                          Txt("ABC", 5), Num(1e300, 6), Num(-1e300, 7), Txt("9", 8)};
    // Numbers come first by value: -1e300 (7), 1.2 (3), 1.4 (4), 1.8 (1), 1e300 (6). The texts
    // follow, "9" (8) before "abc" (2) and "ABC" (5), and the key without a value is last (0).
    // Descending reverses the kinds as well, yet 2 still stands before 5.
    EXPECT_EQ(Ids(Keys, true), (std::vector<int32_t>{7, 3, 4, 1, 6, 8, 2, 5, 0}));
    // Descending turns the keys round; equal keys stay by id.
    EXPECT_EQ(Ids(Keys, false), (std::vector<int32_t>{0, 2, 5, 8, 6, 1, 4, 3, 7}));

    // Antisymmetric and transitive over random mixtures of every kind.
    QRandomGenerator R(7);
    // The generator above has a fixed seed, so a failing mixture comes back on the next run. Each
    // round adds two keys, 80 in all.
    std::vector<TDbSortKey> Many;
    for (int32_t I = 0; I < 40; ++I) {
        TFileData F;
        // Ids repeat every seven files, so pairs with both an equal key and an equal id occur too.
        F.FileID = I % 7;
        const int32_t Kind = int32_t(R.bounded(4));
        // Kind 0 gives a bare number such as "17", kind 1 "x17", kind 2 "x117" and kind 3 "x1a",
        // which covers names with and without a trailing number and names of digits alone.
        F.Caption = Kind == 0 ? QString::number(R.bounded(30))
                              : QStringLiteral("x%1%2").arg(Kind == 1 ? "" : "1").arg(Kind == 3 ? QString("a") : QString::number(R.bounded(30)));
        Many.push_back(DbFileSortKey(F, ffName));
        // Keys built by hand join those from captions: numbers in steps of 0.5, short digit texts
        // and keys without a value, in turn.
        Many.push_back(I % 3 == 0 ? Num(R.bounded(5) / 2.0, I) : (I % 3 == 1 ? Txt(QString::number(I % 4), I) : TDbSortKey{}));
    }
    for (bool Asc : {true, false})
        for (const TDbSortKey &A : Many)
            for (const TDbSortKey &B : Many) {
                const int32_t AB = DbCompareKeys(A, B, Asc);
                // Swapping the arguments must turn the sign and nothing else; a standard sort
                // given an order that breaks this may do anything, not just sort badly.
                ASSERT_EQ(AB, -DbCompareKeys(B, A, Asc));
                // A pair with A after B needs no third key, because the loops also visit it the
                // other way round.
                if (AB > 0)
                    continue;
                for (const TDbSortKey &C : Many) {
                    if (DbCompareKeys(B, C, Asc) <= 0) {
                        ASSERT_LE(DbCompareKeys(A, C, Asc), 0);
                    }
                }
            }
}

TEST(DbSortTest, NamesCompareByTheirTrailingNumbers)
{
    const QStringList Captions = {"x1a", "Image 10", "Scan 5", "9", "image 2", "Scan", "x10", "10", "x2",
                                  "Big99999999999"};
    std::vector<TDbSortKey> Keys;
    for (int32_t I = 0; I < Captions.size(); ++I) {
        TFileData F;
        // The id is the place in Captions, so it decides nothing unless two names are equal.
        F.FileID = I;
        F.Caption = Captions[I];
        Keys.push_back(DbFileSortKey(F, ffName));
    }
    // "x2" and "x10" share the text "x" and go by 2 < 10, while "x1a" does not end in a digit and
    // is compared whole. "image 2" and "Image 10" share their text once case is ignored. "10"
    // stands before "9" because names of digits alone are texts.
    QStringList Sorted;
    for (size_t I : DbSortOrder(Keys, true))
        Sorted << Captions[int(I)];
    // Digits alone and a run too long for 32 bits compare as text.
    EXPECT_EQ(Sorted, (QStringList{"10", "9", "Big99999999999", "image 2", "Image 10", "Scan", "Scan 5", "x2", "x10",
                                   "x1a"}));
}

// Two stored images whose every header value puts the later one first.
TEST(DbSortTest, EveryFileFieldOrdersBothWays)
{
    DataBaseCfgInit();
    // Every header value follows from V, so one pair of numbers fixes the expected order for all
    // numeric fields; Ysize stays 1 to let the size go by Xsize alone.
    auto Make = [](int32_t ID, double V, const char *Text) {
        TFileData F;
        F.FileID = ID;
        F.Caption = QString::fromLatin1(Text);
        F.HasAdded = true;
        F.dtAdded = V;
        F.DataHdr = std::make_shared<TDataHdrImg>();
        F.FileHdr = std::make_shared<TFileHdrImg>();
        TDataHdrImg &H = *F.DataHdr;
        H.DateTime = V, H.EMSMagnification = V, H.DataExposure = int32_t(V), H.EMSHightVoltage = int32_t(V);
        H.EMSEnergy = float(V), H.EMSSpcMagn = float(V), H.Xsize = int32_t(V), H.Ysize = 1;
        H.LongComment = QString::fromLatin1(Text);
        H.AuthorCreator = Text;
        return F;
    };
    const TFileData A = Make(1, 20, "b"), B = Make(2, 10, "a");
    TFileData NoHeader = Make(3, 0, "c");
    // File 3 now has no value for the header fields and goes last ascending and first descending.
    // It keeps its caption "c" and an added date of 0, which is why it leads when sorted by
    // ffAdded ascending.
    NoHeader.DataHdr.reset();
    // Files 1 and 2 carry 20 and 10, so ascending is mostly 2, 1, 3. Index -1, ffFileName and
    // ffTools give no key and leave the order to the ids in both directions. For ffDataType files
    // 1 and 2 are equal, so they stay 1, 2 both ways while file 3 moves.
    const struct {
        int32_t Index;
        std::vector<int32_t> Asc, Desc;
    } Cases[] = {
        {-1, {1, 2, 3}, {1, 2, 3}},        {ffFileName, {1, 2, 3}, {1, 2, 3}}, {ffName, {2, 1, 3}, {3, 1, 2}},
        {ffAdded, {3, 2, 1}, {1, 2, 3}},   {ffCreated, {2, 1, 3}, {3, 1, 2}},  {ffMagnification, {2, 1, 3}, {3, 1, 2}},
        {ffExposure, {2, 1, 3}, {3, 1, 2}}, {ffHighVoltage, {2, 1, 3}, {3, 1, 2}}, {ffEnergy, {2, 1, 3}, {3, 1, 2}},
        {ffSpcMagn, {2, 1, 3}, {3, 1, 2}}, {ffDataType, {1, 2, 3}, {3, 1, 2}},  {ffSize, {2, 1, 3}, {3, 1, 2}},
        {ffComment, {2, 1, 3}, {3, 1, 2}}, {ffAuthor, {2, 1, 3}, {3, 1, 2}},   {ffTools, {1, 2, 3}, {1, 2, 3}},
    };
    for (const auto &C : Cases)
        for (bool Asc : {true, false}) {
            FileSortIndex = C.Index;
            FileSortAscending = Asc;
            // The list starts in reverse order of id, so even an expected 1, 2, 3 needs the sort
            // to have worked.
            std::vector<const TFileData *> L = {&NoHeader, &B, &A};
            DbSortFiles(L);
            std::vector<int32_t> Got;
            for (const TFileData *F : L)
                Got.push_back(F->FileID);
            EXPECT_EQ(Got, Asc ? C.Asc : C.Desc) << "index " << C.Index << (Asc ? " asc" : " desc");
        }
    // The loop changed the global sort settings, which the next test would otherwise inherit.
    DataBaseCfgInit();
}

// Magnifications: positive values as numbers before the names of the others.
TEST(DbSortTest, MagnificationWithoutValueSortsByName)
{
    TFileData A, B, C;
    for (TFileData *F : {&A, &B, &C}) {
        F->DataHdr = std::make_shared<TDataHdrImg>();
        F->FileHdr = std::make_shared<TFileHdrImg>();
    }
    A.FileID = 1, A.DataHdr->MagnName = "Low";
    B.FileID = 2, B.DataHdr->EMSMagnification = 5000;
    C.FileID = 3, C.DataHdr->MagnName = "high";
    // File 2 has a number, 5000, and comes first. The other two fall back to their names, where
    // "high" precedes "Low" only because case is ignored.
    EXPECT_EQ(Ids({DbFileSortKey(A, ffMagnification), DbFileSortKey(B, ffMagnification), DbFileSortKey(C, ffMagnification)}, true),
              (std::vector<int32_t>{2, 3, 1}));
}

class DbFolderSortTest : public TDbTest {};

TEST_F(DbFolderSortTest, FolderKeysAreReadOnceAndCompareAsOrderings)
{
    Create();
    // The column's name holds a space, so it works only where the query quotes it.
    Db.Exec("ALTER TABLE FoldersTable ADD [Grid no] NVARCHAR(50)");
    const struct {
        const char *Name, *Modified, *Grid, *Comments;
        int32_t Files;
    } Rows[] = {
        {"beta", "2024-03-15T10:00:00.002", "10", "zeta", 1},
        {"Alpha", "2024-03-15T10:00:00.001", "9", "Eta", 3},
        {"gamma", "2024-01-01T00:00:00.000", "abc", nullptr, 0},
        {"delta", nullptr, "1.4", "alpha", 2},
        {"eps", "2025-01-01T00:00:00.000", "1.2", "", 0},
    };
    std::vector<TDbFolderEntry> Folders;
    for (const auto &R : Rows) {
        const int32_t ID = Db.AddSubFolderToFolder(0, QString::fromLatin1(R.Name));
        ASSERT_GT(ID, 0);
        // The dates are set by hand so that two of them differ by one millisecond. A null pointer
        // in the table becomes an SQL NULL, not an empty text.
        Db.Exec("UPDATE FoldersTable SET [Modified] = ?, [Grid no] = ?, [Comments] = ? WHERE [ID] = ?",
                {R.Modified ? QVariant(QString::fromLatin1(R.Modified)) : QVariant(), QString::fromLatin1(R.Grid),
                 R.Comments ? QVariant(QString::fromLatin1(R.Comments)) : QVariant(), ID});
        // The rows go straight into the table, since only their number per folder counts and no
        // stored file is needed.
        for (int32_t F = 0; F < R.Files; ++F)
            Db.Exec("INSERT INTO FilesTable (FolderID, Path, Name) VALUES (?, ?, ?)", {ID, QString("x%1").arg(F), "x"});
        Folders.push_back({ID, QString::fromLatin1(R.Name)});
    }
    // The keys are read from the catalogue anew for each field and then ordered without it;
    // Folders itself stays in the order of creation.
    auto Order = [&](const QString &Field, bool Asc) {
        QStringList Names;
        for (size_t I : DbSortOrder(DbFolderSortKeys(Db, Field, Folders), Asc))
            Names << Folders[I].Text;
        return Names.join(',');
    };
    EXPECT_EQ(Order("", true), "beta,Alpha,gamma,delta,eps");
    EXPECT_EQ(Order("name", true), "Alpha,beta,delta,eps,gamma");
    EXPECT_EQ(Order("Name", false), "gamma,eps,delta,beta,Alpha");
    // A folder without a date goes last; a millisecond counts.
    EXPECT_EQ(Order("Modified", true), "gamma,Alpha,beta,eps,delta");
    // The counts are Alpha 3, delta 2, beta 1, and gamma and eps 0; the last two stay by id
    // although the order is descending.
    EXPECT_EQ(Order("FilesCount", false), "Alpha,delta,beta,gamma,eps");
    // 1.2 and 1.4 no longer equal; numbers before texts.
    EXPECT_EQ(Order("GRID NO", true), "eps,delta,Alpha,beta,gamma");
    // Comments are texts; an empty and a missing one are equal (by id).
    EXPECT_EQ(Order("Comments", true), "gamma,eps,delta,Alpha,beta");
    // An unknown column gives no keys instead of an error, so the ids decide.
    EXPECT_EQ(Order("NoSuchColumn", true), "beta,Alpha,gamma,delta,eps");
    // A column of another program may hold a double quote in its name.
    Db.Exec("ALTER TABLE FoldersTable ADD [Lot \"A\"] NVARCHAR(50)");
    // The values are copied from Grid no, so the expected order is the one already shown for that
    // column.
    Db.Exec("UPDATE FoldersTable SET [Lot \"A\"] = [Grid no]");
    ASSERT_EQ(Db.FolderColumns().last(), "Lot \"A\"");
    EXPECT_EQ(Order("lot \"a\"", true), "eps,delta,Alpha,beta,gamma");
}

} // namespace
