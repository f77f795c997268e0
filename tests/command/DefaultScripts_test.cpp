#include "command/dispatch/Command.h"
#include "command/scripts/DefaultScripts.h"
#include "command/scripts/ScriptFiles.h"
#include "command/settings/SettingsHandOut.h"
#include "command/scripts/ItemScripts.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "interpreter/InterpCls.h"
#include "interpreter/ports/ControllerStateView.h"
#include "interpreter/ports/GCodePanelView.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/RunProgram.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/store/LineListCls.h"
#include "record/MotionCmd.h"
#include "TempFolderTest.h"
#include <gtest/gtest.h>
#include <cwchar>
#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
void Defaults()
{
    static const bool loaded = (SettingsData::Load(), true);
    (void) loaded;
    SettingsHandOut::HandOut();
}

std::vector<int> IndexOfScripts()
{
    std::vector<int> ids = { 276, 577, 880, 881 };
    auto range = [&ids](int from, int to) { for (int id = from; id <= to; ++id) ids.push_back(id); };
    range(884, 901);
    range(903, 904);
    range(907, 922);
    range(924, 925);
    range(928, 942);
    range(944, 945);
    range(948, 958);
    range(960, 961);
    range(964, 976);
    range(980, 990);
    range(993, 1004);
    range(1006, 1009);
    return ids;
}

// A controller standing at machine zero, as the machine is when a script runs.
struct StandingController final : ControllerStateView
{
    double z = 0;   // where Z stands
    AxisVec GetAxes(Axes) const override
    {
        AxisVec v;
        v.Set(0, 0, z, 0, 0, 0, 0, 0, 0);
        return v;
    }
    double GetNumber(Number) const override { return 0; }
    uint32_t GetWord(Word which) const override { return which == Word::IsInit || which == Word::IsValid ? 1 : 0; }
};

// The program-wide interpreter as start-up prepares it (system parameters
// declared), with the parameters the command handlers set before a script
// runs and a connected controller; everything is put back afterwards.
struct ScriptWorld
{
    std::unique_ptr<Interpreter::InterpCls> global = std::make_unique<Interpreter::InterpCls>();
    StandingController controller;
    Interpreter::InterpCls* savedInterp = Interpreter::InterpreterInstance;
    const ControllerStateView* savedController = ControllerStateViewInstance;

    ScriptWorld()
    {
        Defaults();
        InitCodeTables();
        global->Init(nullptr, nullptr, nullptr);
        global->LoadParameters(L"");
        Set("_toolnumber_dlg", 17);
        for (const char axis : std::string("xyzabcuvw"))
        {
            Set("_coord_" + std::string(1, axis) + "_dlg", 0);
            Set("_coord_" + std::string(1, axis) + "_en_dlg", 0);
        }
        Interpreter::InterpreterInstance = global.get();
        ControllerStateViewInstance = &controller;
    }
    ~ScriptWorld()
    {
        Interpreter::InterpreterInstance = savedInterp;
        ControllerStateViewInstance = savedController;
    }
    void Set(const std::string& name, double value) { global->state.globals.Set(name.c_str(), 0, 0, value); }
};

// A script run through a private interpreter the way the engine runs a text,
// keeping its records; a script that never ends is cut off after `limit`.
struct ScriptRun
{
    std::unique_ptr<Interpreter::InterpCls> interp;
    Interpreter::LineListCls program;
    std::vector<MotionCmd::Data> records;
    int rc = 0;
    size_t limit = 20000;

    static bool Collect(void* user, MotionCmd::Data* record)
    {
        auto* run = static_cast<ScriptRun*>(user);
        if (run->records.size() >= run->limit) return false;
        run->records.push_back(*record);
        return true;
    }

