// Reading system parameters: values from the interpreter's own state, from
// the program-wide objects behind their views, and as a program in inch mode
// sees them.
#include "InterpTestSupport.h"
#include "interpreter/ports/ControllerStateView.h"
#include "interpreter/ports/GCodePanelView.h"
#include "interpreter/ports/MotionBufferView.h"
#include "interpreter/params/ParamLookupReaders.h"
#include "interpreter/ports/PreviewTotalsView.h"
#include "interpreter/tables/SystemParamTable.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/state/InterpSettings.h"
#include "core/SettingsData.h"
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>

using InterpTest::MakeInterp;
using Interpreter::InterpCls;

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

AxisVec Filled(double v)
{
    AxisVec a;
    for (double& x : a.axis) x = v;
    return a;
}

// Declare is handed params[0] here, yet a value put there later is what _returnvalue reads, as the
// end of the modal state test shows.
std::unique_ptr<InterpCls> Declared()
{
    auto interp = MakeInterp();
    SystemParamTable::Declare(interp->state.globals, interp->state.params[0]);
    return interp;
}

double Read(InterpCls& interp, const char* name)
{
    return interp.state.globals.GetValue(name);
}

// The expected value chooses the check. NaN is unequal to itself, so it needs a test of its own;
// other numbers may differ in the last few bits, which codes such as 91.1 need.
void ExpectValue(double actual, double expected, const char* name)
{
    if (std::isnan(expected)) EXPECT_TRUE(std::isnan(actual)) << name << " = " << actual;
    else EXPECT_DOUBLE_EQ(actual, expected) << name;
}

struct FakeController : ControllerStateView
{
    std::map<Word, uint32_t> words;
    std::map<Number, double> numbers;
    AxisVec machine, probe;
    FakeController() { machine.SetAllNaN(); probe.SetAllNaN(); }
    AxisVec GetAxes(Axes a) const override
    {
        if (a == Axes::Machine) return machine;
        if (a == Axes::Probe) return probe;
        AxisVec v;
        v.SetAllNaN();
        return v;
    }
    double GetNumber(Number n) const override { auto it = numbers.find(n); return it != numbers.end() ? it->second : 0.0; }
    uint32_t GetWord(Word w) const override { auto it = words.find(w); return it != words.end() ? it->second : 0u; }
};

struct FakeBuffer : MotionBufferView
{
    int GetLineOfIndex(int index) override { return index == 7 ? 42 : -1; }
};

struct FakePreview : PreviewTotalsView
{
    double GetTotalLength() const override { return 1234.5; }
    double GetTotalTime() const override { return 60.0; }
    int GetLimitLine() const override { return 17; }
    AxisVec GetExtent(Extent e) const override
    {
        // The enumerator's number times ten identifies the extent asked for: 10 for _file_max_y is
        // the extent numbered 1, 50 for _file_maxfeed_w the one numbered 5. The axes share the
        // value, so these rows tell extents apart, not axes.
        return Filled(static_cast<double>(e) * 10.0);
    }
};

struct FakePanel : GCodePanelView
{
    AxisVec position;
    int row = -1;
    double clearance = kNaN;
    double plungeFeed = kNaN;
    AxisVec GetSelectedPosition() const override { return position; }
    int GetSelectedRow() const override { return row; }
    double GetSelectedClearance() const override { return clearance; }
    double GetSelectedPlungeFeed() const override { return plungeFeed; }
};

// Installs the fakes for one test and always takes them away again.
struct Installed
{
    FakeController controller;
    FakeBuffer buffer;
    FakePreview preview;
    FakePanel panel;
    // The global view pointers refer to members of this object, so it must not be copied: the
    // copy's destructor would clear the pointers while the first object is still in use.
    Installed()
    {
        ControllerStateViewInstance = &controller;
        MotionBufferViewInstance = &buffer;
        PreviewTotalsViewInstance = &preview;
        GCodePanelViewInstance = &panel;
    }
    // Runs before the members are destroyed, so the pointers are cleared while the fakes still
    // exist. It also runs when a failed ASSERT leaves the test early.
    ~Installed()
    {
        ControllerStateViewInstance = nullptr;
        MotionBufferViewInstance = nullptr;
        PreviewTotalsViewInstance = nullptr;
        GCodePanelViewInstance = nullptr;
    }
};
}

