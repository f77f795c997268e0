// The HPGL importer: the plotter commands as shapes in millimetres, whole
// programs against golden files, and plots that must not stop the import.
#include "ImportTestSupport.h"
#include "TempFolderTest.h"
#include "BytesRead.h"
#include "import/HPGL2GCode.h"
#include "import/HPGL2GCodeThread.h"
#include "interpreter/InterpCls.h"
#include "interpreter/reader/GCodeTables.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
double Round(double v)
{
    return std::round(v * 1e6) / 1e6 + 0.0;
}

struct Plot
{
    HPGL2GCode conv;
    explicit Plot(const std::string& text) { conv.Read(text.data(), text.size(), nullptr); }
    /// The paths of a pen's layer, each as "x,y,bulge x,y,bulge ...",
    /// repeated points joined as the writer joins them.
    std::vector<std::string> Paths(int pen)
    {
        std::vector<std::string> out;
        auto& layers = conv.Writer().GetLayers();
        auto it = layers.find(("Pen: " + juce::String(pen)).toStdString());
        if (it == layers.end()) return out;
        for (int i = 0; i < it->second->Count(); ++i)
        {
            ImportLayer one;
            one.AddPath(it->second->Path(i)->Clone());
            one.JoinPaths(0.0005);
            std::string s;
            for (const ImportVertex& v : one.Path(0)->Vertices())
            {
                char t[96];
                std::snprintf(t, sizeof(t), "%s%.4g,%.4g,%.4g", s.empty() ? "" : " ", Round(v.pos.X()), Round(v.pos.Y()), v.bulge);
                s += t;
            }
            out.push_back(s);
        }
        return out;
    }
};

std::string Program(const std::string& text, const ImportCADOptions& o = {})
{
    StringLinesSink out;
    HPGL2GCodeThread::ConvertText(text.data(), text.size(), o, out);
    return out.Joined();
}

class HpglImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitCodeTables();
        ImportTest::DefaultSettings();
    }
};

using Paths = std::vector<std::string>;
}

TEST_F(HpglImport, CommandsDrawTheirShapes)
{
    struct Case
    {
        const char* plot;
        int pen;
        Paths paths;
    };
    const double b22 = std::tan(M_PI / 8);
    char arc[64], arcBack[64];
    std::snprintf(arc, sizeof(arc), "10,0,%.4g 0,10,0", b22);
    std::snprintf(arcBack, sizeof(arcBack), "0,-10,%.4g 10,0,0", b22);
    const std::vector<Case> cases = {
        { "IN;SP1;PU0,0;PD400,0,400,400;PU;", 1, { "0,0,0 10,0,0 10,10,0" } },
        { "SP1;PD400,400;IN;SP1;PU0,0;PD40,0;", 1, { "0,0,0 1,0,0" } },
        { "IN;SP1;PU40,40;PD;PU;", 1, { "1,1,0" } },
        { "IN;SP1;PU400,400;CI100;", 1, { "10,12.5,1 10,7.5,1 10,12.5,0" } },
        { "IN;SP1;PU400,0;AA0,0,90;", 1, { arc } },
        { "IN;SP1;PU400,0;AA0,0,-90;", 1, { arcBack } },
        { "IN;SP1;RO90;PU0,0;PD400,0;", 1, { "0,0,0 0,10,0" } },
        { "IN;SP1;PS7200,10000;PU0,0;PD400,0;", 1, { "0,0,0 0,10,0" } },
        { "IN;SP1;IP0,0,4000,4000;SC0,100,0,100;PU0,0;PD100,100;", 1, { "0,0,0 100,100,0" } },
        { "IN;SP1;PU0,0;PD;PA10,20,30;PU;", 1, { "0,0,0 0.25,0.5,0" } },
        { "IN;SP2;PU0,0;RR400,200;", 2, { "0,0,0 0,5,0 10,5,0 10,0,0 0,0,0" } },
        { "IN;SP3;PU0,0;PM0;PD400,0,400,400;PM2;EP;", 3, { "0,0,0 10,0,0 10,10,0" } },
        { "IN;SP1;PU0,0;PD40,0;DF;PR40,40;", 1, { "0,0,0 1,0,0", "1,0,0 2,1,0" } },
    };
    for (const Case& c : cases)
    {
        Plot p(c.plot);
        EXPECT_EQ(p.Paths(c.pen), c.paths) << c.plot;
    }
}

