#include "InterpTestSupport.h"
#include "interpreter/tables/CoordSystemTable.h"
#include "interpreter/tables/ToolTable.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <vector>

using InterpTest::TempDir;

namespace
{
juce::File WriteFile(const TempDir& dir, const char* name, const char* text)
{
    const juce::File f = dir.File(name);
    f.replaceWithText(text);
    return f;
}

// The bytes as given (replaceWithText writes CR LF line ends).
juce::File WriteBytes(const TempDir& dir, const char* name, const std::string& text)
{
    const juce::File f = dir.File(name);
    f.replaceWithData(text.data(), text.size());
    return f;
}
}

TEST(ToolTable, LoadReadsTheWordsOfEachLine)
{
    TempDir dir;
    const juce::File f = WriteFile(dir, "ToolTable.txt",
        "T0 D1\n"
        "T301 D1\n"
        "T-1 D1\n"
        "T5 D3 Qx\n"
        "T6 D3 ;drill 6 mm\n"
        ";T7 D2\n"
        "T8 X1.5 Z-12.25 D6 I1 J2 Q3 Y;bad\n"
        "T9 x1 z-2 d4 q2.6\n"
        "D9 X1\n"
        "T10 D1 K5\n");
    ToolTable t;
    t.GetEntry(100)->number = 100;   // a tool the file does not name stays
    EXPECT_EQ(t.Load(TempDir::Wide(f).c_str()), 4);
    EXPECT_EQ(t.GetEntry(0)->number, 0);
    EXPECT_EQ(t.GetEntry(5)->number, -1);
    EXPECT_EQ(t.GetEntry(6)->D, 3);
    EXPECT_STREQ(t.GetEntry(6)->comment, "drill 6 mm");
    EXPECT_EQ(t.GetEntry(6)->offset.axis[2], 0);
    EXPECT_EQ(t.GetEntry(7)->number, 7);
    EXPECT_EQ(t.GetEntry(7)->D, 2);
    EXPECT_EQ(t.GetEntry(8)->number, -1);    // Y has no number
    EXPECT_EQ(t.GetEntry(9)->offset.axis[2], -2);
    EXPECT_EQ(t.GetEntry(9)->Q, 3);
    EXPECT_EQ(t.GetEntry(10)->number, -1);   // K is no tool word
    EXPECT_EQ(t.GetEntry(100)->number, 100);
    EXPECT_EQ(t.GetEntry(301), nullptr);
    EXPECT_EQ(t.GetEntry(-1), nullptr);
    EXPECT_EQ(t.Load(L"/nonexistent-folder/ToolTable.txt"), -1);
}

TEST(ToolTable, ALongLineIsReadWholeNeverAsPiecesOfLines)
{
    // Pieces of a long line read as lines of their own would make a tool out
    // of the tail of another line's comment, or lose the tail's words.
    TempDir dir;
    const std::string longLine = "T4 D2" + std::string(600, ' ') + "Z-3\n";
    const std::string longComment = "T5 D1;" + std::string(505, 'c') + "T6 D9\n";
    const juce::File f = WriteFile(dir, "ToolTable.txt", (longLine + longComment).c_str());
    ToolTable t;
    EXPECT_EQ(t.Load(TempDir::Wide(f).c_str()), 2);
    EXPECT_EQ(t.GetEntry(4)->offset.axis[2], -3);
    EXPECT_EQ(t.GetEntry(5)->number, 5);
    EXPECT_EQ(std::strlen(t.GetEntry(5)->comment), 39u);
    EXPECT_EQ(t.GetEntry(6)->number, -1);
}

