/*
 * Checks an object that watches variables by address and tells which of them differ from the
 * snapshot taken when they were added. AddPrm files a variable under a text and returns its
 * position; the questions and the first/next walk then compare the live memory with the snapshot.
 * The watched variables must outlive the watcher, which is why each test declares them before it.
 * Adding an address again renews its snapshot but keeps its position and text. RestoreAllPrms
 * writes back simple values, while strings and memory blocks can only be compared.
 */
#include "services/PrmInspect_L.h"

#include "core/Errors_L.h"

#include <gtest/gtest.h>

namespace {

// GetFirstModifiedPrm starts the walk afresh, so each call gives the full list for the present
// values, whatever walk ran before.
QStringList ModifiedList(TPrmInspect &W)
{
    QStringList L;
    QString S;
    for (bool Ok = W.GetFirstModifiedPrm(S); Ok; Ok = W.GetNextModifiedPrm(S))
        L << S;
    return L;
}

} // namespace

TEST(PrmInspect, SimpleValuesCompareWithTheirSnapshot)
{
    int32_t I = 5;
    bool B = false;
    uint8_t Y = 1;
    int32_t LB = 0;
    intptr_t N = intptr_t(1) << 40;
    float F = 1.5f;
    double D = 0.1;
    TPrmInspect W;
    EXPECT_EQ(W.AddPrm(I, "Int"), 0);
    EXPECT_EQ(W.AddPrm(B, "Bool"), 1);
    EXPECT_EQ(W.AddPrm(Y, "Byte"), 2);
    // A long boolean is stored as int32_t, the same C++ type as a plain integer, so overloading
    // cannot tell them apart and it needs a method of its own.
    EXPECT_EQ(W.AddPrmLongBool(LB, "LongBool"), 3);
    EXPECT_EQ(W.AddPrm(N, "Native"), 4);
    EXPECT_EQ(W.AddPrm(F, "Single"), 5);
    EXPECT_EQ(W.AddPrm(D, "Double"), 6);
    EXPECT_FALSE(W.IsAnyPrmModified());

    I = 6;
    N += intptr_t(1) << 36; // only the upper half of the native integer changes
    D = 0.2;
    EXPECT_TRUE(W.IsAnyPrmModified());
    EXPECT_EQ(ModifiedList(W), QStringList({"Int", "Native", "Double"}));

    // Modified means different from the snapshot now, not written to at some time: putting the old
    // values back clears the state.
    I = 5;
    N = intptr_t(1) << 40;
    D = 0.1;
    EXPECT_FALSE(W.IsAnyPrmModified());

    B = true;
    Y = 2;
    LB = -1;
    F = 2.5f;
    EXPECT_EQ(ModifiedList(W), QStringList({"Bool", "Byte", "LongBool", "Single"}));
}

TEST(PrmInspect, StringsAreWatchedByLengthAndDigest)
{
    QString S = "Image";
    QByteArray A = "Name";
    TPrmInspect W;
    ASSERT_GE(W.AddPrm(S, "Default name"), 0);
    ASSERT_GE(W.AddPrm(A, "Ansi"), 0);

    S = QString("Ima") + QString("ge"); // a new string with the same text
    EXPECT_FALSE(W.IsAnyPrmModified());
    S += 's';
    EXPECT_TRUE(W.PrmModified("Default name"));
    // This text has the same length as "Image", so comparing lengths alone would miss the change.
    S = "Imagf";
    EXPECT_TRUE(W.PrmModified("Default name"));
    S = "Image";
    EXPECT_FALSE(W.PrmModified("Default name"));

    A = "Namf";
    EXPECT_TRUE(W.PrmModified("Ansi"));
    A = "Name";
    EXPECT_FALSE(W.IsAnyPrmModified());
}

TEST(PrmInspect, MemoryBlocks)
{
    uint8_t Block[300] = {};
    TPrmInspect W;
    ASSERT_EQ(W.AddPrm(Block, int32_t(sizeof(Block)), "Fonts"), 0);
    Block[299] = 1; // beyond the 64-byte copy a simple watch would keep
    EXPECT_TRUE(W.PrmModified("Fonts"));
    Block[299] = 0;
    EXPECT_FALSE(W.PrmModified("Fonts"));

    // A negative size or a null pointer is refused with -1 and takes up no position, so the count
    // stays 1.
    EXPECT_EQ(W.AddPrm(Block + 1, -1, "Bad"), -1);
    EXPECT_EQ(W.AddPrm(nullptr, 4, "Null"), -1);
    EXPECT_EQ(W.Count(), 1);
}

TEST(PrmInspect, SameAddressAgainTakesANewSnapshot)
{
    int32_t I = 5;
    QString S = "a";
    TPrmInspect W;
    EXPECT_EQ(W.AddPrm(I, "First"), 0);
    EXPECT_EQ(W.AddPrm(S, "Text"), 1);
    I = 6;
    S = "bb";
    EXPECT_EQ(W.AddPrm(I, "Second"), 0);
    EXPECT_EQ(W.AddPrm(S, "Text again"), 1); // strings take a new snapshot too
    EXPECT_EQ(W.Count(), 2);
    EXPECT_FALSE(W.IsAnyPrmModified());
    EXPECT_EQ(W.PrmInfo(0), "First");
    // The second text was never stored, so asking for it finds no watch and answers false.
    EXPECT_FALSE(W.PrmModified("Second"));
    // The snapshot now holds 6, which makes the original 5 the modified value. The lookup also
    // ignores case.
    I = 5;
    EXPECT_TRUE(W.PrmModified("FIRST"));
}

