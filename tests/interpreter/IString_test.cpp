/*
 * Exercises the interpreter's narrow and wide strings, its line list, and the setup record that
 * keeps search folders in such a list. The strings store what they are given and their true
 * length, while the list cuts overlong input without failing. The list puts each new line at its
 * front, so reading from First gives the last line first, and the setup's search order follows
 * from that.
 */
#include "interpreter/text/IString.h"
#include "interpreter/text/IStringList.h"
#include "interpreter/text/IWString.h"
#include "interpreter/state/InterpSetup.h"
#include <gtest/gtest.h>
#include <cwchar>
#include <string>
#include <vector>

TEST(IString, EqualsIgnoresCaseButNeedsTheSameEnd)
{
    IString s;
    s.Assign("Abc", 3);
    EXPECT_TRUE(s.Equals("ABC"));
    EXPECT_TRUE(s.Equals("abc"));
    EXPECT_FALSE(s.Equals("ABCD"));
    EXPECT_FALSE(s.Equals("AB"));
    IString empty;
    EXPECT_TRUE(empty.Equals(""));
    EXPECT_FALSE(empty.Equals("a"));
}

TEST(IString, FormatHoldsTheWholeTextWhateverLengthTheCallerGuessed)
{
    // Callers size O-word names for short program numbers.
    IString s;
    // The first argument is just a guess: seven digits are stored in full although the caller said
    // 5, and the length becomes 7.
    s.Format(5, "%d", 1234567);
    EXPECT_STREQ(s.Text(), "1234567");
    EXPECT_EQ(s.Length(), 7);
    s.Format(40, "%s#%s", "a", "b");
    EXPECT_STREQ(s.Text(), "a#b");
    EXPECT_EQ(s.Length(), 3);
}

TEST(IString, AssignCopiesExactlyTheBytesGivenAndNullClears)
{
    IString s;
    s.Assign("hello world", 5);
    EXPECT_STREQ(s.Text(), "hello");
    IString copy = s;
    s.Assign(nullptr, 3);
    // Assigning null drops the text whatever the length argument says, and Text then returns null,
    // not an empty string. The copy owns its own characters and so keeps "hello".
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.Text(), nullptr);
    EXPECT_STREQ(copy.Text(), "hello");
}

TEST(IWString, EqualsIgnoresCase)
{
    IWString w;
    w.Assign(L"Path", 4);
    EXPECT_TRUE(w.Equals(L"PATH"));
    EXPECT_FALSE(w.Equals(L"PATHS"));
    // The result has 12 characters against a guess of 2.
    w.Format(2, L"%ls/%d", L"folder", 12345);
    EXPECT_STREQ(w.Text(), L"folder/12345");
}

TEST(IStringList, AddLinesPushesLinesInReverseOrderAndDropsEmptyOnes)
{
    IStringList list;
    list.AddLines("first\n\nsecond\nthird");
    EXPECT_EQ(list.Count(), 3);
    char buffer[16];
    IStringList::Node* n = list.First();
    // Next copies the node's text into the buffer and returns the node after it, so the result
    // must be kept to move on.
    n = IStringList::Next(n, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "third");
    n = IStringList::Next(n, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "second");
    n = IStringList::Next(n, buffer, 4);
    EXPECT_STREQ(buffer, "fir");   // cut to size - 1
    EXPECT_EQ(n, nullptr);
}

TEST(IStringList, SearchPathsOfTwoLinesGiveTheLastLineFirst)
{
    InterpSetup setup;
    // The line feed at the end does not add an empty third folder.
    setup.AddSearchPaths(L"a\nb\n");
    ASSERT_EQ(setup.searchPaths.Count(), 2);
    wchar_t buffer[8];
    IStringList::Next(setup.searchPaths.First(), buffer, 8);
    EXPECT_STREQ(buffer, L"b");
    InterpSetup copy;
    // Copying keeps the order. Pushing the entries one by one from the front would have reversed
    // it and put "a" first.
    copy.CopyFrom(setup);
    IStringList::Next(copy.searchPaths.First(), buffer, 8);
    EXPECT_STREQ(buffer, L"b");
}

// A preview or export run copies the machine's setup, whose run options are
// all on: none may survive, or the preview would save tables or stop at a
// dialog. The search folders stay, for the subroutines.
TEST(InterpSetup, PreviewOptionsSwitchOffEveryMachineRunOption)
{
    InterpSetup setup;
    setup.AddSearchPaths(L"subs\n");
    // Each option is switched on first, so one that SetPreviewOptions forgets would still be true
    // below. A new run option belongs in this list and in the loop that checks it.
    setup.saveOnEnd = setup.machineMode = setup.dialogsEnabled = setup.messagesEnabled = true;
    setup.scriptsEnabled = setup.scriptKinematics = setup.endRequired = setup.runMode = true;
    setup.firstLine = 12;
    setup.lastLine = 40;
    setup.loopLimit = 7;

    setup.SetPreviewOptions(500);

    for (bool on : { setup.saveOnEnd, setup.machineMode, setup.dialogsEnabled, setup.messagesEnabled,
                     setup.scriptsEnabled, setup.scriptKinematics, setup.endRequired, setup.runMode })
        EXPECT_FALSE(on);
    EXPECT_EQ(setup.firstLine, 0);
    EXPECT_EQ(setup.lastLine, 0);
    EXPECT_EQ(setup.loopLimit, 500);
    EXPECT_EQ(setup.searchPaths.Count(), 1);
}

TEST(IStringList, LongLinesAndLongTextsAreCutToTheirLimits)
{
    // One line longer than a line may be, then lines that lie past the text limit.
    std::string text(IStringList::maxLine + 100, 'a');
    text += "\nkept\n";
    // Three places are held back for the line feed, "c" and the next line feed, so the text limit
    // ends exactly there and "lost" begins just past it. The size has to be taken before the b's
    // are appended.
    const std::size_t lost = IStringList::maxText - text.size() - 3;
    text += std::string(lost, 'b') + "\nc" + "\nlost";

    IStringList list;
    list.AddLines(text.c_str());
    // The buffer is larger than the longest stored line, so any cut seen below was made by the
    // list and not by Next.
    std::vector<char> buffer(IStringList::maxLine + 200);
    std::vector<std::string> lines;
    for (IStringList::Node* n = list.First(); n != nullptr;)
    {
        n = IStringList::Next(n, buffer.data(), static_cast<int>(buffer.size()));
        lines.emplace_back(buffer.data());
    }
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "c");   // the limit falls on the line feed after "c"
    EXPECT_EQ(lines[1], std::string(IStringList::maxLine, 'b'));
    EXPECT_EQ(lines[2], "kept");
    EXPECT_EQ(lines[3], std::string(IStringList::maxLine, 'a'));

    // One character over the limit is enough to show that the wide path cuts at the same length.
    std::wstring wide(IStringList::maxLine + 1, L'w');
    IStringList wideList;
    wideList.AddLinesWide(wide.c_str());
    std::vector<wchar_t> wideBuffer(IStringList::maxLine + 10);
    IStringList::Next(wideList.First(), wideBuffer.data(), static_cast<int>(wideBuffer.size()));
    EXPECT_EQ(std::wcslen(wideBuffer.data()), static_cast<std::size_t>(IStringList::maxLine));
}