TEST(ToolTable, SaveAndLoadRoundTripEveryValueExactly)
{
    TempDir dir;
    const juce::File f = dir.File("ToolTable.txt");
    ToolTable t;
    t.Load(TempDir::Wide(f).c_str());   // the file name to save to
    ToolTableEntry* e = t.GetEntry(3);
    e->number = 3;
    e->D = 6.0;
    e->offset.Set(0.1, -1.0 / 3.0, -12.5, 1e-9, 123456.789012345, 0, 0, 0, 0);
    e->I = 0.30000000000000004;
    e->J = -2;
    e->Q = 4;
    std::strcpy(e->comment, "End mill");
    t.GetEntry(0)->number = 0;
    ASSERT_TRUE(t.Save());
    EXPECT_TRUE(f.loadFileAsString().startsWith("T0 D0.0 X0.0"));
    EXPECT_TRUE(f.loadFileAsString().contains("\nT3 D6.0 X0.1 Y-0.3333333333333333 Z-12.5 A0.000000001 "));
    EXPECT_TRUE(f.loadFileAsString().endsWith(" Q4;End mill\n"));

    ToolTable back;
    EXPECT_EQ(back.Load(TempDir::Wide(f).c_str()), 2);
    const ToolTableEntry* r = back.GetEntry(3);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(r->offset.axis[i], e->offset.axis[i]) << i;
    EXPECT_EQ(r->I, e->I);
    EXPECT_EQ(r->J, -2);
    EXPECT_EQ(r->Q, 4);
    EXPECT_STREQ(r->comment, "End mill");
}

// A comment cut at its length or at a zero byte right after a carriage
// return would lose that byte to the written line's end: the tool read back
// from what was written must be the tool that was read.
TEST(ToolTable, ACommentCutAfterACarriageReturnReadsBackTheSame)
{
    auto read = [](ToolTable& table, std::string text) {
        FILE* in = fmemopen(&text[0], text.size(), "rb");
        const int n = table.Read(in);
        std::fclose(in);
        return n;
    };
    struct Case { std::string line; const char* comment; };
    const Case cases[] = {
        { std::string("T1;\r") + '\0' + "tail\n", "" },
        { "T2;" + std::string(38, 'c') + "\rtail\n", "cccccccccccccccccccccccccccccccccccccc" },
        { "T3;a\rb\n", "a\rb" },   // inside a comment it stays
    };
    for (const Case& c : cases)
    {
        const int n = c.line[1] - '0';
        SCOPED_TRACE(n);
        ToolTable t, back;
        ASSERT_EQ(read(t, c.line), 1);
        EXPECT_STREQ(t.GetEntry(n)->comment, c.comment);
        char* buffer = nullptr;
        size_t length = 0;
        FILE* out = open_memstream(&buffer, &length);
        ASSERT_TRUE(t.Write(out));
        std::fclose(out);
        const std::string written(buffer, length);
        std::free(buffer);
        ASSERT_EQ(read(back, written), 1);
        EXPECT_STREQ(back.GetEntry(n)->comment, c.comment);
    }
}

// Read and Write (memory streams) must be Load and Save without the file:
// the same entries, unreadable lines and kept lines, the same text written.
TEST(ToolTable, StreamsReadAndWriteAsTheFileDoes)
{
    const std::string tools = "; my tools\nT1 D6 Z-12.5;end mill\nT3 D 2.0 Z-5\n\nT2 D1e1\r\nN3 X1\n  \nT300 Q7";
    const std::string systems = "; offsets\nN1 X1 Y-2.5 R45\nN2 X 1\nN300 Z3\nT1 D3\n";
    TempDir dir;
    auto memory = [](auto& table, const std::string& text, std::string& written) {
        FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
        const int n = table.Read(in);
        std::fclose(in);
        char* buffer = nullptr;
        size_t length = 0;
        FILE* out = open_memstream(&buffer, &length);
        EXPECT_TRUE(table.Write(out));
        std::fclose(out);
        written.assign(buffer, length);
        std::free(buffer);
        return n;
    };
    {
        ToolTable fromFile, fromMemory;
        const juce::File f = WriteBytes(dir, "ToolTable.txt", tools);
        const int n = fromFile.Load(TempDir::Wide(f).c_str());
        ASSERT_TRUE(fromFile.Save());
        std::string written;
        EXPECT_EQ(memory(fromMemory, tools, written), n);
        EXPECT_EQ(written, f.loadFileAsString().toStdString());
        EXPECT_NE(fromMemory.Unreadable(3), nullptr);
        EXPECT_EQ(fromMemory.Kept().All().size(), fromFile.Kept().All().size());
    }
    {
        CoordSystemTable fromFile, fromMemory;
        const juce::File f = WriteBytes(dir, "CoordinateSystem.txt", systems);
        const int n = fromFile.Load(TempDir::Wide(f).c_str());
        ASSERT_TRUE(fromFile.Save());
        std::string written;
        EXPECT_EQ(memory(fromMemory, systems, written), n);
        EXPECT_EQ(written, f.loadFileAsString().toStdString());
        EXPECT_NE(fromMemory.Unreadable(2), nullptr);
    }
    ToolTable t;
    EXPECT_EQ(t.Read(nullptr), -1);
}