TEST_F(HpglImport, UnknownInstructionsAreSkippedAndTheRestIsImported)
{
    // No line breaks; an unknown instruction ends at its ";", or after its
    // numbers where the line holds no ";" (the last one).
    Plot p("IN;SP1;PU0,0;QQ1,2,3;PD400,0;ZX;PU0,0;PD0,400;XYtext, 1;PU0,400\rXY12PD400,400");
    EXPECT_EQ(p.Paths(1), (Paths{ "0,0,0 10,0,0", "0,0,0 0,10,0", "0,10,0 10,10,0" }));
    const std::string program = Program("IN;SP1;PU0,0;QQ1,2,3;PD400,0;");
    EXPECT_EQ(program.rfind("%\n; HPGL: unknown instructions skipped: QQ (1)\n", 0), 0u) << program;
    EXPECT_NE(program.find("G01 X10.0"), std::string::npos);
}

TEST_F(HpglImport, LongLinesAreReadWhole)
{
    std::string plot = "IN;SP1;PU0,0;";
    for (int i = 1; i <= 2000; ++i) plot += "PD" + std::to_string(i * 40) + ",0;";
    Plot p(plot);
    const Paths paths = p.Paths(1);
    ASSERT_EQ(paths.size(), 2000u);
    EXPECT_EQ(paths.back(), "1999,0,0 2000,0,0");
}

TEST_F(HpglImport, BadValuesNeverBecomeNumbersThatAreNone)
{
    const char* plots[] = {
        "IN;SP1;SC0,0,0,100;PU0,0;PD100,100;",             // user window of no width
        "IN;SP1;SC0,0,0,0,2;PU0,0;PD100,100;",             // point factor 0
        "IN;SP1;PU400,0;AA0,0,99999999999;PD800,0;",      // huge sweep
        "IN;SP1;PU0,0;PD99999999999999999999999999999,5;",  // beyond any plot
        "IN;SP99999999999;RO90;RO90;RO90;RO99999999;PU0,0;PD40,40;",
        "IN;SP1;PU0,0;CI0;PD40,0;",                           // a circle of no radius
    };
    for (const char* plot : plots)
    {
        const std::string program = Program(plot);
        EXPECT_EQ(program.find("nan"), std::string::npos) << plot << "\n" << program;
        EXPECT_EQ(program.find("inf"), std::string::npos) << plot << "\n" << program;
        EXPECT_EQ(Interpreter::CheckGCode(0, juce::String(program), nullptr, nullptr), juce::String()) << plot;
    }
    EXPECT_NE(Program(plots[0]).find("; HPGL: 1 SC with an empty user window ignored"), std::string::npos);
}

