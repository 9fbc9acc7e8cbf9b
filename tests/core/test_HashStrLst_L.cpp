/*
 * Checks a string-to-integer hash table and a string list whose lookups by whole line and by name
 * must agree with its current contents. The table tests fix the hash values, the order of entries
 * with equal keys and the handling of long chains. The list tests then look up, change the list
 * and look up again, so that an index left over from before the change would give a wrong answer.
 * Change events, update blocks, attached objects and out-of-range indexes are covered with the
 * same list type.
 */
#include "core/HashStrLst_L.h"

#include <gtest/gtest.h>

namespace {

// Every key in one bucket, so that chain order shows.
class TOneChainHash : public TWideStringHash {
public:
    TOneChainHash() : TWideStringHash(16) {}
    // With equal hashes, entries can be told apart only by comparing the keys themselves.
    uint32_t HashOf(const QString &) const override { return 7; }
};

// Adds through the public Add, so a handler already set in OnChange would see these lines too;
// tests that count events set theirs afterwards.
TWideHashedStringList &HashStrLstFill(TWideHashedStringList &L, const QStringList &Lines)
{
    for (const QString &S : Lines)
        L.Add(S);
    return L;
}

} // namespace

// ---- TWideStringHash ----

TEST(HashStrLstHash, HashOfRotatesLeftByTwo)
{
    TWideStringHash H(256);
    EXPECT_EQ(H.HashOf(""), 0u);
    EXPECT_EQ(H.HashOf("A"), 65u);
    // A is 65; rotated left by two bits it is 260, and bringing in B, 66, gives 326.
    EXPECT_EQ(H.HashOf("AB"), 326u);
    // Long enough for bits to come round from the top.
    EXPECT_EQ(H.HashOf("abcdefghijklmnopqrstuvwxyz"), 3331675469u);
}

TEST(HashStrLstHash, NewestEntryOfAKeyIsFoundFirst)
{
    // From newest to oldest the chain reads k=2, other=5, k=1. Modify changes the newest k, and
    // the first Remove takes out that one alone, which uncovers the value 1. The result -1 stands
    // for an absent key.
    TOneChainHash H;
    H.Add("k", 1);
    H.Add("other", 5);
    H.Add("k", 2);
    EXPECT_EQ(H.ValueOf("k"), 2);
    EXPECT_TRUE(H.Modify("k", 3));
    EXPECT_EQ(H.ValueOf("k"), 3);
    H.Remove("k");
    EXPECT_EQ(H.ValueOf("k"), 1);
    EXPECT_EQ(H.ValueOf("other"), 5);
    H.Remove("k");
    EXPECT_EQ(H.ValueOf("k"), -1);
    EXPECT_EQ(H.ValueOf("other"), 5); // unlinking kept the rest of the chain
}

TEST(HashStrLstHash, AbsentKeys)
{
    TWideStringHash H(256);
    // Stored with 0 so that a found entry stays distinct from the -1 of a missing one.
    H.Add("a", 0);
    EXPECT_EQ(H.ValueOf("A"), -1); // no case folding here
    EXPECT_FALSE(H.Modify("b", 9));
    H.Remove("b");
    EXPECT_EQ(H.ValueOf("a"), 0);
}

TEST(HashStrLstHash, ClearKeepsTheBuckets)
{
    // 100 keys in 37 buckets force some chains to hold several entries, so Clear has to drop whole
    // chains and leave the table usable.
    TWideStringHash H(37);
    for (int i = 0; i < 100; ++i)
        H.Add(QString::number(i), i);
    H.Clear();
    EXPECT_EQ(H.BucketCount(), 37u);
    EXPECT_EQ(H.ValueOf("5"), -1);
    H.Add("5", 50);
    EXPECT_EQ(H.ValueOf("5"), 50);
}

TEST(HashStrLstHash, ZeroBucketsStillWork)
{
    // A bucket index taken modulo zero would be undefined, so a count of 0 needs handling before
    // the first Add.
    TWideStringHash H(0);
    H.Add("x", 1);
    EXPECT_EQ(H.ValueOf("x"), 1);
}