TEST(ToolTable, ANotFiniteValueNeverMakesTheToolVanish)
{
    TempDir dir;
    const juce::File f = dir.File("ToolTable.txt");
    ToolTable t;
    t.Load(TempDir::Wide(f).c_str());
    ToolTableEntry* e = t.GetEntry(12);
    e->number = 12;
    e->D = 3;
    e->offset.axis[2] = std::numeric_limits<double>::quiet_NaN();
    e->offset.axis[0] = std::numeric_limits<double>::infinity();
    ASSERT_TRUE(t.Save());
    ToolTable back;
    EXPECT_EQ(back.Load(TempDir::Wide(f).c_str()), 1);
    EXPECT_EQ(back.GetEntry(12)->number, 12);
    EXPECT_EQ(back.GetEntry(12)->D, 3);
    EXPECT_EQ(back.GetEntry(12)->offset.axis[2], 0);
    EXPECT_EQ(back.GetEntry(12)->offset.axis[0], 0);
}

TEST(ToolTable, SaveReportsFailureAndReplacesTheFileOnlyWhole)
{
    TempDir dir;
    const juce::File f = WriteFile(dir, "ToolTable.txt", "T1 D5\n");
    ToolTable t;
    t.Load(TempDir::Wide(f).c_str());
    t.GetEntry(2)->number = 2;
    // No folder for the file: the save says so instead of losing the table quietly.
    ToolTable elsewhere;
    elsewhere.Load(L"/nonexistent-folder/ToolTable.txt");
    EXPECT_FALSE(elsewhere.Save());
    // No temporary file is left behind after a good save either.
    ASSERT_TRUE(t.Save());
    EXPECT_EQ(dir.folder.getFile().getNumberOfChildFiles(juce::File::findFiles), 1);
    EXPECT_TRUE(f.loadFileAsString().startsWith("T1 D5.0"));
    // An empty table writes an empty file.
    ToolTable empty;
    empty.Load(TempDir::Wide(f).c_str());
    for (int i = 0; i < ToolTable::toolCount; ++i) empty.GetEntry(i)->number = -1;
    ASSERT_TRUE(empty.Save());
    EXPECT_EQ(f.getSize(), 0);
}