TEST(ParamLookupRead, EverySlotHasExactlyOneSource)
{
    int covered[SystemParamTable::systemCount + 1] = {};
    // Both tables hold inclusive first and last slots and are counted into one array. A slot left
    // out ends at 0, a slot claimed by two ranges at 2.
    for (int r = 0; r < interpreterReadRangeCount; ++r)
        for (int s = interpreterReadRanges[r].first; s <= interpreterReadRanges[r].last; ++s) ++covered[s];
    for (int r = 0; r < machineReadRangeCount; ++r)
        for (int s = machineReadRanges[r].first; s <= machineReadRanges[r].last; ++s) ++covered[s];
    for (int slot = 1; slot <= SystemParamTable::systemCount; ++slot)
        EXPECT_EQ(covered[slot], 1) << SystemParamTable::NameOf(slot);
    auto interp = MakeInterp();
    EXPECT_EQ(interp->lookup.GetLookupParam(0), 0);
    EXPECT_EQ(interp->lookup.GetLookupParam(491), 0);
    EXPECT_EQ(interp->lookup.GetLookupParam(-3), 0);
}

TEST(ParamLookupRead, AFreshInterpreterAndNoMachine)
{
    auto interp = Declared();
    // Unknown values differ by kind: a position reads NaN, a line or limit -1, a flag, count or
    // length 0. The selected point is the exception: its coordinate and line read 0, so a program
    // needs _selected_gcode to tell a point at zero from none.
    const struct { const char* name; double value; } rows[] = {
        { "_units", 21 }, { "_plane", 17 }, { "_distancemode", 90 }, { "_distancemode_ijk", 91.1 },
        { "_distancemode_abc", 90.2 }, { "_polarmode", 15 }, { "_cyclereturnmode", 99 }, { "_feedmode", 94 },
        { "_spindlemode", 97 }, { "_spindle", 5 }, { "_spindle_on", 0 }, { "_coord_system_num", 1 },
        { "_motion", 80 }, { "_lathemode", 8 }, { "_toolcomp", 40 }, { "_blendmode", 64 }, { "_axisscale", 0 },
        { "_axisscale_i", 1 }, { "_axisrot", 0 }, { "_workoff", 0 }, { "_tooloff", 0 }, { "_axisoff", 0 },
        { "_trans_en", 1 }, { "_trans_a0", 1 }, { "_trans_b0", 0 }, { "_trans_b1", 1 }, { "_level", 0 },
        { "_returnvalue", 0 }, { "_x", kNaN }, { "_machine_z", kNaN },
        // No controller, motion engine, preview or panel: nothing is known.
        { "_hw_isvalid", 0 }, { "_hw_machine_x", kNaN }, { "_probe_x", kNaN }, { "_probe", 0 }, { "_line", -1 },
        { "_file_limit", -1 }, { "_file_totallen", 0 }, { "_file_min_x", kNaN }, { "_file_size", 0 },
        { "_selected_gcode", 0 }, { "_selected_gcode_x", 0 }, { "_selected_gcode_line", 0 },
    };
    for (const auto& r : rows) ExpectValue(Read(*interp, r.name), r.value, r.name);
}