// A number is read whole or the instruction refused with its line: the "1"
// of "1e12" drew a circle of radius 1, and an item that is no number drew to 0.
TEST_F(HpglImport, InstructionsWithNumbersNotReadWholeAreRefused)
{
    const struct
    {
        const char* plot;
        const char* note;
    } cases[] = {
        { "IN;SP1;PU400,400;CI1e12;PD800,400;", "CI1e12; line 1" },
        { "IN;SP1;PU400,400;\nCI1E+3;\nPD800,400;", "CI1E+3; line 2" },
        { "IN;SP1;PU400,400;\n\nPD1.2.3,400;PD800,400;", "PD1.2.3,400; line 3" },
        { "IN;SP1;PU400,400;PA1-2,5;PD800,400;", "PA1-2,5; line 1" },
        { "IN;SP1;PU400,400;PA4000000000,0;PD800,400;", "PA4000000000,0; line 1" },
        // Glued to what cannot follow a number, the "100" of "100nan" and
        // the "2" of "2abc" are no numbers either.
        { "IN;SP1;PU400,400;PD100,100nan;PU400,400;PD800,400;", "PD100,100nan; line 1" },
        { "IN;SP1;PU400,400;\nCI2abc;PD800,400;", "CI2abc; line 2" },
        { "IN;SP1;PU400,400;PA0,#5;PD800,400;", "PA0,#5; line 1" },
        // Right after the instruction there is no number at all.
        { "IN;SP1;PU400,400;\nPDnan000,0,nan000,nan000;PU400,400;PD800,400;", "PDnan000,0,nan000,nan000; line 2" },
    };
    for (const auto& c : cases)
    {
        // Nothing drawn by the refused instruction: the pen stays where it was.
        Plot p(c.plot);
        EXPECT_EQ(p.Paths(1), (Paths{ "10,10,0 20,10,0" })) << c.plot;
        const std::string program = Program(c.plot);
        EXPECT_NE(program.find(std::string("; HPGL: instruction with a number that is not read whole, not carried out: ") + c.note),
                  std::string::npos)
            << program;
    }
    // Numbers of instructions without effect change nothing: no message.
    EXPECT_EQ(Program("IN;SP1;VS1e3;PU400,400;PD800,400;").find("not read whole"), std::string::npos);
    // Parameters end at a terminator, the next instruction or a control
    // character: numbers still.
    Plot ends("IN;SP1;PU400,400PD800,400\tPU;\x1bPD;PU;");
    EXPECT_EQ(ends.Paths(1), (Paths{ "10,10,0 20,10,0", "20,10,0" }));
}

// A parameter left empty (a comma with no number on one side) leaves open
// what was meant: the instruction is refused with its line, where the
// empty ones were dropped and "PD,,;" even left a dot. A pen move's pairs
// are drawn and a lone last number named.
TEST_F(HpglImport, EmptyParametersAndOddCoordinatesAreNamed)
{
    const struct
    {
        const char* plot;
        const char* note;
    } cases[] = {
        { "IN;SP1;PU400,400;PD1,;PD800,400;", "instruction with an empty parameter, not carried out: PD1,; line 1" },
        { "IN;SP1;PU400,400;PD,1;PD800,400;", "instruction with an empty parameter, not carried out: PD,1; line 1" },
        { "IN;SP1;PU400,400;PD,,;PD800,400;PU;", "instruction with an empty parameter, not carried out: PD,,; line 1" },
        { "IN;SP1;PU400,400;\nPA0,,5;PD800,400;", "instruction with an empty parameter, not carried out: PA0,,5; line 2" },
        { "IN;SP1;PU400,400;CI,;PD800,400;", "instruction with an empty parameter, not carried out: CI,; line 1" },
        { "IN;SP1;PU400,400;PD800,400,5;PU;",
          "pen move with an odd number of coordinates, its last number not carried out: PD800,400,5; line 1" },
    };
    for (const auto& c : cases)
    {
        Plot p(c.plot);
        EXPECT_EQ(p.Paths(1), (Paths{ "10,10,0 20,10,0" })) << c.plot;
        const std::string program = Program(c.plot);
        EXPECT_NE(program.find(std::string("\n; HPGL: ") + c.note + "\n"), std::string::npos) << program;
    }
    // A lift refused for its numbers still lifts the pen: nothing is drawn
    // on the way to the next point.
    Plot lift("IN;SP1;PU400,400;PD800,400;PU,1200;PA800,800;PD1200,800;");
    EXPECT_EQ(lift.Paths(1), (Paths{ "10,10,0 20,10,0", "20,20,0 30,20,0" }));
    // Blanks beside the commas are separators, not empty parameters.
    const std::string blanks = Program("IN;SP1;PU 400 , 400 ;PD800 ,400, ;PD 800,800;");
    EXPECT_NE(blanks.find("empty parameter, not carried out: PD800 ,400, ;"), std::string::npos) << blanks;
    const std::string spaced = Program("IN;SP1;PU 400 , 400 ;PD800 ,400 ;PD 800,800;");
    EXPECT_EQ(spaced.find("HPGL:"), std::string::npos) << spaced;
    Plot p("IN;SP1;PU 400 , 400 ;PD800 ,400 ;PD 800,800;");
    EXPECT_EQ(p.Paths(1), (Paths{ "10,10,0 20,10,0", "20,10,0 20,20,0" }));
}