TEST(CoordSystemTable, LoadSaveAndRoundTrip)
{
    TempDir dir;
    const juce::File f = WriteFile(dir, "CoordinateSystem.txt",
        "N0 X1\nN301 X1\nN2 X10 Y-5 R30\nN300 Z0.125\nN4 X1 T2\n");
    CoordSystemTable c;
    EXPECT_EQ(c.Load(TempDir::Wide(f).c_str()), 2);
    EXPECT_EQ(c.GetEntry(2)->number, 2);
    EXPECT_EQ(c.GetEntry(2)->offset.axis[1], -5);
    EXPECT_EQ(c.GetEntry(2)->R, 30);
    EXPECT_EQ(c.GetEntry(300)->offset.axis[2], 0.125);
    EXPECT_EQ(c.GetEntry(4)->number, -1);
    EXPECT_EQ(c.GetEntry(0), nullptr);
    EXPECT_EQ(c.GetEntry(301), nullptr);

    c.GetEntry(2)->offset.axis[0] = 2.0 / 3.0;
    c.GetEntry(2)->R = std::numeric_limits<double>::quiet_NaN();
    ASSERT_TRUE(c.Save());
    // The lines of systems 0 and 301 cannot be read: they stay where they were.
    EXPECT_TRUE(f.loadFileAsString().startsWith("N0 X1\r\nN301 X1\r\nN2 X0.6666666666666666 Y-5.0 Z0.0 "));
    CoordSystemTable back;
    EXPECT_EQ(back.Load(TempDir::Wide(f).c_str()), 2);
    EXPECT_EQ(back.GetEntry(2)->offset.axis[0], 2.0 / 3.0);
    EXPECT_EQ(back.GetEntry(2)->R, 0);
    CoordSystemTable copy;
    copy.CopyFrom(back);
    EXPECT_EQ(copy.GetEntry(300)->offset.axis[2], 0.125);
    EXPECT_STREQ(copy.GetFileName(), back.GetFileName());
}

// A line that cannot be read leaves its tool unusable rather than a tool of
// length 0, and it and every comment survive the table's rewrite in place.
TEST(ToolTable, ALineThatCannotBeReadIsKeptAndItsToolIsUnreadable)
{
    TempDir dir;
    const juce::File f = WriteBytes(dir, "ToolTable.txt",
        "; my tools\n"
        "T1 D6 Z-10\n"
        "\n"
        "; T5 is the 2 mm drill\n"
        "T3 D 2.0 Z-5\n"
        "T4 D1e1 Z-2.5E1\n"
        "T2 D1\n"
        "T2 D x\n"
        ";T6 D x\n"
        "Tx9 D1\n");
    ToolTable t;
    EXPECT_EQ(t.Load(TempDir::Wide(f).c_str()), 3);
    ASSERT_NE(t.Unreadable(3), nullptr);
    EXPECT_EQ(t.Unreadable(3)->number, 5);
    EXPECT_EQ(t.Unreadable(3)->text, "T3 D 2.0 Z-5");
    EXPECT_EQ(t.GetEntry(3)->number, -1);
    EXPECT_EQ(t.GetEntry(4)->D, 10);                  // exponents read whole
    EXPECT_EQ(t.GetEntry(4)->offset.axis[2], -25);
    EXPECT_NE(t.Unreadable(2), nullptr) << "the file's last word on tool 2 cannot be read";
    EXPECT_EQ(t.GetEntry(2)->number, -1);
    EXPECT_EQ(t.Unreadable(1), nullptr);
    EXPECT_EQ(t.Unreadable(5), nullptr) << "a comment that mentions a tool is only a comment";
    EXPECT_EQ(t.Unreadable(6), nullptr);

    ASSERT_TRUE(t.Save());
    const std::string rest = " A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 I0.0 J0.0 Q0\n";
    // Tool 2's readable line, which the unreadable one overrides, is kept too.
    EXPECT_EQ(f.loadFileAsString().toStdString(),
              "; my tools\n"
              "T1 D6.0 X0.0 Y0.0 Z-10.0" + rest +
              "T2 D1\n"
              "T2 D x\n"
              "\n"
              "; T5 is the 2 mm drill\n"
              "T3 D 2.0 Z-5\n"
              "T4 D10.0 X0.0 Y0.0 Z-25.0" + rest +
              ";T6 D x\n"
              "Tx9 D1\n");

    // Setting the tool again makes it usable; its old line still comes first,
    // so the new one is what the next load reads.
    t.GetEntry(3)->number = 3;
    t.GetEntry(3)->D = 2;
    EXPECT_EQ(t.Unreadable(3), nullptr);
    ASSERT_TRUE(t.Save());
    ToolTable back;
    EXPECT_EQ(back.Load(TempDir::Wide(f).c_str()), 4);
    EXPECT_EQ(back.Unreadable(3), nullptr);
    EXPECT_EQ(back.GetEntry(3)->D, 2);
    EXPECT_NE(back.Unreadable(2), nullptr);
    ToolTable copy;
    copy.CopyFrom(t);
    EXPECT_NE(copy.Unreadable(2), nullptr);
}