// The state stores small numbers, not codes, and their order is not that of the codes: plane 0
// reads 17, plane 1 reads 19 and plane 2 reads 18.
TEST(ParamLookupRead, ModalStateReadsAsTheCodesThatSelectIt)
{
    // Feed and spindle speed depend on their mode: feedMode 0 gives feedPerMinute (500), 2 gives
    // feedPerRevolution (0.2), and 1 gives 0 although feedPerMinute holds 500. spindleMode 1 picks
    // spindleCss (150) over spindleRpm (9000).
    struct Row { const char* name; std::function<void(ModalState&)> set; double value; };
    // The on/off parameters ignore rounding noise: an offset of 1e-12 reads 0, one of 2e-11 reads
    // 1, and a NaN axis counts as an offset. motionMode holds ten times the code, so 382 reads
    // 38.2. output is a signed int read as unsigned, so bit 31 gives 2147483649 and not a negative
    // number.
    const Row rows[] = {
        { "_units", [](ModalState& m) { m.units = 1; }, 20 },
        { "_plane", [](ModalState& m) { m.plane = 2; }, 18 },
        { "_plane", [](ModalState& m) { m.plane = 1; }, 19 },
        { "_distancemode_ijk", [](ModalState& m) { m.distanceModeIJK = 0; }, 90.1 },
        { "_feedmode", [](ModalState& m) { m.feedMode = 1; }, 93 },
        { "_feedspeed", [](ModalState& m) { m.feedMode = 1; m.feedPerMinute = 500; }, 0 },
        { "_feedspeed", [](ModalState& m) { m.feedMode = 2; m.feedPerRevolution = 0.2; }, 0.2 },
        { "_feedspeed", [](ModalState& m) { m.feedMode = 0; m.feedPerMinute = 500; }, 500 },
        { "_spindlespeed", [](ModalState& m) { m.spindleMode = 1; m.spindleCss = 150; m.spindleRpm = 9000; }, 150 },
        { "_spindlespeed", [](ModalState& m) { m.spindleMode = 0; m.spindleCss = 150; m.spindleRpm = 9000; }, 9000 },
        { "_spindle", [](ModalState& m) { m.spindle = 2; }, 4 },
        { "_spindle_ccw", [](ModalState& m) { m.spindle = 2; }, 1 },
        { "_spindle_cw", [](ModalState& m) { m.spindle = 2; }, 0 },
        { "_workoff", [](ModalState& m) { m.workOffset.axis[8] = 1e-12; }, 0 },
        { "_workoff", [](ModalState& m) { m.workOffset.axis[8] = 2e-11; }, 1 },
        { "_workoff", [](ModalState& m) { m.workOffset.axis[1] = kNaN; }, 1 },
        { "_axisscale", [](ModalState& m) { m.scaleFactor.y = 1 + 1e-12; }, 0 },
        { "_axisscale", [](ModalState& m) { m.scaleFactor.y = 2; }, 1 },
        { "_axisscale_j", [](ModalState& m) { m.scaleFactor.y = 2; }, 2 },
        { "_axisrot", [](ModalState& m) { m.rotationAngle = 1e-14; }, 0 },
        { "_axisrot", [](ModalState& m) { m.rotationAngle = -30; }, 1 },
        { "_toolcomp", [](ModalState& m) { m.toolCompMode = 2; }, 42 },
        { "_blendmode", [](ModalState& m) { m.blendMode = 1; }, 61 },
        { "_motion", [](ModalState& m) { m.motionMode = 382; }, 38.2 },
        { "_motion", [](ModalState& m) { m.motionMode = 10; }, 1 },
        { "_output", [](ModalState& m) { m.output = static_cast<int>(0x80000001u); }, 2147483649.0 },
        { "_home2_c", [](ModalState& m) { m.home2.axis[5] = 45; }, 45 },
        { "_current_tool_off_z", [](ModalState& m) { m.currentToolOffset.axis[2] = -12.5; }, -12.5 },
        { "_lathemode", [](ModalState& m) { m.latheMode = 1; }, 7 },
    };
    for (const Row& r : rows)
    {
        auto interp = Declared();
        r.set(interp->state.modal);
        ExpectValue(Read(*interp, r.name), r.value, r.name);
    }
    auto interp = Declared();
    interp->state.params[0] = 6.5;
    interp->state.currentLevel = 3;
    EXPECT_EQ(Read(*interp, "_returnvalue"), 6.5);
    EXPECT_EQ(Read(*interp, "_level"), 3);
}