    explicit ScriptRun(const std::string& text)
    {
        juce::StringArray lines;
        lines.addTokens(juce::String::fromUTF8(text.c_str()), "\n", "");
        for (const juce::String& line : lines) program.AddLineString(line);
        program.BuildIndex();
        interp = std::make_unique<Interpreter::InterpCls>();
        Interpreter::InterpCls* global = Interpreter::InterpreterInstance;
        interp->Init(&program, &global->setup, global);
        interp->SetMotionCallback(this, Collect);
        // The engine's run options, without saving the tables at the end and
        // with dialogs answered by their defaults.
        InterpSetup& s = interp->setup;
        s.saveOnEnd = false;
        s.machineMode = true;
        s.dialogsEnabled = false;
        s.messagesEnabled = true;
        s.scriptsEnabled = true;
        s.endRequired = false;
        s.loopLimit = 0;
        s.runMode = true;
        rc = Interpreter::RunProgram(*interp);
    }

    size_t Count(MotionCmd::Type type) const
    {
        return (size_t) std::count_if(records.begin(), records.end(), [type](const MotionCmd::Data& r) { return r.type == type; });
    }
    std::vector<std::string> Comments() const
    {
        std::vector<std::string> out;
        for (const MotionCmd::Data& r : records)
            if (r.type == MotionCmd::Comment) out.push_back(r.comment.text);
        return out;
    }
    size_t Moves() const { return Count(MotionCmd::MoveTraverse) + Count(MotionCmd::MoveLine) + Count(MotionCmd::Probe); }
};

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Settings changes for one test, put back afterwards.
struct SettingsScope
{
    SettingsData saved;
    SettingsScope() { Defaults(); saved = SettingsDataInstance; }
    ~SettingsScope() { SettingsDataInstance = saved; SettingsHandOut::HandOut(); }
};
}

TEST(DefaultScripts, TheIndexNamesTheCommandsThatHaveABuiltInScript)
{
    EXPECT_EQ(DefaultScripts::Ids(), IndexOfScripts());
    EXPECT_EQ(DefaultScripts::Ids().size(), 112u);
    for (int id : { 0, 228, 275, 277, 578, 882, 883, 902, 905, 926, 946, 962, 991, 1005, 1010, 1018, 1202 })
        EXPECT_EQ(DefaultScripts::TextOf(id), "") << id;
}

TEST(DefaultScripts, TextsMatchTheirGoldenFilesByteForByte)
{
    const juce::File folder = juce::File(VT_TEST_DATA_DIR).getChildFile("golden");
    for (int id : IndexOfScripts())
    {
        juce::MemoryBlock golden;
        ASSERT_TRUE(folder.getChildFile(juce::String(id) + ".gcode").loadFileAsData(golden)) << id;
        EXPECT_EQ(ScriptFiles::Encode(juce::String::fromUTF8(DefaultScripts::TextOf(id).c_str())), golden.toString().toStdString())
            << "command " << id;
    }
}

TEST(DefaultScripts, TheTextsDoNotDependOnTheSettings)
{
    // Machine values reach a script through named parameters when it runs,
    // never through its text: a user's copy stays right when settings change.
    std::vector<std::string> before;
    for (int id : IndexOfScripts()) before.push_back(DefaultScripts::TextOf(id));
    SettingsScope scope;
    SettingsDataInstance.units = 1;
    SettingsDataInstance.homeOrder[0] = 2;
    SettingsDataInstance.homeOrder[2] = 1;
    SettingsDataInstance.homeDir[0] = 1;
    SettingsDataInstance.refSensorPin[0] = 3;
    SettingsHandOut::HandOut();
    const Command command { Command::KeyMap {} };
    size_t i = 0;
    for (int id : IndexOfScripts())
        EXPECT_EQ(ItemScripts::GetDefaultScript(command.GetItem(id), false).toStdString(), before[i++]) << id;
}

TEST(DefaultScripts, EveryScriptPassesTheSyntaxCheck)
{
    const ScriptWorld world;
    for (int id : IndexOfScripts())
        EXPECT_EQ(Interpreter::CheckGCode(0, juce::String::fromUTF8(DefaultScripts::TextOf(id).c_str()), nullptr, nullptr), "")
            << "command " << id;
}

