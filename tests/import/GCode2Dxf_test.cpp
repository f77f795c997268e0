// The DXF export, read back with dxflib.
#include "ImportTestSupport.h"
#include "TempFolderTest.h"
#include "import/GCode2Dxf.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/store/LineListCls.h"
#include <dxflib/dl_creationadapter.h>
#include <dxflib/dl_dxf.h>
#include <gtest/gtest.h>
#include <array>
#include <cstring>

namespace
{
// Collects what dxflib reports while it parses a file. Entries in polylines and polylineLayers
// share an index, and each vertex goes to the polyline announced last.
struct Drawing final : DL_CreationAdapter
{
    std::vector<std::string> layers;
    std::vector<std::vector<std::array<double, 3>>> polylines;
    std::vector<std::string> polylineLayers;
    void addLayer(const DL_LayerData& d) override { layers.push_back(d.name); }
    void addPolyline(const DL_PolylineData& d) override
    {
        // In DXF, flag 8 marks a 3D polyline, whose vertices each carry their own Z.
        EXPECT_EQ(d.flags, 8);
        polylines.emplace_back();
        polylineLayers.push_back(getAttributes().getLayer());
    }
    void addVertex(const DL_VertexData& d) override
    {
        // A failed ASSERT returns from this callback, so back() is never called on an empty
        // vector.
        ASSERT_FALSE(polylines.empty());
        polylines.back().push_back({ d.x, d.y, d.z });
    }
};

// Exports a short program to a temporary DXF file. Tests read the result back through Drawing for
// geometry and layers, or as raw text for exact layout.
class GCode2DxfTest : public TempFolderTest
{
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        InitCodeTables();
        ImportTest::DefaultSettings();
    }
    bool Export(const char* text, const juce::File& target, juce::String& error)
    {
        program.LoadFromMemory(text, static_cast<int64_t>(std::strlen(text)), L"test.nc");
        // The index is built after loading and before Export, which takes the already loaded
        // program.
        program.BuildIndex();
        return GCode2Dxf::Export(program, target, nullptr, error);
    }
    Interpreter::LineListCls program;
};
}

TEST_F(GCode2DxfTest, FeedRunsBecomePolylinesOnLayerFeed)
{
    const juce::File out = dir.getChildFile("a.dxf");
    juce::String error;
    // G0 ends at (0,0,1), where the first feed run starts; X10 and Y10 add two vertices. G0 X20
    // breaks the run, so G1 X30 opens a second polyline at (20,10,1).
    ASSERT_TRUE(Export("G0 X0 Y0 Z1\nG1 X10 F100\nG1 Y10\nG0 X20\nG1 X30\nM30\n", out, error)) << error;
    Drawing d;
    DL_Dxf dxf;
    ASSERT_TRUE(dxf.in(out.getFullPathName().toStdString(), &d));
    // Traverse is declared as a layer even though no polyline is placed on it.
    EXPECT_EQ(d.layers, (std::vector<std::string>{ "0", "Feed", "Traverse" }));
    ASSERT_EQ(d.polylines.size(), 2u);
    EXPECT_EQ(d.polylineLayers, (std::vector<std::string>{ "Feed", "Feed" }));
    using V = std::vector<std::array<double, 3>>;
    EXPECT_EQ(d.polylines[0], (V{ { 0, 0, 1 }, { 10, 0, 1 }, { 10, 10, 1 } }));
    EXPECT_EQ(d.polylines[1], (V{ { 20, 10, 1 }, { 30, 10, 1 } }));
    // Checked as text because Drawing records neither the leading comment nor the header
    // variables.
    EXPECT_TRUE(out.loadFileAsString().startsWith("999\nVantrello\n  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n"));
}

TEST_F(GCode2DxfTest, TraversesOnlyGiveNoEntities)
{
    const juce::File out = dir.getChildFile("a.dxf");
    juce::String error;
    ASSERT_TRUE(Export("G0 X1\nG0 Y2\nM30\n", out, error)) << error;
    Drawing d;
    DL_Dxf dxf;
    ASSERT_TRUE(dxf.in(out.getFullPathName().toStdString(), &d));
    EXPECT_TRUE(d.polylines.empty());
    // The section is still written when empty, with ENDSEC directly after its name.
    EXPECT_NE(out.loadFileAsString().indexOf("ENTITIES\n  0\nENDSEC\n  0\nEOF"), -1);
}

TEST_F(GCode2DxfTest, AFailedExportLeavesTheOldFile)
{
    const juce::File out = dir.getChildFile("keep.dxf");
    ASSERT_TRUE(out.replaceWithText("old"));
    juce::String error;
    // The second block has an X without a number, so a valid first move is not enough to replace
    // the file.
    EXPECT_FALSE(Export("G1 X10 F100\nG1 X\n", out, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(out.loadFileAsString(), "old");
    // The program is valid here, so the missing parent folder causes the failure, and the message
    // must replace the one left from the call above.
    EXPECT_FALSE(Export("G1 X10 F100\n", dir.getChildFile("missing/folder/a.dxf"), error));
    EXPECT_TRUE(error.startsWith("cannot write"));
}
