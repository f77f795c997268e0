#include "InterpTestSupport.h"
#include "interpreter/store/BigBuffer.h"
#include "interpreter/store/LineListCls.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

using Interpreter::LineListCls;
using InterpTest::TempDir;

namespace
{
std::string LineOf(const LineListCls& store, int i)
{
    char buffer[1024];
    const int n = store.CopyLine(i, buffer, sizeof(buffer));
    return n < 0 ? std::string("<none>") : std::string(buffer);
}

int LoadText(LineListCls& store, const std::string& text)
{
    store.Clear();
    return store.LoadFromMemory(text.data(), static_cast<int64_t>(text.size()), nullptr);
}

int LoadFile(LineListCls& store, const TempDir& dir, const std::string& text)
{
    const juce::File f = dir.File("program.nc");
    FILE* out = std::fopen(f.getFullPathName().toRawUTF8(), "wb");
    std::fwrite(text.data(), 1, text.size(), out);
    std::fclose(out);
    store.Clear();
    return store.LoadFromPath(f.getFullPathName());
}
}

TEST(LineListCls, LineEndsIndexTheSameFromFileAndMemory)
{
    struct Case { const char* name; std::string text; std::vector<std::string> lines; };
    const Case cases[] = {
        { "LF", "A\nB\n", { "A", "B" } },
        { "CRLF", "A\r\nB\n", { "A", "B" } },
        { "lone CR stays in the line", std::string("A\rB\n"), { "A\rB" } },
        { "no final line feed", "G0 X1\nG1 Y2", { "G0 X1", "G1 Y2" } },
        { "empty lines", "\n\nX\n", { "", "", "X" } },
        { "CR only before LF", "\r\n", { "" } },
    };
    TempDir dir;
    for (const Case& c : cases)
    {
        for (int fromFile = 0; fromFile < 2; ++fromFile)
        {
            LineListCls store;
            const int loaded = fromFile ? LoadFile(store, dir, c.text) : LoadText(store, c.text);
            EXPECT_EQ(loaded, static_cast<int>(c.text.size())) << c.name;
            EXPECT_EQ(store.BuildIndex(), static_cast<int>(c.lines.size())) << c.name;
            for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(LineOf(store, static_cast<int>(i)), c.lines[i]) << c.name;
            EXPECT_EQ(store.CopyLine(static_cast<int>(c.lines.size()), nullptr, 0), -1);
        }
    }
}

TEST(LineListCls, EmptyFileGivesOneEmptyBlockAndNoLines)
{
    TempDir dir;
    LineListCls store;
    EXPECT_EQ(LoadFile(store, dir, ""), 0);
    EXPECT_EQ(store.GetBlockCount(), 1);
    EXPECT_EQ(store.BuildIndex(), 0);
    EXPECT_EQ(store.GetLine(0), nullptr);
    EXPECT_EQ(store.GetLineText(0), juce::String());
}

TEST(LineListCls, BlocksHoldWholeLines)
{
    // 5,000 lines of 60 bytes: the first block ends with the line that crosses
    // byte 262,144, and every line is indexed once.
    std::string text;
    for (int i = 0; i < 5000; ++i)
    {
        char line[61];
        std::snprintf(line, sizeof(line), "G1 X%-55d\n", i);
        text += line;
    }
    TempDir dir;
    LineListCls store;
    ASSERT_EQ(LoadFile(store, dir, text), 300000);
    ASSERT_EQ(store.GetBlockCount(), 2);
    int length = 0;
    const char* first = store.GetBlock(0, length);
    EXPECT_EQ(length, 262200);   // 4,370 whole lines
    EXPECT_EQ(first[length - 1], '\n');
    ASSERT_EQ(store.BuildIndex(), 5000);
    EXPECT_EQ(store.GetLine(4370)->block, 1);
    EXPECT_EQ(store.GetLine(4370)->offset, 0);
    EXPECT_EQ(LineOf(store, 4999).substr(0, 8), "G1 X4999");
    EXPECT_EQ(store.GetTotalSize(), 300000);
}