TEST(HashStrLstHash, LongChainIsFreedWithoutDeepRecursion)
{
    // A million entries share one chain. Freeing them by recursion would need a stack frame per
    // entry and could overflow the stack; walking to the chain's end on each Add would make the
    // loop quadratic. The pointer lets the destruction happen at a chosen point, in reset.
    auto H = std::make_unique<TOneChainHash>();
    const QString Key = "same";
    for (int i = 0; i < 1000000; ++i)
        H->Add(Key, i);
    EXPECT_EQ(H->ValueOf(Key), 999999);
    H.reset();
}

// ---- TWideHashedStringList ----

TEST(HashStrLstList, EmptyListFindsNothing)
{
    TWideHashedStringList L;
    EXPECT_EQ(L.IndexOf("a"), -1);
    EXPECT_EQ(L.IndexOfName("a"), -1);
}

TEST(HashStrLstList, LastDuplicateAndCaseFolding)
{
    TWideHashedStringList L;
    // Of equal lines the last one wins, so a is found at 2 and not at 0.
    HashStrLstFill(L, {"a", "B", "a"});
    EXPECT_EQ(L.IndexOf("a"), 2);
    EXPECT_EQ(L.IndexOf("b"), 1);
    EXPECT_EQ(L.IndexOf("A"), 2);
    // Switching the setting must not leave keys folded for the old one.
    L.SetCaseSensitive(true);
    EXPECT_EQ(L.IndexOf("b"), -1);
    EXPECT_EQ(L.IndexOf("B"), 1);
    L.SetCaseSensitive(false);
    EXPECT_EQ(L.IndexOf("b"), 1);
}

TEST(HashStrLstList, NamesAreTheTextBeforeTheFirstEquals)
{
    TWideHashedStringList L;
    // k=a=b has the name k, since the split is at the first equals sign. A line without one, like
    // y, has no name at all, which differs from =empty, whose name is the empty string.
    HashStrLstFill(L, {"x=1", "y", "k=a=b", "K=2", "=empty"});
    EXPECT_EQ(L.IndexOfName("x"), 0);
    EXPECT_EQ(L.IndexOfName("y"), -1);
    EXPECT_EQ(L.IndexOfName("k"), 3); // last of k and K
    EXPECT_EQ(L.IndexOfName("k=a"), -1);
    EXPECT_EQ(L.IndexOfName(""), 4);
    EXPECT_EQ(L.IndexOf("y"), 1);
    EXPECT_EQ(L.IndexOf("x"), -1);
}

TEST(HashStrLstList, OnlyAsciiLettersFold)
{
    TWideHashedStringList L;
    // The letters G, R and E match in either case, but U+00F6 and its capital U+00D6 stay
    // different, so the last lookup fails.
    HashStrLstFill(L, {QString::fromUtf16(u"Gr\u00f6\u00dfe=Size")});
    EXPECT_EQ(L.IndexOfName(QString::fromUtf16(u"GR\u00f6\u00dfE")), 0);
    EXPECT_EQ(L.IndexOfName(QString::fromUtf16(u"gr\u00f6\u00dfe")), 0);
    EXPECT_EQ(L.IndexOfName(QString::fromUtf16(u"GR\u00d6\u00dfE")), -1);
}

TEST(HashStrLstList, LookupsSeeEveryKindOfChange)
{
    TWideHashedStringList L;
    HashStrLstFill(L, {"a=1", "b=2", "c=3"});
    // Both kinds of lookup run before the first change, so anything they keep would be out of date
    // afterwards.
    ASSERT_EQ(L.IndexOf("c=3"), 2);
    ASSERT_EQ(L.IndexOfName("c"), 2);

    L.Add("d=4");
    EXPECT_EQ(L.IndexOfName("d"), 3);
    L.Delete(0);
    EXPECT_EQ(L.IndexOfName("c"), 1);
    EXPECT_EQ(L.IndexOfName("a"), -1);
    L.SetStrings(0, "z=9");
    EXPECT_EQ(L.IndexOf("z=9"), 0);
    EXPECT_EQ(L.IndexOfName("b"), -1);
    L.Insert(0, "y=8");
    EXPECT_EQ(L.IndexOfName("z"), 1);
    // The list was y, z, c, d; swapping the ends gives d, z, c, y.
    L.Exchange(0, 3);
    EXPECT_EQ(L.IndexOfName("y"), 3);
    L.Sort();
    EXPECT_EQ(L.Lines(), (QStringList{"c=3", "d=4", "y=8", "z=9"}));
    EXPECT_EQ(L.IndexOfName("y"), 2);
    L.Clear();
    EXPECT_EQ(L.IndexOfName("y"), -1);
    EXPECT_EQ(L.IndexOf("c=3"), -1);
}

