// The input-tree entries: look-ups by key and by value, and the one sort.
#include "InputTreeEntries.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace pem;

TEST(InputTreeEntries, LooksUpByKeyIgnoringCaseAndByValueTheFirstOfEach) {
    TInputTreeEntries e;
    for (const char* line : {"COMP0001=Billing", "MOD0001=Billing\\Invoice", "FDR0001=workinp\\COMP0001\\MOD0001",
                             "SRC0001=Billing\\Invoice\\INVOICE", "XCPY0000=workinp\\COMP0001\\MOD0001\\SRC0001.CBL",
                             "SRC0001=second", "no equals sign", "MOD0002=Billing\\Invoice"})
        e.AddLine(line);
    // Of the eight lines only the one without an equals sign is dropped; the repeated SRC0001 key
    // is kept as its own entry, which the later sort test also relies on.
    EXPECT_EQ(e.Count(), 7);
    ASSERT_TRUE(e.ValueOf("src0001"));
    // ValueOf matches the key without regard to case and returns the value of the first SRC0001
    // line, not "second".
    EXPECT_EQ(*e.ValueOf("SRC0001"), "Billing\\Invoice\\INVOICE");
    EXPECT_EQ(e.ValueOf("SRC0002"), nullptr);
    ASSERT_TRUE(e.KeyOf("Billing\\Invoice"));
    EXPECT_EQ(*e.KeyOf("Billing\\Invoice"), "MOD0001");
    // KeyOf compares values with case, so the lower-case spelling finds nothing.
    EXPECT_EQ(e.KeyOf("billing\\invoice"), nullptr);

    std::string kind, number;
    // SplitKey parts the leading letters from the trailing digits and keeps the leading zeros; a
    // key without letters, without digits, with a letter among the digits, or empty is refused.
    EXPECT_TRUE(TInputTreeEntries::SplitKey("XCPY00012", kind, number));
    EXPECT_EQ(kind + "|" + number, "XCPY|00012");
    for (const char* bad : {"SRC", "0001", "SRC00a1", ""}) EXPECT_FALSE(TInputTreeEntries::SplitKey(bad, kind, number));
}

TEST(InputTreeEntries, OneSortGivesTheOrderOfALineSortAndKeepsTheIndexes) {
    const std::vector<std::string> lines = {"XCPY0001=w\\SRC0002.CBL", "SRC0010=b", "SRC0002=a", "SRC00010=e",
                                            "FDR0001=w", "FCDR0001=x\\", "MOD0001=c\\m", "COMP0001=c",
                                            "SRC0001=z", "SRC0001=y"};
    TInputTreeEntries e;
    for (const auto& l : lines) e.AddLine(l);
    // Whole lines are compared, so "SRC00010=e" sorts before "SRC0001=z" ('0' is below '='), and
    // "SRC0001=y" moves ahead of "SRC0001=z", which is why ValueOf then gives "y".
    e.Sort();
    std::vector<std::string> expected = lines;
    std::stable_sort(expected.begin(), expected.end());
    TStringList got = e.Lines();
    std::vector<std::string> gotLines;
    for (const auto& i : got) gotLines.push_back(i.s);
    EXPECT_EQ(gotLines, expected);
    EXPECT_EQ(*e.ValueOf("SRC0001"), "y");
    EXPECT_EQ(*e.KeyOf("c\\m"), "MOD0001");

    TInputTreeEntries copy;
    // The lines read back unchanged from SetLines show the round trip keeps order and duplicates.
    copy.SetLines(got);
    EXPECT_EQ(copy.Lines(), got);
    EXPECT_EQ(*copy.ValueOf("FCDR0001"), "x\\");
}

// Look-ups between changes: entries added after a look-up are found, the
// first of a key or value still wins, and a sort or a new set of lines is
// seen at once.
TEST(InputTreeEntries, LookUpsBetweenChangesSeeTheEntriesAsTheyAreNow) {
    TInputTreeEntries e;
    e.AddLine("SRC0002=b");
    ASSERT_TRUE(e.ValueOf("SRC0002"));
    ASSERT_TRUE(e.KeyOf("b"));
    e.AddLine("SRC0001=a");
    // A key that differs only in case adds a second entry; ValueOf keeps the first, while KeyOf
    // returns the key as it was written.
    e.AddLine("src0002=later");
    e.AddLine("MOD0001=b");
    ASSERT_TRUE(e.ValueOf("SRC0001"));
    EXPECT_EQ(*e.ValueOf("SRC0001"), "a");
    EXPECT_EQ(*e.ValueOf("SRC0002"), "b");
    EXPECT_EQ(*e.KeyOf("b"), "SRC0002");
    ASSERT_TRUE(e.KeyOf("later"));
    EXPECT_EQ(*e.KeyOf("later"), "src0002");

    // Sorted, "MOD0001=b" comes first and is the first of its value.
    e.Sort();
    EXPECT_EQ(*e.KeyOf("b"), "MOD0001");
    EXPECT_EQ(*e.ValueOf("SRC0001"), "a");

    // SetLines replaces every entry, so keys from before are gone.
    e.SetLines(TStringList{"XCPY0000=x"});
    EXPECT_EQ(e.ValueOf("SRC0001"), nullptr);
    EXPECT_EQ(*e.ValueOf("xcpy0000"), "x");
    e.Clear();
    EXPECT_EQ(e.ValueOf("XCPY0000"), nullptr);
    EXPECT_EQ(e.KeyOf("x"), nullptr);
}