TEST(LineListCls, SmallBlocksHoldTheSameLinesAsTheDefaultSize)
{
    // Lines shorter and longer than the small blocks, CR LF ends, empty lines
    // and a last line without a line feed: every load path must index them as
    // the store of the product's size does, however many block ends they cross.
    std::string text;
    for (int i = 0; i < 3000; ++i)
    {
        text += "G1 X" + std::to_string(i) + std::string(static_cast<size_t>(i * 37 % 300), 'y');
        text += i % 7 == 0 ? "\r\n" : "\n";
        if (i % 500 == 0) text += std::string(9000, 'L') + "\n\n";
    }
    text += "M30";
    TempDir dir;
    auto linesOf = [](LineListCls& store) {
        std::vector<std::string> lines;
        for (int i = 0; i < store.GetLineCount(); ++i)
        {
            const LineRecord* r = store.GetLine(i);
            int length = 0;
            const char* block = store.GetBlock(r->block, length);
            lines.emplace_back(block + r->offset, static_cast<size_t>(r->length));
        }
        return lines;
    };
    LineListCls reference;
    ASSERT_EQ(LoadText(reference, text), static_cast<int>(text.size()));
    ASSERT_GT(reference.BuildIndex(), 3000);
    ASSERT_GT(reference.GetBlockCount(), 1);   // the product's size crosses a block end too
    const std::vector<std::string> expected = linesOf(reference);
    for (int size : { 16, 1024, 4096 })
        for (int how = 0; how < 3; ++how)
        {
            SCOPED_TRACE(testing::Message() << size << "-byte blocks, load " << how);
            LineListCls store(size);
            EXPECT_EQ(store.GetBlockSize(), size);
            if (how == 0) { ASSERT_EQ(LoadText(store, text), static_cast<int>(text.size())); }
            if (how == 1) { ASSERT_EQ(LoadFile(store, dir, text), static_cast<int>(text.size())); }
            if (how == 2)
            {
                for (const std::string& line : expected)
                    ASSERT_GT(store.AddLine(static_cast<int>(line.size()), line.data()), 0);
            }
            ASSERT_EQ(store.BuildIndex(), static_cast<int>(expected.size()));
            EXPECT_GT(store.GetBlockCount(), 100);
            EXPECT_EQ(linesOf(store), expected);
            if (how < 2) { EXPECT_EQ(store.GetText(INT_MAX), reference.GetText(INT_MAX)); }
        }
}

// The record packs where a line lies into few bits: the longest line a block
// takes, behind other lines deep in its block, must come back whole.
TEST(LineListCls, TheLongestLinesComeBackWholeAtAnyPlaceInTheirBlock)
{
    const std::string shorts = [] {
        std::string s;
        for (int i = 0; i < 10000; ++i) s += "G1 X" + std::to_string(i) + "\n";
        return s;
    }();
    const int longest = LineListCls::blockTextLimit - 1;   // its line feed fills the block
    struct Case { const char* name; std::string text; int line; int length; char letter; };
    const Case cases[] = {
        { "long line after short ones", shorts + std::string(150000, 'a') + "\nM30\n", 10000, 150000, 'a' },
        { "the longest line alone", std::string(static_cast<size_t>(longest), 'b') + "\nM30\n", 0, longest, 'b' },
        { "the longest line in the second block",
          std::string(262144, 'c') + "\n" + std::string(static_cast<size_t>(longest), 'd') + "\nM30", 1, longest, 'd' },
    };
    TempDir dir;
    for (const Case& c : cases)
        for (int fromFile = 0; fromFile < 2; ++fromFile)
        {
            SCOPED_TRACE(testing::Message() << c.name << (fromFile ? ", file" : ", memory"));
            LineListCls store;
            ASSERT_GT(fromFile ? LoadFile(store, dir, c.text) : LoadText(store, c.text), 0) << store.GetLoadError();
            ASSERT_EQ(store.BuildIndex(), c.line + 2);
            const LineRecord* r = store.GetLine(c.line);
            ASSERT_NE(r, nullptr);
            int blockLength = 0;
            const char* block = store.GetBlock(r->block, blockLength);
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(r->length, c.length);
            ASSERT_LE(r->offset + r->length, blockLength);
            EXPECT_EQ(std::string(block + r->offset, static_cast<size_t>(r->length)),
                      std::string(static_cast<size_t>(c.length), c.letter));
            EXPECT_EQ(LineOf(store, c.line + 1), "M30");
        }
}