TEST(ParamLookupRead, AProgramInInchModeReadsLengthsInInches)
{
    // Unit kinds 1 (lengths) are divided by 25.4; angles, counts and surface
    // speed come back as stored; nothing stored changes.
    struct Row { const char* name; std::function<void(InterpCls&)> set; double mm; double inch; };
    // mm is the stored number, inch what a program line gets: 254 reads as 10 and 6.35 as 0.25.
    // Similar names can differ in kind: _axisscale_x is a centre and goes from 50.8 to 2, while
    // _axisscale_i is a factor and stays 2.
    const Row rows[] = {
        { "_workoff_x", [](InterpCls& i) { i.state.modal.workOffset.axis[0] = 25.4; }, 25.4, 1 },
        { "_workoff_a", [](InterpCls& i) { i.state.modal.workOffset.axis[3] = 90; }, 90, 90 },
        { "_feedspeed_upm", [](InterpCls& i) { i.state.modal.feedPerMinute = 254; }, 254, 10 },
        { "_spindlespeed_css", [](InterpCls& i) { i.state.modal.spindleCss = 200; }, 200, 200 },
        { "_spindlespeed_rpm", [](InterpCls& i) { i.state.modal.spindleRpm = 1000; }, 1000, 1000 },
        { "_axisrot_ang", [](InterpCls& i) { i.state.modal.rotationAngle = 30; }, 30, 30 },
        { "_axisscale_x", [](InterpCls& i) { i.state.modal.scaleCentre.x = 50.8; }, 50.8, 2 },
        { "_axisscale_i", [](InterpCls& i) { i.state.modal.scaleFactor.x = 2; }, 2, 2 },
        { "_coord_system_rot", [](InterpCls& i) { i.state.modal.coordSystemRotation = 15; }, 15, 15 },
        { "_current_tool_dia", [](InterpCls& i) { i.state.modal.currentToolDiameter = 6.35; }, 6.35, 0.25 },
        { "_units", [](InterpCls&) {}, 20, 20 },
    };
    for (const Row& r : rows)
    {
        auto interp = Declared();
        r.set(*interp);
        interp->state.modal.units = 1;
        const std::string line = std::string("#1=#<") + r.name + ">";
        ASSERT_EQ(interp->ReadLine(line.c_str()), 0) << InterpTest::Message(*interp);
        // ReadLine leaves the assignment pending in the block, so the converted number is taken
        // from there. The table is asked next, to show that the conversion belongs to the
        // program's read and not to the parameter.
        EXPECT_NEAR(interp->block.pendingNumbered.Get(1), r.inch, 1e-12) << r.name;
        EXPECT_NEAR(interp->state.globals.GetValue(r.name), r.mm, 1e-12) << r.name;
    }
}