TEST(PrmInspect, SameAddressWithAnotherTypeRaises)
{
    // The union gives an integer and a double one and the same address.
    union {
        int32_t I;
        double D;
    } U{};
    TPrmInspect W;
    W.AddPrm(U.I, "Int");
    try {
        W.AddPrm(U.D, "Dbl");
        FAIL() << "no exception";
    } catch (const EPictoraError &E) {
        // The message carries the low 32 bits of the address as eight upper-case hex digits,
        // padded with zeros.
        const QString Want = "Type mismatch for pointer $" +
                             QString("%1").arg(uint32_t(quintptr(&U)), 8, 16, QLatin1Char('0')).toUpper();
        EXPECT_EQ(QString::fromStdString(E.what()), Want);
    }
    EXPECT_EQ(W.Count(), 1);
}

// Positions handed out stay valid and the walk runs in registration order,
// whatever the addresses of the variables.
TEST(PrmInspect, PositionsStayValid)
{
    int32_t Arr[3] = {1, 2, 3};
    TPrmInspect W;
    // The variable with the highest address goes in first, so a list kept in address order would
    // have to shift the positions already handed out.
    EXPECT_EQ(W.AddPrm(Arr[2], "C"), 0);
    EXPECT_EQ(W.AddPrm(Arr[0], "A"), 1);
    EXPECT_EQ(W.AddPrm(Arr[1], "B"), 2);
    EXPECT_EQ(W.PrmInfo(0), "C");
    EXPECT_EQ(W.PrmInfo(1), "A");
    EXPECT_EQ(W.AddPrm(Arr[2], "C again"), 0);
    Arr[0] = Arr[1] = Arr[2] = 0;
    EXPECT_EQ(ModifiedList(W), QStringList({"C", "A", "B"}));
}

TEST(PrmInspect, WalkAndLookup)
{
    int32_t A = 1, B = 2, C = 3;
    TPrmInspect W;
    QString S = "untouched";
    // With nothing to report, both calls return false and leave the caller's string as it was.
    EXPECT_FALSE(W.GetFirstModifiedPrm(S));
    EXPECT_FALSE(W.GetNextModifiedPrm(S));
    EXPECT_EQ(S, "untouched");

    W.AddPrm(A, "Scale bar");
    W.AddPrm(B, "Legend");
    W.AddPrm(C, "Scale bar"); // a second watch with the same text
    C = 0;
    EXPECT_FALSE(W.PrmModified("scale BAR")); // the first of that text decides
    EXPECT_FALSE(W.PrmModified("Nothing"));
    EXPECT_FALSE(W.PrmModified(""));
    A = 0;
    EXPECT_TRUE(W.PrmModified("scale BAR"));

    ASSERT_TRUE(W.GetFirstModifiedPrm(S));
    EXPECT_EQ(S, "Scale bar");
    ASSERT_TRUE(W.GetNextModifiedPrm(S));
    EXPECT_EQ(S, "Scale bar");
    S.clear();
    EXPECT_FALSE(W.GetNextModifiedPrm(S));
    EXPECT_FALSE(W.GetNextModifiedPrm(S));
    EXPECT_TRUE(S.isEmpty());
    B = 0;
    // B becomes modified after the walk has finished; a new walk has to be started to see it.
    EXPECT_FALSE(W.GetNextModifiedPrm(S)); // ended walks stay ended
    EXPECT_EQ(ModifiedList(W), QStringList({"Scale bar", "Legend", "Scale bar"}));
}

TEST(PrmInspect, RestoreWritesBackValueCopiesOnly)
{
    double D = 1.25;
    bool B = true;
    QString S = "old";
    uint8_t Block[4] = {1, 2, 3, 4};
    TPrmInspect W;
    W.AddPrm(D, "D");
    W.AddPrm(B, "B");
    W.AddPrm(S, "S");
    W.AddPrm(Block, 4, "Blk");
    D = 9;
    B = false;
    S = "new";
    Block[0] = 9;
    W.RestoreAllPrms();
    EXPECT_EQ(D, 1.25);
    EXPECT_TRUE(B);
    EXPECT_EQ(S, "new");
    EXPECT_EQ(Block[0], 9);
    // The two that could not be written back still count as modified after the restore.
    EXPECT_EQ(ModifiedList(W), QStringList({"S", "Blk"}));
}

TEST(PrmInspect, LongInfoTextIsCut)
{
    int32_t I = 0, J = 0;
    TPrmInspect W;
    W.AddPrm(I, QString(300, 'x'));
    EXPECT_EQ(W.PrmInfo(0), QString(PrmInfoMaxLen, 'x'));
    // A surrogate pair straddling the cut is dropped whole.
    QString Pair = QString(PrmInfoMaxLen - 1, 'y') + QString::fromUtf16(u"\U0001F600");
    W.AddPrm(J, Pair);
    EXPECT_EQ(W.PrmInfo(1), QString(PrmInfoMaxLen - 1, 'y'));
    // A position past the end gives an empty text.
    EXPECT_EQ(W.PrmInfo(2), "");
}