TEST(LineListCls, ALineTooLongForItsBlockFailsTheLoadAndNamesTheLine)
{
    std::string text(262000, 'x');
    for (int i = 0; i < 262000; i += 100) text[static_cast<size_t>(i) + 99] = '\n';
    text += std::string(700, 'y') + "\n";
    TempDir dir;
    for (int fromFile = 0; fromFile < 2; ++fromFile)
    {
        LineListCls store;
        store.AddLine(3, "abc");
        EXPECT_EQ(fromFile ? LoadFile(store, dir, text) : LoadText(store, text), 0);
        EXPECT_EQ(store.GetBlockCount(), 0);
        EXPECT_EQ(store.BuildIndex(), 0);
        EXPECT_EQ(store.GetLoadError(), "Line 2621 is too long");
    }
}

TEST(LineListCls, ANulByteRefusesTheTextInsteadOfDroppingWhatFollows)
{
    std::string text = "G0 X1\nG1 X2\nG1 X3";
    text[14] = '\0';
    TempDir dir;
    LineListCls store;
    EXPECT_EQ(LoadFile(store, dir, text), 0);
    EXPECT_EQ(store.GetLoadError(), "Line 3 holds a NUL byte");
    EXPECT_EQ(store.BuildIndex(), 0);
    EXPECT_EQ(LoadText(store, text), 0);
    EXPECT_EQ(store.GetLoadError(), "Line 3 holds a NUL byte");

    // A terminator at the very end of a memory block is only a terminator.
    const std::string terminated = std::string("G0 X1\nG1 X2\n") + std::string(3, '\0');
    EXPECT_EQ(LoadText(store, terminated), 12);
    EXPECT_EQ(store.BuildIndex(), 2);

    EXPECT_EQ(store.AddLine(3, "a\0b"), 0);
    EXPECT_EQ(store.GetLoadError(), "Line holds a NUL byte");
}

TEST(LineListCls, AddedLinesAppearOnlyAfterBuildIndex)
{
    LineListCls store;
    EXPECT_EQ(store.AddLine(5, "G0 X1"), 6);
    EXPECT_EQ(store.AddFormattedLine("G1 X%d Y%.1f", 2, 3.5), 11);
    EXPECT_EQ(store.GetLineCount(), 0);
    EXPECT_EQ(store.BuildIndex(), 2);
    EXPECT_EQ(LineOf(store, 1), "G1 X2 Y3.5");
    store.AddLine(2, "M2");
    EXPECT_EQ(store.GetLineCount(), 2);
    EXPECT_EQ(store.BuildIndex(), 3);
    EXPECT_EQ(store.GetTotalSize(), 6 + 11 + 3);
}

TEST(LineListCls, LongLinesAddedToAPartlyFilledBlockStartANewBlock)
{
    // The open block is nearly full when a long line comes: it must be closed
    // first rather than written past.
    LineListCls store;
    const std::string small(99, 'a');
    for (int i = 0; i < 2620; ++i) ASSERT_EQ(store.AddLine(99, small.data()), 100);
    const std::string big(200000, 'b');
    ASSERT_EQ(store.AddLine(200000, big.data()), 200001);
    const std::string huge(LineListCls::blockTextLimit, 'c');
    ASSERT_EQ(store.AddLine(LineListCls::blockTextLimit, huge.data()), LineListCls::blockTextLimit + 1);
    EXPECT_EQ(store.AddLine(LineListCls::blockTextLimit + 1, huge.data()), 0);
    ASSERT_EQ(store.BuildIndex(), 2622);
    EXPECT_EQ(store.GetLine(2620)->length, 200000);
    EXPECT_EQ(store.GetLine(2621)->length, LineListCls::blockTextLimit);
}