TEST(ParamLookupRead, ControllerValuesAtTheirOwnWidthAndSign)
{
    Installed fakes;
    using W = ControllerStateView::Word;
    using N = ControllerStateView::Number;
    FakeController& c = fakes.controller;
    // Several values have bits beyond their parameter's width. Input 0x12345 keeps 16 bits and
    // reads 0x2345, Error 0x1FF keeps 8 and reads 255. Version and SpindleEncoderDir are signed at
    // 32 and 8 bits, so both read -1, whereas Ctrl and AuxEncoderCount are unsigned and stay
    // large.
    c.words = { { W::IsInit, 0x101 }, { W::IsValid, 1 }, { W::Kind, 258 }, { W::Serial, 1234 },
                { W::Version, 0xFFFFFFFFu }, { W::Input, 0x12345 }, { W::Error, 0x1FF }, { W::Ctrl, 0xF0000000u },
                { W::SpindleEncoderDir, 0xFF }, { W::HandWheelDir, 1 }, { W::BufferFree, 300 },
                { W::SourceIndex, 7 }, { W::ProbeInput, 1 }, { W::AuxEncoderCount, 4000000000u } };
    c.numbers = { { N::Speed, 12.5 }, { N::BufferUse, 0.75 }, { N::SpindleEncoderRpm, 3000 } };
    c.machine = Filled(0.0);
    c.machine.axis[2] = 5;
    c.probe = Filled(0.0);
    c.probe.axis[0] = 10;
    auto interp = Declared();
    // Gives _probe_work_x something to subtract: the probed 10 less the work offset 3 reads 7,
    // while _probe_x stays 10.
    interp->state.modal.workOffset.axis[0] = 3;
    const struct { const char* name; double value; } rows[] = {
        { "_hw_isinit", 1 }, { "_hw_isvalid", 1 }, { "_hw_serial", 1234 }, { "_hw_version", -1 },
        { "_hw_input", 0x2345 }, { "_hw_error", 255 }, { "_hw_ctrl", 4026531840.0 }, { "_hw_spindle_dir", -1 },
        { "_hw_mpg_dir", 1 }, { "_hw_bufferavail", 300 }, { "_hw_sourceidx", 7 }, { "_line", 42 },
        { "_probe", 1 }, { "_hw_enc_val", 4000000000.0 }, { "_hw_speed", 12.5 }, { "_hw_bufferutil", 0.75 },
        { "_hw_spindle_rpm", 3000 }, { "_hw_machine_z", 5 }, { "_probe_x", 10 }, { "_probe_work_x", 7 },
        { "_file_totallen", 1234.5 }, { "_file_totaltime", 60 }, { "_file_limit", 17 },
        { "_file_max_y", 10 }, { "_file_maxfeed_w", 50 },
    };
    for (const auto& r : rows) ExpectValue(Read(*interp, r.name), r.value, r.name);
    c.words[W::Kind] = 1;   // only the maker's own controller reports its serial
    EXPECT_EQ(Read(*interp, "_hw_serial"), 0);
}

// The offset is a straight line in the machine's z through two points. With (1, 2) at height 0 and
// (3, 6) at height 10, z = 5 gives (2, 4). The line goes on beyond the points: z = 20 gives (5,
// 10), not the upper point's values.
TEST(ParamLookupRead, CameraOffsetFollowsTheHeight)
{
    Installed fakes;
    // The settings are one program-wide object, so a full copy is put back at the end. The checks
    // in between are EXPECTs, which do not return, so the restore is reached.
    const auto saved = std::make_unique<SettingsData>(SettingsDataInstance);
    const double first[3] = { 1, 2, 0 }, second[3] = { 3, 6, 10 };
    for (int i = 0; i < 3; ++i) { SettingsDataInstance.cameraOffset1[i] = first[i]; SettingsDataInstance.cameraOffset2[i] = second[i]; }
    auto interp = Declared();
    fakes.controller.machine = Filled(0.0);
    const struct { double z, x, y; } rows[] = { { 5, 2, 4 }, { 0, 1, 2 }, { 10, 3, 6 }, { 20, 5, 10 } };
    for (const auto& r : rows)
    {
        fakes.controller.machine.axis[2] = r.z;
        EXPECT_DOUBLE_EQ(Read(*interp, "_cam_offset_x"), r.x) << r.z;
        EXPECT_DOUBLE_EQ(Read(*interp, "_cam_offset_y"), r.y) << r.z;
    }
    SettingsDataInstance = *saved;
}

TEST(ParamLookupRead, SelectedPositionOnlyWhenWhole)
{
    Installed fakes;
    auto interp = Declared();
    fakes.panel.position = Filled(2.0);
    // One unset axis makes the whole point invalid: even x, which holds 2, reads 0. The line comes
    // from the row, which counts from 0, so row 4 still reads as 5.
    fakes.panel.position.axis[4] = kNaN;
    fakes.panel.row = 4;
    EXPECT_EQ(Read(*interp, "_selected_gcode"), 0);
    EXPECT_EQ(Read(*interp, "_selected_gcode_x"), 0);
    EXPECT_EQ(Read(*interp, "_selected_gcode_line"), 5);
    fakes.panel.position.axis[4] = 7;
    EXPECT_EQ(Read(*interp, "_selected_gcode"), 1);
    EXPECT_EQ(Read(*interp, "_selected_gcode_b"), 7);
}