TEST(CoordSystemTable, ALineThatCannotBeReadIsKeptAndItsSystemIsUnreadable)
{
    TempDir dir;
    const juce::File f = WriteBytes(dir, "CoordinateSystem.txt", "; work holding\nN1 X1e2\nN2 X 10\n");
    CoordSystemTable c;
    EXPECT_EQ(c.Load(TempDir::Wide(f).c_str()), 1);
    EXPECT_EQ(c.GetEntry(1)->offset.axis[0], 100);
    ASSERT_NE(c.Unreadable(2), nullptr);
    EXPECT_EQ(c.Unreadable(2)->number, 3);
    ASSERT_TRUE(c.Save());
    EXPECT_EQ(f.loadFileAsString().toStdString(),
              "; work holding\nN1 X100.0 Y0.0 Z0.0 A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 R0.0\nN2 X 10\n");
}

// Two lines for one tool: the later counts, as it always did, and the
// earlier is named and kept where it was, so that a rewrite loses nothing the
// file said. It goes with its tool when the tool is deleted, and never brings
// a deleted tool back.
TEST(ToolTable, AnEarlierLineOfAToolDefinedAgainIsNamedAndKept)
{
    TempDir dir;
    const juce::File f = WriteBytes(dir, "ToolTable.txt",
        "T1 D6 Z-10;first\n"
        "; shop note\n"
        "T2 D3\n"
        "T1 D6 Z-12;second\n"
        "T2 D3\n"
        "T2 D4\n");
    ToolTable t;
    EXPECT_EQ(t.Load(TempDir::Wide(f).c_str()), 5);
    EXPECT_EQ(t.GetEntry(1)->offset.axis[2], -12);
    EXPECT_STREQ(t.GetEntry(1)->comment, "second");
    EXPECT_EQ(t.GetEntry(2)->D, 4);
    EXPECT_EQ(t.Unreadable(1), nullptr);
    std::vector<std::string> superseded;
    for (const KeptTableLines::Line& l : t.Kept().All())
        if (l.supersededEntry >= 0)
            superseded.push_back(std::to_string(l.supersededEntry) + ": " + std::to_string(l.number) + " by "
                                 + std::to_string(l.laterNumber) + " " + l.text);
    EXPECT_EQ(superseded, (std::vector<std::string>{ "1: 1 by 4 T1 D6 Z-10;first", "2: 3 by 5 T2 D3", "2: 5 by 6 T2 D3" }));

    // A program changes tool 1: the new value is written after the old lines,
    // and the next load reads the same tools and names the same lines.
    t.GetEntry(1)->offset.axis[2] = -13;
    ASSERT_TRUE(t.Save());
    const std::string rest = " A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 I0.0 J0.0 Q0";
    EXPECT_EQ(f.loadFileAsString().toStdString(),
              "T1 D6 Z-10;first\n"
              "T1 D6.0 X0.0 Y0.0 Z-13.0" + rest + ";second\n"
              "; shop note\n"
              "T2 D3\n"
              "T2 D3\n"
              "T2 D4.0 X0.0 Y0.0 Z0.0" + rest + "\n");
    ToolTable back;
    EXPECT_EQ(back.Load(TempDir::Wide(f).c_str()), 5);
    EXPECT_EQ(back.GetEntry(1)->offset.axis[2], -13);
    EXPECT_EQ(back.GetEntry(2)->D, 4);
    int named = 0;
    for (const KeptTableLines::Line& l : back.Kept().All()) named += l.supersededEntry >= 0;
    EXPECT_EQ(named, 3);

    // Tool 1 deleted: all its lines go, none comes back at the next load.
    back.GetEntry(1)->number = -1;
    ASSERT_TRUE(back.Save());
    EXPECT_EQ(f.loadFileAsString().indexOf("T1 "), -1) << f.loadFileAsString();
    ToolTable again;
    again.Load(TempDir::Wide(f).c_str());
    EXPECT_EQ(again.GetEntry(1)->number, -1);
    EXPECT_EQ(again.GetEntry(2)->D, 4);
    EXPECT_EQ(again.Unreadable(1), nullptr);
}