TEST(LineListCls, TextAddedAsStringReadsBackTheSame)
{
    const juce::String line = juce::String::fromUTF8("(Fr\xc3\xa4s\xc3\xa9 \xe2\x82\xac 5) G0 X1");
    LineListCls store;
    store.AddLineString(line);
    store.AddLineWide(L"(\x0160koda \x017E) G1");
    store.BuildIndex();
    EXPECT_EQ(store.GetLineText(0), line);
    EXPECT_EQ(store.GetLineText(1), juce::String(juce::CharPointer_UTF32(reinterpret_cast<const juce::juce_wchar*>(L"(\x0160koda \x017E) G1"))));

    // Nothing is cut: a long text is kept whole.
    const juce::String longLine = juce::String::repeatedString("X1 ", 400);
    store.AddLineString(longLine);
    store.BuildIndex();
    EXPECT_EQ(store.GetLineText(2), longLine);
}

TEST(LineListCls, GetTextMarksOnlyBlocksBeyondTheLimit)
{
    LineListCls store;
    const std::string line(1023, 'z');
    // 256 lines of 1,024 bytes fill one block exactly.
    for (int i = 0; i < 256 * 41; ++i) store.AddLine(1023, line.data());
    store.BuildIndex();
    ASSERT_EQ(store.GetBlockCount(), 41);
    const juce::String forty = store.GetText(40);
    EXPECT_TRUE(forty.endsWith("ERROR: MEMORY LIMIT"));
    EXPECT_EQ(forty.length(), 40 * 262144 + 19);
    const juce::String all = store.GetText(41);
    EXPECT_FALSE(all.endsWith("ERROR: MEMORY LIMIT"));
    EXPECT_EQ(all.length(), 41 * 262144);
}

TEST(LineListCls, InputStreamReadsBlockByBlock)
{
    LineListCls store;
    const std::string line(1023, 'q');
    for (int i = 0; i < 300; ++i) store.AddLine(1023, line.data());
    store.BuildIndex();
    ASSERT_EQ(store.GetBlockCount(), 2);
    LineListCls::InputStream in(&store);
    EXPECT_EQ(in.getTotalLength(), 300 * 1024);
    std::vector<char> buffer(400000);
    EXPECT_EQ(in.read(buffer.data(), 400000), 262144);   // never across a block boundary
    EXPECT_EQ(in.read(buffer.data(), 400000), 44 * 1024);
    EXPECT_TRUE(in.isExhausted());
    EXPECT_EQ(in.read(buffer.data(), 10), -1);
    EXPECT_TRUE(in.setPosition(262140));
    EXPECT_EQ(in.read(buffer.data(), 10), 4);
}

TEST(LineListCls, CopyFromAndClearFreeAttachments)
{
    LineListCls store;
    store.LoadFromMemory("a\nb\n", 4, L"/tmp/x.nc");
    store.BuildIndex();
    LineVertexRange* first = store.NewRange(0, 3);
    first->next = store.NewRange(3, 2);
    store.GetLine(0)->attachment = first;
    EXPECT_GT(store.GetRangeMemorySize(), 0u);
    LineListCls copy;
    copy.CopyFrom(store);
    EXPECT_EQ(copy.GetLineCount(), 2);
    EXPECT_EQ(copy.GetLine(0)->attachment, nullptr);
    EXPECT_STREQ(copy.GetFileName(), L"/tmp/x.nc");
    EXPECT_EQ(store.BuildIndex(), 2);   // rebuilding frees the list (the leak check would tell)
    EXPECT_EQ(store.GetLine(0)->attachment, nullptr);
    EXPECT_EQ(store.GetRangeMemorySize(), 0u);
    store.GetLine(1)->attachment = store.NewRange(1, 1);
    store.Clear();
    EXPECT_EQ(store.GetRangeMemorySize(), 0u);
    EXPECT_EQ(store.GetFileName(), nullptr);
    EXPECT_EQ(store.GetTotalSize(), 0);
}