TEST_F(HpglImport, GoldenProgramPassesTheSyntaxCheck)
{
    const std::string plot =
        "\x1b.(;IN;DF;PS40000,30000;SP2;PU0,0;PD4000,0,4000,2000,0,2000,0,0;PU2000,1000;CI500;"
        "SP10;PU1000,3000;PD;AA1000,2500,180;PU;LBtext\x03;SP2;PR200,200;ER400,400;\n"
        "SP1;PA6000,0;PM0;PD8000,0,8000,2000;PM2;FP;PU;SP0;";
    ImportCADOptions o;
    o.FilePath = "plot.plt";
    o.UseToolChangePause = true;
    o.UseToolChange = true;
    const std::string program = Program(plot, o);
    const juce::File golden = ImportTest::DataFile("golden").getChildFile("hpgl_pens.nc");
    if (std::getenv("VT_UPDATE_GOLDEN") != nullptr) golden.replaceWithText(program, false, false, "\n");
    EXPECT_EQ(program, golden.loadFileAsString().toStdString());
    EXPECT_EQ(Interpreter::CheckGCode(0, juce::String(program), nullptr, nullptr), juce::String());
    // Layers of pens 10 and 2: "Pen: 10" comes first.
    EXPECT_LT(program.find("Layer: Pen: 1\n"), program.find("Layer: Pen: 10"));
    EXPECT_LT(program.find("Layer: Pen: 10"), program.find("Layer: Pen: 2"));
}

TEST_F(HpglImport, APlotThatCannotBeReadFails)
{
    ImportCADOptions o;
    o.FilePath = "/nonexistent/plot.plt";
    StringLinesSink out;
    EXPECT_FALSE(HPGL2GCodeThread::ConvertFile(o, out, nullptr));
    EXPECT_TRUE(out.lines.empty());
}

TEST_F(HpglImport, RepeatedArcsAtOnePlaceAreOrderedWithoutLosingAPath)
{
    // Found by the HPGL fuzzer: many arcs ending at nearly the same points.
    const std::string plot =
        "IN;AA8,0,9000;A0;AA0,0,/0;AR10,10,A0,0,/0;AR10,10,9000;AAS1;AACI1EA00;,9000;AAS1;AA8,0,9000;A0;AA0,0,90;"
        "AR10,9000;AAS1;AACI1EA00;,9000;AAS1;AA8,0,9000;A0;AA0,0,90;AR10,10,9000S1;AACI1EA00;AA0,0,90;";
    const std::string program = Program(plot);
    EXPECT_EQ(Interpreter::CheckGCode(0, juce::String(program), nullptr, nullptr), juce::String());
}

class HpglFiles : public TempFolderTest
{
};