TEST(DefaultScripts, ProbingWithoutASensorOnlySaysSo)
{
    SettingsScope scope;
    const ScriptWorld world;
    SettingsDataInstance.refSensorPin[0] = 0;
    SettingsDataInstance.refSensorPin[1] = 0;
    SettingsHandOut::HandOut();
    for (int id : { 939, 976, 1006, 1007, 1008, 1009 })
    {
        const ScriptRun run(DefaultScripts::TextOf(id));
        EXPECT_EQ(run.rc, -1) << id << " " << run.interp->GetErrorText();
        EXPECT_EQ(run.Moves(), 0u) << id;
        EXPECT_EQ(run.Comments(), std::vector<std::string> { "Sensor is not configured" }) << id;
    }
}

TEST(DefaultScripts, ASurfaceWalkWithAZeroStepStopsBeforeItMoves)
{
    SettingsScope scope;
    const ScriptWorld world;
    SettingsDataInstance.refSensorPin[0] = 1;
    SettingsHandOut::HandOut();
    // The user entered 0 in the dialog: its default stands for the entry.
    const std::string text = Replaced(DefaultScripts::TextOf(1009), "(dlg,Step, 3, 5,", "(dlg,Step, 3, 0,");
    const ScriptRun run(text);
    EXPECT_LT(run.records.size(), run.limit) << "the walk never ended";
    EXPECT_EQ(run.Moves(), 0u);
    EXPECT_EQ(run.Comments(), std::vector<std::string> { "Step must be greater than 0" });
}

class SurfaceWalk : public TempFolderTest {};

TEST_F(SurfaceWalk, EndsEachRowOnTheAreasEdge)
{
    SettingsScope scope;
    const ScriptWorld world;
    SettingsDataInstance.refSensorPin[0] = 1;
    SettingsHandOut::HandOut();
    // The height log goes into the profile's "Logs" folder.
    ASSERT_TRUE(dir.getChildFile("Profile").getChildFile("Logs").createDirectory());
    std::wcsncpy(SettingsDataInstance.profilesFolder, (dir.getFullPathName() + "/").toWideCharPointer(), 4096);
    std::wcsncpy(SettingsDataInstance.profileName, L"Profile", 4096);
    SettingsHandOut::HandOut();
    // Size X 12 in steps of 5: the points are 0, 5, 10 and 12, never 15.
    const std::string text = Replaced(DefaultScripts::TextOf(1009), "(dlg,Size X, 3, 40,", "(dlg,Size X, 3, 12,");
    const ScriptRun run(text);
    ASSERT_EQ(run.rc, -1) << run.interp->GetErrorText();
    double maxX = -1e300;
    bool reachedEdge = false;
    for (const MotionCmd::Data& r : run.records)
        if (r.type == MotionCmd::MoveTraverse)
        {
            maxX = std::max(maxX, r.move.position[0]);
            reachedEdge = reachedEdge || std::abs(r.move.position[0] - 12.0) < 1e-9;
        }
    EXPECT_LE(maxX, 12.0 + 1e-9);
    EXPECT_TRUE(reachedEdge);
    // One logged height per point: 4 points on each of the 7 rows.
    std::vector<std::string> heights;
    for (const std::string& c : run.Comments())
        if (c.rfind("X", 0) == 0) heights.push_back(c);
    EXPECT_EQ(heights.size(), 28u);
    EXPECT_EQ(heights[3], "X12.000 Y0.000 Z0.000");
    EXPECT_EQ(heights[7], "X0.000 Y5.000 Z0.000");
}