TEST(LineListCls, ARebuildWithoutNewTextKeepsTheRecordsAndDropsTheRanges)
{
    // The program window indexes a file it opens and the preview builder
    // indexes again before it runs: the second build must give the same lines
    // and leave no range of an earlier preview behind.
    LineListCls store;
    LoadText(store, "G0 X1\nG1 Y2\nM2\n");
    ASSERT_EQ(store.BuildIndex(), 3);
    const LineRecord* second = store.GetLine(1);
    store.GetLine(1)->attachment = store.NewRange(0, 2);
    EXPECT_EQ(store.BuildIndex(), 3);
    EXPECT_EQ(store.GetLine(1), second);
    EXPECT_EQ(store.GetLine(1)->attachment, nullptr);
    EXPECT_EQ(store.GetRangeMemorySize(), 0u);
    EXPECT_EQ(LineOf(store, 1), "G1 Y2");
    // New text is indexed, whether added line by line or copied with the store.
    store.AddLine(5, "G0 Z5");
    EXPECT_EQ(store.BuildIndex(), 4);
    EXPECT_EQ(LineOf(store, 3), "G0 Z5");
    LineListCls copy;
    copy.CopyFrom(store);
    copy.AddLine(3, "M30");
    EXPECT_EQ(copy.BuildIndex(), 5);
    EXPECT_EQ(LineOf(copy, 4), "M30");
    EXPECT_EQ(LineOf(copy, 0), "G0 X1");
}

TEST(LineListCls, SaveWritesTheTextBack)
{
    TempDir dir;
    LineListCls store;
    LoadFile(store, dir, "G0 X1\r\nG1 Y2");
    const juce::File out = dir.File("out.nc");
    EXPECT_EQ(store.SaveToFile(TempDir::Wide(out).c_str()), 0);
    EXPECT_EQ(out.loadFileAsString(), "G0 X1\r\nG1 Y2");
    EXPECT_EQ(store.SaveToFile(L"/nonexistent-folder/x.nc"), -1);
    // A save that cannot be finished leaves the old file as it was.
    const juce::File blocked = dir.File("blocked");
    ASSERT_TRUE(blocked.createDirectory());
    EXPECT_EQ(store.SaveToFile(TempDir::Wide(blocked).c_str()), -1);
    EXPECT_TRUE(blocked.isDirectory());
    EXPECT_EQ(dir.folder.getFile().getNumberOfChildFiles(juce::File::findFiles), 2);   // program.nc, out.nc
    LineListCls missing;
    EXPECT_EQ(missing.LoadFromWidePath(L"/nonexistent-folder/x.nc"), -1);
}

TEST(LineListCls, LargeProgramsIndexLikeSmallOnes)
{
    // Past a few megabytes the text and the index live in big regions; what
    // readers see must not change, from a file, from memory, or copied.
    std::string text;
    for (int i = 0; i < 200000; ++i) text += "G1 X" + std::to_string(i) + " Y-1.5\r\n";
    text += "M30";
    ASSERT_GT(text.size(), BigBuffer::mapThreshold);
    TempDir dir;
    for (int fromFile = 0; fromFile < 2; ++fromFile)
    {
        LineListCls store;
        ASSERT_EQ(fromFile ? LoadFile(store, dir, text) : LoadText(store, text), static_cast<int>(text.size()));
        ASSERT_EQ(store.BuildIndex(), 200001);
        EXPECT_EQ(LineOf(store, 0), "G1 X0 Y-1.5");
        EXPECT_EQ(LineOf(store, 131072), "G1 X131072 Y-1.5");
        EXPECT_EQ(LineOf(store, 200000), "M30");
        int length = 0;
        for (int k = 0; k + 1 < store.GetBlockCount(); ++k)
        {
            const char* b = store.GetBlock(k, length);
            EXPECT_EQ(b[length - 1], '\n');
            EXPECT_EQ(b[length], 0);
        }
        LineListCls copy;
        copy.CopyFrom(store);
        EXPECT_EQ(copy.GetLineCount(), 200001);
        EXPECT_EQ(LineOf(copy, 199999), "G1 X199999 Y-1.5");
        store.AddLine(2, "M2");
        EXPECT_EQ(store.BuildIndex(), 200002);
        EXPECT_EQ(LineOf(store, 200001), "M2");
    }
}