TEST(CoordSystemTable, AnEarlierLineOfASystemDefinedAgainIsNamedAndKept)
{
    TempDir dir;
    const juce::File f = WriteBytes(dir, "CoordinateSystem.txt", "N2 X1\nN1 X7\nN2 X5\n");
    CoordSystemTable c;
    EXPECT_EQ(c.Load(TempDir::Wide(f).c_str()), 3);
    EXPECT_EQ(c.GetEntry(2)->offset.axis[0], 5);
    ASSERT_EQ(c.Kept().All().size(), 1u);
    EXPECT_EQ(c.Kept().All()[0].supersededEntry, 2);
    EXPECT_EQ(c.Kept().All()[0].laterNumber, 3);
    ASSERT_TRUE(c.Save());
    const std::string rest = " Y0.0 Z0.0 A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 R0.0\n";
    EXPECT_EQ(f.loadFileAsString().toStdString(), "N1 X7.0" + rest + "N2 X1\nN2 X5.0" + rest);
}

// The entry's field holds only a comment's first bytes; the file keeps the
// whole comment through any rewrite, unless the comment itself was changed.
TEST(ToolTable, ARewriteKeepsEachCommentAsWritten)
{
    TempDir dir;
    const std::string longComment = "6 mm carbide end mill, 3 flutes, for aluminium only; ask before use";
    const juce::File f = WriteBytes(dir, "ToolTable.txt", "T1 D6 Z-12.5;" + longComment + "\nT2 D3;" + longComment + "\n");
    ToolTable t;
    ASSERT_EQ(t.Load(TempDir::Wide(f).c_str()), 2);
    EXPECT_EQ(std::strlen(t.GetEntry(1)->comment), 39u);
    t.GetEntry(1)->offset.axis[2] = -13;       // a program changes the tool's length
    std::strcpy(t.GetEntry(2)->comment, "drill");   // the dialog renames the other
    ASSERT_TRUE(t.Save());
    EXPECT_EQ(f.loadFileAsString().toStdString(),
              "T1 D6.0 X0.0 Y0.0 Z-13.0 A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 I0.0 J0.0 Q0;" + longComment + "\n"
              "T2 D3.0 X0.0 Y0.0 Z0.0 A0.0 B0.0 C0.0 U0.0 V0.0 W0.0 I0.0 J0.0 Q0;drill\n");
    ToolTable copy;
    copy.CopyFrom(t);
    ASSERT_TRUE(copy.Save());
    EXPECT_NE(f.loadFileAsString().indexOf(juce::String(longComment)), -1);
}

// A table kept elsewhere and linked into the profile is saved where it is:
// the link stays a link and the file keeps its permissions.
TEST(ToolTable, ASaveThroughALinkWritesTheLinkedFile)
{
    TempDir dir;
    const juce::File real = WriteFile(dir, "shared-tools.txt", "T1 D5\n");
    ASSERT_EQ(::chmod(real.getFullPathName().toRawUTF8(), 0640), 0);
    const juce::File link = dir.File("ToolTable.txt");
    ASSERT_TRUE(real.createSymbolicLink(link, true));
    ToolTable t;
    ASSERT_EQ(t.Load(TempDir::Wide(link).c_str()), 1);
    t.GetEntry(1)->D = 6;
    ASSERT_TRUE(t.Save());
    EXPECT_TRUE(link.isSymbolicLink());
    EXPECT_TRUE(real.loadFileAsString().startsWith("T1 D6.0 "));
    struct stat st;
    ASSERT_EQ(::stat(real.getFullPathName().toRawUTF8(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}