// A file far larger than any plot is refused by its size, unread, and the
// reason names the file, its size and the limit.
TEST_F(HpglFiles, APlotFileBeyondTheLimitIsRefusedUnread)
{
    const juce::File file = dir.getChildFile("huge.plt");
    const juce::int64 size = HPGL2GCode::maxFileBytes + 1;
    ASSERT_TRUE(BytesRead::SparseFile(file.getFullPathName().toStdString(), "IN;SP1;PD0,0,400,400;PU;", size));
    ImportCADOptions o;
    o.FilePath = file.getFullPathName();
    StringLinesSink out;
    std::string why;
    const int64_t before = BytesRead::SoFar();
    EXPECT_FALSE(HPGL2GCodeThread::ConvertFile(o, out, nullptr, &why));
    if (before >= 0) EXPECT_LT(BytesRead::SoFar() - before, 1024 * 1024) << "the file was read";
    EXPECT_EQ(why, file.getFullPathName().toStdString()
                       + " was not imported: it is 134217729 bytes, more than the 128.0 MB a plot file may hold.");
    EXPECT_TRUE(out.lines.empty());
}

// Circles in polygon mode make 73 points from six characters: past the
// points a plot may hold the reading stops and the import fails, saying so;
// below, the plot is read whole.
TEST_F(HpglFiles, APlotPastThePointLimitFailsAndSaysWhy)
{
    std::string plot = "IN;SP1;PM0;";
    for (int k = 0; k < 2000; ++k) plot += "CI10;";
    plot += "PM2;EP;";
    const juce::File file = dir.getChildFile("circles.plt");
    ASSERT_TRUE(file.replaceWithText(plot));
    HPGL2GCode conv;
    conv.pointLimit = 100000;
    std::string why;
    EXPECT_FALSE(conv.ReadFile(file, nullptr, &why));
    EXPECT_EQ(why, file.getFullPathName().toStdString()
                       + " was not imported: its drawing holds more than 100000 points, more than a plot may hold.");
    HPGL2GCode whole;
    whole.pointLimit = 2000 * 73;
    EXPECT_TRUE(whole.ReadFile(file, nullptr, &why));
    ASSERT_EQ(whole.Writer().GetLayers().count("Pen: 1"), 1u);
    EXPECT_EQ(whole.Writer().GetLayers().find("Pen: 1")->second->Path(0)->Count(), 2000 * 73);
}

// A plot of one long stroke without a line break (as plotters are sent
// them) is read in memory that follows its points: each point held once,
// in a child whose address space allows the drawing held once but not twice.
TEST_F(HpglImport, ALongPlotWithoutLineBreaksImportsInBoundedMemory)
{
    const int pairs = 1500000;
    std::string plot = "IN;SP1;PU0,0;PD";
    plot.reserve(static_cast<size_t>(pairs) * 12 + 32);
    unsigned seed = 7;
    for (int k = 0; k < pairs; ++k)
    {
        seed = seed * 1103515245u + 12345u;
        plot += (k == 0 ? "" : ",") + std::to_string((seed >> 8) % 40000) + "," + std::to_string((seed >> 4) % 40000);
    }
    plot += ";PU;";
    const auto vmSize = [] {
        std::ifstream status("/proc/self/status");
        std::string key;
        long kb = 0;
        while (status >> key)
            if (key == "VmSize:" && status >> kb) return kb * 1024L;
        return -1L;
    };
    const long base = vmSize();
    ASSERT_GT(base, 0);
    // The drawing held once is 1.5 million vertices of 80 bytes (120 MB);
    // held twice over, as each pair's two points were, and copied as it
    // grew, it took some 360 MB.
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        const rlimit r{ static_cast<rlim_t>(base) + (300L << 20), static_cast<rlim_t>(base) + (300L << 20) };
        if (::setrlimit(RLIMIT_AS, &r) != 0) ::_exit(3);
        try
        {
            HPGL2GCode conv;
            conv.Read(plot.data(), plot.size(), nullptr);
            std::string().swap(plot);
            auto& layers = conv.Writer().GetLayers();
            const auto it = layers.find("Pen: 1");
            ::_exit(it != layers.end() && it->second->Count() == 1 && it->second->Path(0)->Count() == pairs + 1 ? 0 : 1);
        }
        catch (const std::bad_alloc&)
        {
            ::_exit(2);
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the stroke was not read whole; 2: out of memory";
}