namespace
{
/// The lines a text holds: split at line feeds, a CR before a line feed
/// dropped, text after the last line feed a line of its own.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size())
    {
        size_t lf = text.find('\n', start);
        if (lf == std::string::npos) { lines.push_back(text.substr(start)); break; }
        size_t end = lf;
        if (end > start && text[end - 1] == '\r') --end;
        lines.push_back(text.substr(start, end - start));
        start = lf + 1;
    }
    return lines;
}

std::vector<std::string> IndexedLines(const LineListCls& store)
{
    std::vector<std::string> lines;
    for (int i = 0; i < store.GetLineCount(); ++i)
    {
        const LineRecord* r = store.GetLine(i);
        int length = 0;
        const char* block = store.GetBlock(r->block, length);
        if (block == nullptr || r->offset + r->length > length) return { "<record past its block>" };
        lines.emplace_back(block + r->offset, static_cast<size_t>(r->length));
    }
    return lines;
}

std::string Repeat(const std::string& piece, int times)
{
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}
}

TEST(LineListCls, ALoadIndexesItsLinesAsAFullBuildDoes)
{
    // A load into an empty store indexes its blocks as it reads them, with
    // room for the lines its first block foretells: programs whose first
    // block is unlike the rest must index as fully and as exactly. (The long
    // lines end at the block marks: a line running more than 511 bytes past
    // one fails the load.)
    struct Case { const char* name; std::string text; };
    const Case cases[] = {
        { "like lines, CR LF, no final line feed", Repeat("G1 X12.5 Y-3\r\n", 300000) + "M30" },
        { "long lines first, then short ones", Repeat(std::string(1023, 'L') + "\n", 256) + Repeat("X\n", 200000) },
        { "empty lines first, then long ones", Repeat("\n", 294912) + Repeat(std::string(1023, 'W') + "\n", 2000) },
        { "one line in the first block", std::string(262143, 'A') + "\n" + Repeat("G0\r\n", 100000) },
    };
    TempDir dir;
    for (const Case& c : cases)
        for (int size : { 16, LineListCls::blockBulkSize })
            for (int fromFile = 0; fromFile < 2; ++fromFile)
            {
                SCOPED_TRACE(testing::Message() << c.name << ", " << size << "-byte blocks" << (fromFile ? ", file" : ", memory"));
                const std::vector<std::string> expected = SplitLines(c.text);
                LineListCls store(size);
                if (fromFile)
                {
                    const juce::File f = dir.File("program.nc");
                    ASSERT_TRUE(f.replaceWithData(c.text.data(), c.text.size()));
                    ASSERT_EQ(store.LoadFromPath(f.getFullPathName()), static_cast<int>(c.text.size()));
                }
                else
                    ASSERT_EQ(store.LoadFromMemory(c.text.data(), static_cast<int64_t>(c.text.size()), nullptr),
                              static_cast<int>(c.text.size()));
                EXPECT_EQ(store.GetLineCount(), 0);   // unseen until the build
                ASSERT_EQ(store.BuildIndex(), static_cast<int>(expected.size()));
                EXPECT_TRUE(IndexedLines(store) == expected);
                // Text added afterwards makes the next build index everything again.
                store.AddLine(3, "M30");
                ASSERT_EQ(store.BuildIndex(), static_cast<int>(expected.size()) + 1);
                EXPECT_EQ(LineOf(store, static_cast<int>(expected.size())), "M30");
                EXPECT_EQ(LineOf(store, static_cast<int>(expected.size()) - 1), expected.back());
            }
}