TEST(DefaultScripts, MovesToTheSelectedLineOrToDialogValuesMoveOnlyWhatIsAsked)
{
    ScriptWorld world;
    {
        // No line selected: the state is stored and restored, nothing moves.
        const ScriptRun run(DefaultScripts::TextOf(897));
        EXPECT_EQ(run.rc, -1) << run.interp->GetErrorText();
        EXPECT_EQ(run.Moves(), 0u);
    }
    {
        world.Set("_coord_z_dlg", 5);
        world.Set("_coord_z_en_dlg", 1);
        const ScriptRun run(DefaultScripts::TextOf(881));
        ASSERT_EQ(run.rc, -1) << run.interp->GetErrorText();
        ASSERT_EQ(run.Count(MotionCmd::MoveTraverse), 1u);
        for (const MotionCmd::Data& r : run.records)
        {
            if (r.type != MotionCmd::MoveTraverse) continue;
            for (int axis = 0; axis < 9; ++axis) EXPECT_EQ(r.move.position[axis], axis == 2 ? 5.0 : 0.0) << axis;
        }
    }
}

namespace
{
// A line selected in the line list, ending at `end` (machine coordinates).
struct SelectedLine final : GCodePanelView
{
    AxisVec end;
    double clearance;
    double plungeFeed;
    const GCodePanelView* saved = GCodePanelViewInstance;
    explicit SelectedLine(const AxisVec& at, double clear = AxisVec::Nan(), double feed = AxisVec::Nan())
        : end(at), clearance(clear), plungeFeed(feed)
    {
        GCodePanelViewInstance = this;
    }
    ~SelectedLine() override { GCodePanelViewInstance = saved; }
    AxisVec GetSelectedPosition() const override { return end; }
    int GetSelectedRow() const override { return 6; }
    double GetSelectedClearance() const override { return clearance; }
    double GetSelectedPlungeFeed() const override { return plungeFeed; }
};
}

// To Selected Line and To Selected Line XY, from above and from below the
// line's end (X100 Y50), with and without a height the program crossed at
// before the line: Z moves alone, X and Y cross only at the highest of the
// three, and only To Selected Line goes down to the end at last: at rapid
// no lower than the program's clearance height, below it at the program's
// plunge feed (300 mm/min), and all the way at that feed where the program
// has crossed at no height above the end. From a tool stopped in a cut at
// the line's own depth, only the program's crossing height keeps X and Y out
// of the work. Before, the last move went down at rapid to the end, into
// the work.
TEST(DefaultScripts, MovesToTheSelectedLineCrossAboveTheWork)
{
    constexpr double none = AxisVec::Nan();
    constexpr double plunge = 300.0;
    // fedFrom: where Z goes on at the plunge feed (none: no feed move).
    struct Case { int id; double standZ, lineZ, clearZ, crossZ, fedFrom, endZ; };
    const Case cases[] = {
        { 897, 10, -1, none, 10, 10, -1 },
        { 897, -3, 5, none, 5, none, 5 },
        { 897, 2, 2, none, 2, none, 2 },
        { 898, 10, -1, none, 10, none, 10 },
        { 898, -3, 5, none, 5, none, 5 },
        { 897, -1, -1, 20, 20, 20, -1 },
        { 898, -1, -1, 20, 20, none, 20 },
        { 897, 30, -1, 20, 30, 20, -1 },
        { 897, -1, 5, 3, 5, none, 5 },
        { 897, 30, 5, 5, 30, 30, 5 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.id << " from Z" << c.standZ << " to Z" << c.lineZ << " crossed at Z" << c.clearZ);
        ScriptWorld world;
        world.controller.z = c.standZ;
        AxisVec end;
        end.Set(100, 50, c.lineZ, 0, 0, 0, 0, 0, 0);
        const SelectedLine selected(end, c.clearZ, plunge);
        const ScriptRun run(DefaultScripts::TextOf(c.id));
        ASSERT_EQ(run.rc, -1) << run.interp->GetErrorText();
        double x = 0, y = 0, z = c.standZ;
        size_t across = 0, fed = 0;
        for (const MotionCmd::Data& r : run.records)
        {
            if (r.type != MotionCmd::MoveTraverse && r.type != MotionCmd::MoveLine) continue;
            const double* to = r.move.position;
            if (to[0] == x && to[1] == y && to[2] == z) continue;   // moves nothing
            const bool overTheWork = to[0] != x || to[1] != y;
            if (overTheWork)
            {
                ++across;
                EXPECT_EQ(r.type, MotionCmd::MoveTraverse);
                EXPECT_EQ(to[2], z) << "Z moved together with X and Y";
                EXPECT_EQ(z, c.crossZ) << "crossed at the wrong height";
            }
            if (r.type == MotionCmd::MoveLine)
            {
                ++fed;
                EXPECT_EQ(z, c.fedFrom) << "the feed began at the wrong height";
                EXPECT_DOUBLE_EQ(r.move.speed * 60.0, plunge);
            }
            x = to[0];
            y = to[1];
            z = to[2];
        }
        EXPECT_EQ(across, 1u);
        EXPECT_EQ(fed, std::isnan(c.fedFrom) ? 0u : 1u);
        EXPECT_EQ(x, 100.0);
        EXPECT_EQ(y, 50.0);
        EXPECT_EQ(z, c.endZ);
    }
}