// How a move to the selected point comes down to it. The height it crosses
// at no lower than: where the program last crossed before it, never below
// the point itself; the point's own height when the program has not crossed
// yet. The feed it goes into the work at: the program's own; the settings'
// feed when the program gave none (a feed of 0 would stop the move with an
// error). Both 0 without a point.
TEST(ParamLookupRead, TheSelectedPointsClearanceAndPlungeFeed)
{
    Installed fakes;
    auto interp = Declared();
    const InterpSettings saved = InterpSettings::Current();
    InterpSettings given = saved;
    // Differs from the feeds in the rows, so a read of 1200 comes from the settings. The
    // interpreter was set up before they are handed in, so the fallback is looked up at read time.
    given.speedFeed = 1200;
    InterpSettings::HandIn(given);
    fakes.panel.position = Filled(2.0);
    fakes.panel.position.axis[2] = -1;
    // The clearance read is the higher of the given one and the point's z of -1: 20 stays, -5
    // becomes -1, and NaN gives -1. A feed counts as given when it is above zero; NaN, 0 and -5
    // fall back to 1200.
    const struct { double clearance, feed, clearanceRead, feedRead; } rows[] = {
        { 20, 300, 20, 300 }, { -5, kNaN, -1, 1200 }, { kNaN, 0, -1, 1200 }, { 20, -5, 20, 1200 },
    };
    for (const auto& r : rows)
    {
        fakes.panel.clearance = r.clearance;
        fakes.panel.plungeFeed = r.feed;
        EXPECT_EQ(Read(*interp, "_selected_gcode_clearance"), r.clearanceRead) << r.clearance;
        EXPECT_EQ(Read(*interp, "_selected_gcode_plungefeed"), r.feedRead) << r.feed;
    }
    fakes.panel.position.axis[0] = kNaN;
    fakes.panel.clearance = 20;
    fakes.panel.plungeFeed = 300;
    EXPECT_EQ(Read(*interp, "_selected_gcode_clearance"), 0);
    EXPECT_EQ(Read(*interp, "_selected_gcode_plungefeed"), 0);
    InterpSettings::HandIn(saved);
}

TEST(ParamLookupRead, SettingsFamiliesReadTheirKeys)
{
    const auto saved = std::make_unique<SettingsData>(SettingsDataInstance);
    SettingsData& s = SettingsDataInstance;
    // The array index picks the axis letter: 1 is y, 2 is z, 8 is w. Sensor names count from 1 and
    // the array from 0, so refSensorPin[1] is _sensor2_pin. The values all differ, so a read of
    // the wrong key shows.
    s.motorStepsPerUnit[1] = 800;
    s.motorLimitPosAct[8] = 1;
    s.homeDir[2] = -1;
    s.refSensorPin[1] = 6;
    s.probeSensorPos[2] = -20;
    s.ioOutputSpindleUsePWMFreq = 12000;
    s.speedTraverseABC = 3600;
    s.probeSensorDistXY = 11;
    auto interp = Declared();
    const struct { const char* name; double value; } rows[] = {
        { "_motorspu_y", 800 }, { "_motorlimit_wp_en", 1 }, { "_home_dir_z", -1 }, { "_sensor2_pin", 6 },
        { "_sensor_z", -20 }, { "_io_spindle_pwm_freq", 12000 }, { "_speed_traverseabc", 3600 },
        { "_sensor_distXY", 11 },
    };
    for (const auto& r : rows) ExpectValue(Read(*interp, r.name), r.value, r.name);
    SettingsDataInstance = *saved;
}