TEST(LineListCls, OnlyALoadIntoAnEmptyStoreKeepsItsOwnIndex)
{
    // Loads append: what a second load or earlier added lines bring is
    // indexed with the text in front of it, in the order of the blocks.
    TempDir dir;
    const juce::File a = dir.File("a.nc"), b = dir.File("b.nc");
    ASSERT_TRUE(a.replaceWithData("A1\nA2\n", 6));
    ASSERT_TRUE(b.replaceWithData("B1\r\nB2", 6));
    LineListCls store;
    ASSERT_EQ(store.LoadFromPath(a.getFullPathName()), 6);
    ASSERT_EQ(store.LoadFromPath(b.getFullPathName()), 6);
    ASSERT_EQ(store.BuildIndex(), 4);
    EXPECT_EQ(IndexedLines(store), (std::vector<std::string>{ "A1", "A2", "B1", "B2" }));

    LineListCls added;
    added.AddLine(2, "C1");
    ASSERT_EQ(added.LoadFromPath(a.getFullPathName()), 6);
    ASSERT_EQ(added.BuildIndex(), 3);
    EXPECT_EQ(IndexedLines(added), (std::vector<std::string>{ "A1", "A2", "C1" }));

    // A load that fails half way leaves nothing behind for the next one.
    LineListCls failed;
    const std::string tooLong = Repeat("G1 X1\n", 60000) + std::string(300000, 'x') + "\nM30\n";
    const juce::File c = dir.File("c.nc");
    ASSERT_TRUE(c.replaceWithData(tooLong.data(), tooLong.size()));
    EXPECT_EQ(failed.LoadFromPath(c.getFullPathName()), 0);
    EXPECT_EQ(failed.GetLoadError(), "Line 60001 is too long");
    EXPECT_EQ(failed.BuildIndex(), 0);
    ASSERT_EQ(failed.LoadFromPath(a.getFullPathName()), 6);
    ASSERT_EQ(failed.BuildIndex(), 2);
    EXPECT_EQ(IndexedLines(failed), (std::vector<std::string>{ "A1", "A2" }));
}

TEST(LineListCls, BuildIndexStopsWhenItsThreadIsAskedToExit)
{
    // The preview builder indexes on a worker thread; a stop request ends the
    // walk early with a count that is not the whole program.
    LineListCls store;
    const std::string line(99, 'a');
    for (int i = 0; i < 5000; ++i) store.AddLine(99, line.data());
    struct Indexer : juce::Thread
    {
        explicit Indexer(LineListCls& s) : juce::Thread("indexer"), store(s) {}
        void run() override
        {
            signalThreadShouldExit();
            result = store.BuildIndex();
        }
        LineListCls& store;
        int result = 1;
    } indexer(store);
    indexer.startThread();
    ASSERT_TRUE(indexer.waitForThreadToExit(10000));
    EXPECT_LE(indexer.result, 0);
    EXPECT_LT(store.GetLineCount(), 5000);
    EXPECT_EQ(store.BuildIndex(), 5000);   // the message thread is never asked to stop
}