TEST(DefaultScripts, HomingFollowsTheOrderAndStopsAtAMissingSwitch)
{
    SettingsScope scope;
    const ScriptWorld world;
    // X in the second pass towards plus, Z in the first towards minus.
    SettingsDataInstance.homeOrder[0] = 2;
    SettingsDataInstance.homeDir[0] = 1;
    SettingsDataInstance.homeOrder[2] = 1;
    SettingsDataInstance.homeDir[2] = -1;
    SettingsDataInstance.refLimitPosPin[0] = 1;
    SettingsDataInstance.refLimitNegPin[2] = 2;
    SettingsHandOut::HandOut();
    {
        const ScriptRun run(DefaultScripts::TextOf(1004));
        ASSERT_EQ(run.rc, -1) << run.interp->GetErrorText();
        std::vector<int> homed;
        for (const MotionCmd::Data& r : run.records)
            if (r.type == MotionCmd::MoveLine && r.expectSignal == 1)  // the move of a probe
                for (int axis = 0; axis < 9; ++axis)
                    if (r.move.position[axis] != r.move.startPosition[axis]) homed.push_back(axis);
        EXPECT_EQ(homed, (std::vector<int> { 2, 0 }));
        EXPECT_TRUE(run.Comments().empty());
    }
    // Without the plus switch of X, Z is still homed in the first pass, then
    // the script ends with the message before X moves.
    SettingsDataInstance.refLimitPosPin[0] = 0;
    SettingsHandOut::HandOut();
    {
        const ScriptRun run(DefaultScripts::TextOf(1004));
        EXPECT_EQ(run.Comments(), std::vector<std::string> { "Limit switch X+ is not configured" });
        EXPECT_EQ(run.Count(MotionCmd::Probe), 1u);
    }
}

TEST(DefaultScripts, ACornerMeasurementWithCoincidentPointsStopsWithAMessage)
{
    // The standing controller reports every probe trip at the same point.
    SettingsScope scope;
    const ScriptWorld world;
    SettingsDataInstance.refSensorPin[1] = 4;
    SettingsHandOut::HandOut();
    for (int id : { 1006, 1007 })
    {
        const ScriptRun run(DefaultScripts::TextOf(id));
        const std::vector<std::string> comments = run.Comments();
        EXPECT_TRUE(run.interp->GetErrorText().isEmpty()) << id << " " << run.interp->GetErrorText();
        ASSERT_FALSE(comments.empty()) << id;
        EXPECT_EQ(comments, std::vector<std::string> { "ERROR" }) << id;
        for (const std::string& c : comments) EXPECT_EQ(c.find("is set to"), std::string::npos) << id << " " << c;
        EXPECT_EQ(run.Count(MotionCmd::Probe), 4u) << id;
    }
}