TEST(HashStrLstList, UpdateBlockHoldsTheEventButNotTheLookups)
{
    TWideHashedStringList L;
    int Events = 0;
    L.OnChange = [&](TWideHashedStringList &) { ++Events; };
    L.Add("a");
    EXPECT_EQ(Events, 1);

    L.BeginUpdate();
    // Blocks nest: the inner EndUpdate fires nothing, and the outer one fires a single event for
    // both changes. Lookups inside the block already see b move from 1 to 0.
    L.BeginUpdate();
    L.Add("b");
    EXPECT_EQ(L.IndexOf("b"), 1);
    L.Delete(0);
    EXPECT_EQ(L.IndexOf("b"), 0);
    L.EndUpdate();
    EXPECT_EQ(Events, 1);
    L.EndUpdate();
    EXPECT_EQ(Events, 2);
    L.EndUpdate(); // unbalanced: ignored
    EXPECT_EQ(L.UpdateCount(), 0);
    EXPECT_EQ(Events, 2);
}

TEST(HashStrLstList, ChangeHandlerSeesTheNewLines)
{
    TWideHashedStringList L;
    HashStrLstFill(L, {"a"});
    ASSERT_EQ(L.IndexOf("a"), 0);
    // Neither an index nor the -1 of a failed lookup, so a handler that never ran would show.
    int Seen = -2;
    L.OnChange = [&](TWideHashedStringList &Sender) { Seen = Sender.IndexOf("new"); };
    L.Add("new");
    EXPECT_EQ(Seen, 1);
    EXPECT_EQ(L.IndexOf("new"), 1);
}

TEST(HashStrLstList, ObjectsTravelWithTheirLines)
{
    TWideHashedStringList L;
    // The list is handed plain addresses of these locals, and the checks compare the addresses,
    // not the values.
    int A = 0, B = 0, C = 0;
    L.AddObject("c", &C);
    L.AddObject("a", &A);
    L.AddObject("B", &B);
    L.Sort(); // case folded: a, B, c
    EXPECT_EQ(L.Lines(), (QStringList{"a", "B", "c"}));
    EXPECT_EQ(L.Objects(0), &A);
    EXPECT_EQ(L.Objects(1), &B);
    EXPECT_EQ(L.Objects(2), &C);
    L.SetCaseSensitive(true);
    // By character code B (66) comes before a (97), and the objects have to move along with their
    // lines.
    L.Sort(); // B before a
    EXPECT_EQ(L.Lines(), (QStringList{"B", "a", "c"}));
    EXPECT_EQ(L.Objects(0), &B);
    L.Exchange(0, 2);
    EXPECT_EQ(L.Objects(0), &C);
    // After the exchange the order is c, a, B, so deleting the first line brings a and its object
    // to index 0.
    L.Delete(0);
    EXPECT_EQ(L.Objects(0), &A);
    EXPECT_EQ(L.Objects(5), nullptr);
}

TEST(HashStrLstList, IndexesOutsideTheListChangeNothing)
{
    TWideHashedStringList L;
    HashStrLstFill(L, {"a"});
    int Events = 0;
    L.OnChange = [&](TWideHashedStringList &) { ++Events; };
    // With one line, index 1 is already outside for Delete, SetStrings and Exchange. Refused calls
    // return false and fire no event; reading outside gives an empty string.
    EXPECT_FALSE(L.Delete(1));
    EXPECT_FALSE(L.Delete(-1));
    EXPECT_FALSE(L.SetStrings(1, "x"));
    EXPECT_FALSE(L.Insert(2, "x"));
    EXPECT_FALSE(L.Exchange(0, 1));
    EXPECT_FALSE(L.SetObjects(3, nullptr));
    EXPECT_EQ(L.Strings(4), "");
    EXPECT_EQ(Events, 0);
    EXPECT_EQ(L.Lines(), QStringList{"a"});
    EXPECT_TRUE(L.Insert(1, "b")); // at the end is allowed
    EXPECT_EQ(Events, 1);
}