// The pre-scan's count of plain lines takes whole blocks at once where
// indexing found nothing in them that could stop it. Every start, length and
// block size must count as judging line by line does: a line stops the count
// when its first byte after blanks and tabs (of the first `limit`) is "O",
// "o", "%", a control byte or above 0x7D, or when it is blank that far but
// longer.
TEST(LineListCls, PlainLineRunsCountAsLineByLine)
{
    auto judge = [](const std::string& line, int limit, bool& blank) {
        const int end = std::min(static_cast<int>(line.size()), limit);
        int j = 0;
        while (j < end && (line[j] == ' ' || line[j] == '\t')) ++j;
        blank = j == end;
        if (blank) return static_cast<int>(line.size()) <= end;
        const unsigned char c = static_cast<unsigned char>(line[j]);
        return c > ' ' && c <= 0x7D && c != 'O' && c != 'o' && c != '%';
    };
    struct Case { const char* name; std::vector<std::string> lines; };
    const Case cases[] = {
        { "all plain", { "G0 X1", "G1 X2 Y3", "F100", "G1 X4", "G1 X5 Y6", "G1 X7", "M30" } },
        { "blank lines first", { "", "   ", "", "G1 X1", "", "G1 X2", "G1 X3", "G1 X4" } },
        { "a definition midway", { "G1 X1", "G1 X2", "G1 X3", "O100", "G1 X4", "G1 X5", "o<s> sub", "G1 X6" } },
        { "O, o and % inside lines", { "G1 X1 (TOOL)", "G1 X2 (go)", "G1 X3 (50%)", "G1 X4", "G1 X5" } },
        { "tabs and indents", { "\tG1 X1", "  G1 X2", "\t O1", "G1 X3", "G1\tX4" } },
        { "bytes above 0x7D", { "G1 X1", "\xB0 C", "G1 X2 (\xB0)", "~", "G1 X3" } },
        { "control bytes", { "G1 X1", "\x01G1", "G1 X2\x02", "\vG1", "G1 X3" } },
        { "long blank lines", { "G1 X1", std::string(20, ' '), "G1 X2", std::string(30, ' ') + "G1", "G1 X3" } },
        { "percent line", { "%", "G1 X1", "G1 X2", "%", "G1 X3" } },
    };
    for (const Case& c : cases)
        for (int size : { 16, 48, 4096 })
            for (int crlf = 0; crlf < 2; ++crlf)
                for (int how = 0; how < 2; ++how)
                {
                    std::string text;
                    for (const std::string& line : c.lines) text += line + (crlf ? "\r\n" : "\n");
                    LineListCls store(size);
                    if (how == 0) { ASSERT_EQ(LoadText(store, text), static_cast<int>(text.size())); }
                    else
                        for (const std::string& line : c.lines)
                            ASSERT_GT(store.AddLine(static_cast<int>(line.size()), line.data()), 0);
                    const int n = store.BuildIndex();
                    ASSERT_EQ(n, static_cast<int>(c.lines.size()));
                    for (int limit : { 12, 511 })
                        for (int first = 0; first <= n; ++first)
                            for (int most : { 1, 3, n + 1 })
                            {
                                SCOPED_TRACE(testing::Message() << c.name << ", " << size << "-byte blocks, crlf " << crlf
                                                                << ", load " << how << ", limit " << limit << ", from "
                                                                << first << ", at most " << most);
                                int expected = 0;
                                bool expectedWorded = false;
                                for (int i = first; i < n && expected < most; ++i)
                                {
                                    bool blank = false;
                                    if (!judge(c.lines[static_cast<size_t>(i)], limit, blank)) break;
                                    expectedWorded = expectedWorded || !blank;
                                    ++expected;
                                }
                                bool worded = false;
                                EXPECT_EQ(store.CountPlainLines(first, most, limit, worded), expected);
                                EXPECT_EQ(worded, expectedWorded);
                            }
                }
}

// Text no file holds stays marked as such until it is a file's again, and a
// copy kept aside (a program put back after a failed import) keeps the mark.
TEST(LineListCls, TheUnsavedMarkLastsUntilTheTextIsAFilesOrGone)
{
    LineListCls store;
    LoadText(store, "G0 X1\nM30\n");
    store.SetFileName(L"/tmp/a.nc");
    store.MarkUnsaved("/tmp/a.nc");
    EXPECT_TRUE(store.IsUnsaved());
    EXPECT_EQ(store.GetFileName(), nullptr) << "the file does not hold the text";
    EXPECT_EQ(store.GetUnsavedOrigin(), "/tmp/a.nc");

    LineListCls kept;
    kept.CopyFrom(store);
    EXPECT_TRUE(kept.IsUnsaved());
    EXPECT_EQ(kept.GetUnsavedOrigin(), "/tmp/a.nc");

    store.SetFileName(L"/tmp/b.nc");
    EXPECT_FALSE(store.IsUnsaved()) << "saved as b.nc";
    kept.Clear();
    EXPECT_FALSE(kept.IsUnsaved());
    EXPECT_EQ(kept.GetUnsavedOrigin(), "");
}
