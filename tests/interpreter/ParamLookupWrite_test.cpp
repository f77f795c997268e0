// Writing system parameters: what each write stands for, its effect on the
// interpreter that owns the table (and on no other), and how a refusal fails
// the write.
#include "InterpTestSupport.h"
#include "interpreter/tables/SystemParamTable.h"
#include "interpreter/params/SystemParamWrite.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

using InterpTest::MakeInterp;
using InterpTest::Message;
using Interpreter::InterpCls;

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::unique_ptr<InterpCls> Declared()
{
    auto interp = MakeInterp();
    SystemParamTable::Declare(interp->state.globals, interp->state.params[0]);
    return interp;
}

// rc starts at -1, so a Set that leaves it alone cannot pass for success (0) or refusal (1).
// Clearing the error first makes a message found afterwards belong to this write.
int Write(InterpCls& interp, const char* name, double value)
{
    int rc = -1;
    interp.ClearError();
    EXPECT_NE(interp.state.globals.Set(name, 0, 0, value, &rc), nullptr);
    return rc;
}

// Finds a slot by its exact name. 0 means not found and cannot clash with a slot, since they count
// from 1.
int SlotOf(const char* name)
{
    for (int slot = 1; slot <= SystemParamTable::systemCount; ++slot)
        if (std::string(SystemParamTable::NameOf(slot)) == name) return slot;
    return 0;
}
}

TEST(ParamLookupWrite, EachWritableParameterStandsForItsCommand)
{
    // result 1 is a built command with a code and argument to compare, 0 a value the parameter
    // cannot take, and -1 a parameter for which no command is built. -1 is not a failure: a write
    // to _feedspeed still answers 0.
    struct Row { const char* name; double value; int result; int code; int argument; };
    // Whole codes are rounded to the nearest, halves away from zero: 20.4 counts as 20, 70.5 as
    // 71, and tool -2.5 as -3. Codes with a decimal need a close match, so 91.10000001 is refused.
    // A tool number of 1e12 does not fit an int and is refused. Switches take 1e-14 as off, and -1
    // or 2 as on with argument 1.
    const Row rows[] = {
        { "_units", 20, 1, CmdSetUnits, 1 }, { "_units", 70, 1, CmdSetUnits, 1 }, { "_units", 20.4, 1, CmdSetUnits, 1 },
        { "_units", 21, 1, CmdSetUnits, 0 }, { "_units", 70.5, 1, CmdSetUnits, 0 }, { "_units", 22, 0, 0, 0 },
        { "_plane", 17, 1, CmdSetPlane, 0 }, { "_plane", 18, 1, CmdSetPlane, 2 }, { "_plane", 19, 1, CmdSetPlane, 1 },
        { "_distancemode", 91, 1, CmdSetDistanceMode, 1 },
        { "_distancemode_ijk", 91.1, 1, CmdSetDistanceModeIJK, 1 },
        { "_distancemode_ijk", 90.1, 1, CmdSetDistanceModeIJK, 0 },
        { "_distancemode_ijk", 91.10000001, 0, 0, 0 }, { "_distancemode_ijk", 91, 0, 0, 0 },
        { "_distancemode_abc", 91.2, 1, CmdSetDistanceModeABC, 1 },
        { "_polarmode", 16, 1, CmdSetPolarMode, 1 }, { "_cyclereturnmode", 98, 1, CmdSetCycleReturnMode, 1 },
        { "_cyclereturnmode", 99, 1, CmdSetCycleReturnMode, 0 }, { "_feedmode", 93, 1, CmdSetFeedMode, 1 },
        { "_feedmode", 94, 1, CmdSetFeedMode, 0 }, { "_feedmode", 95, 1, CmdSetFeedMode, 2 },
        { "_spindlemode", 96, 1, CmdSetSpindleMode, 1 }, { "_spindlemode", 97, 1, CmdSetSpindleMode, 0 },
        { "_selected_tool", 3.6, 1, CmdToolSelect, 4 }, { "_selected_tool", -2.5, 1, CmdToolSelect, -3 },
        { "_selected_tool", kNaN, 0, 0, 0 }, { "_selected_tool", 1e12, 0, 0, 0 },
        { "_current_tool", 2, 1, CmdToolCurrent, 2 },
        { "_spindle", 3, 1, CmdSpindle, 1 }, { "_spindle", 4, 1, CmdSpindle, 2 }, { "_spindle", 5, 1, CmdSpindle, 0 },
        { "_spindle", 6, 0, 0, 0 },
        { "_spindle_on", 0, 1, CmdSpindle, 0 }, { "_spindle_on", 1e-14, 1, CmdSpindle, 0 },
        { "_spindle_on", -1, 1, CmdSpindle, 1 }, { "_spindle_cw", 1, 1, CmdSpindle, 1 },
        { "_spindle_ccw", 1, 1, CmdSpindle, 2 }, { "_spindle_ccw", 0, 1, CmdSpindle, 0 },
        { "_mist", 1, 1, CmdMist, 1 }, { "_flood", 0, 1, CmdFlood, 0 },
        { "_trans_en", 0, 1, CmdSetTransform, 0 }, { "_warp_en", 2, 1, CmdSetWarp, 1 },
        { "_custom_en", 1e-13, 1, CmdSetCustomScripts, 1 },
        { "_lathemode", 7, 1, CmdSetLatheMode, 1 }, { "_lathemode", 8, 1, CmdSetLatheMode, 0 },
        { "_blendmode", 61, 1, CmdBlendMode, 1 }, { "_blendmode", 64, 1, CmdBlendMode, 0 },
        { "_home1_x", 5, 1, CmdSetHome, 1 }, { "_home2_w", -1, 1, CmdSetHome, 2 }, { "_home2_w", kNaN, 0, 0, 0 },
        // Read-only in effect: the next read shows the live value again.
        { "_x", 5, -1, 0, 0 }, { "_feedspeed", 5, -1, 0, 0 }, { "_hw_input", 1, -1, 0, 0 },
        { "_workoff_x", 5, -1, 0, 0 }, { "_motion", 1, -1, 0, 0 },
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(std::string(r.name) + " = " + std::to_string(r.value));
        const int slot = SlotOf(r.name);
        ASSERT_NE(slot, 0);
        InterpCommand c = InterpCommand::Make(CmdNone, 12);
        const int result = SystemParamWrite::Build(slot, r.value, false, c);
        EXPECT_EQ(result, r.result);
        if (result != SystemParamWrite::Built) continue;
        EXPECT_EQ(c.code, r.code);
        EXPECT_EQ(c.line, 12);
        EXPECT_EQ(c.i[0], r.argument);
    }
}

TEST(ParamLookupWrite, ArgumentsBesideTheCode)
{
    InterpCommand c = InterpCommand::Make(CmdNone, -1);
    ASSERT_EQ(SystemParamWrite::Build(SlotOf("_spindlemode"), 96, false, c), SystemParamWrite::Built);
    EXPECT_TRUE(std::isnan(c.d[0]));                        // no speed limit
    c = InterpCommand::Make(CmdNone, -1);
    ASSERT_EQ(SystemParamWrite::Build(SlotOf("_blendmode"), 61, false, c), SystemParamWrite::Built);
    // For 61 the first number is the tolerance, here 0, and the second is not given. 64 gives
    // neither. NaN marks an argument as not given, since 0 is a usable value.
    EXPECT_EQ(c.d[0], 0);
    EXPECT_TRUE(std::isnan(c.d[1]));
    c = InterpCommand::Make(CmdNone, -1);
    ASSERT_EQ(SystemParamWrite::Build(SlotOf("_blendmode"), 64, false, c), SystemParamWrite::Built);
    EXPECT_TRUE(std::isnan(c.d[0]));
    EXPECT_TRUE(std::isnan(c.d[1]));
    c = InterpCommand::Make(CmdNone, -1);
    ASSERT_EQ(SystemParamWrite::Build(SlotOf("_home2_z"), 5, false, c), SystemParamWrite::Built);
    // NaN marks the axes the command leaves alone; a 0 there would be a home coordinate of its
    // own.
    for (int i = 0; i < 9; ++i)
        if (i == 2) EXPECT_EQ(c.axes.axis[i], 5);
        else EXPECT_TRUE(std::isnan(c.axes.axis[i])) << i;
}

TEST(ParamLookupWrite, WritesChangeTheModalStateLikeTheirCodes)
{
    struct Row { const char* name; double value; std::function<bool(const ModalState&)> check; };
    // The lambdas check the stored number, not the code: 70 becomes units 1. The axis rows also
    // look at a neighbour, which has to stay 0. The work offset takes another way than the modes:
    // Build gives no command for _workoff_x, yet such a write reaches workOffset.
    const Row rows[] = {
        { "_units", 70, [](const ModalState& m) { return m.units == 1; } },
        { "_plane", 19, [](const ModalState& m) { return m.plane == 1; } },
        { "_distancemode_ijk", 90.1, [](const ModalState& m) { return m.distanceModeIJK == 0; } },
        { "_polarmode", 16, [](const ModalState& m) { return m.polarMode == 1; } },
        { "_feedmode", 95, [](const ModalState& m) { return m.feedMode == 2; } },
        { "_lathemode", 7, [](const ModalState& m) { return m.latheMode == 1; } },
        { "_trans_en", 1e-14, [](const ModalState& m) { return m.transformEnabled == 0; } },
        { "_blendmode", 61, [](const ModalState& m) { return m.blendMode == 1 && m.blendTolerance == 0; } },
        { "_workoff_y", -2.5, [](const ModalState& m) { return m.workOffset.axis[1] == -2.5 && m.workOffset.axis[0] == 0; } },
        { "_home2_z", 5, [](const ModalState& m) { return m.home2.axis[2] == 5 && m.home2.axis[0] == 0; } },
    };
    for (const Row& r : rows)
    {
        auto interp = Declared();
        EXPECT_EQ(Write(*interp, r.name, r.value), 0) << r.name << ": " << Message(*interp);
        EXPECT_TRUE(r.check(interp->state.modal)) << r.name;
    }
}

TEST(ParamLookupWrite, WritesAreMillimetresAlsoInInchMode)
{
    auto interp = Declared();
    // Inch mode converts what a program reads, not what is written: with a conversion the 5 for
    // _home2_z would be stored as 127.
    interp->state.modal.units = 1;
    EXPECT_EQ(Write(*interp, "_home2_z", 5), 0) << Message(*interp);
    EXPECT_DOUBLE_EQ(interp->state.modal.home2.axis[2], 5);
    EXPECT_EQ(Write(*interp, "_home1_a", 90), 0);
    EXPECT_DOUBLE_EQ(interp->state.modal.home1.axis[3], 90);
    EXPECT_EQ(Write(*interp, "_workoff_x", 12.5), 0);
    EXPECT_EQ(interp->state.modal.workOffset.axis[0], 12.5);
}

TEST(ParamLookupWrite, AReadOnlyParameterKeepsItsLiveValue)
{
    auto interp = Declared();
    interp->state.modal.feedPerMinute = 300;
    // The write is accepted without effect: it answers 0 and sets no error, and the next read goes
    // back to feedPerMinute.
    EXPECT_EQ(Write(*interp, "_feedspeed", 5), 0);
    EXPECT_FALSE(interp->HasError());
    EXPECT_EQ(interp->state.globals.GetValue("_feedspeed"), 300);
}

TEST(ParamLookupWrite, AValueThatSelectsNothingIsAnError)
{
    // The message shows a shortened number: 91.10000001 is printed as 91.1, which looks like the
    // valid code. NaN is printed as NAN.
    const struct { const char* name; double value; const char* message; } rows[] = {
        { "_units", 22, "Value 22.0 is not valid for '_units'" },
        { "_distancemode_ijk", 91.10000001, "Value 91.1 is not valid for '_distancemode_ijk'" },
        { "_spindle", 6, "Value 6.0 is not valid for '_spindle'" },
        { "_home1_y", kNaN, "Value NAN is not valid for '_home1_y'" },
        { "_workoff_z", kNaN, "Value NAN is not valid for '_workoff_z'" },
    };
    for (const auto& r : rows)
    {
        auto interp = Declared();
        const ModalState before = interp->state.modal;
        EXPECT_EQ(Write(*interp, r.name, r.value), 1) << r.name;
        EXPECT_EQ(Message(*interp), r.message);
        EXPECT_EQ(interp->error.TraceText(), "SetLookupParam");
        EXPECT_EQ(interp->state.modal.units, before.units);
        EXPECT_EQ(interp->state.modal.distanceModeIJK, before.distanceModeIJK);
        // A refused NaN must not reach the stored vectors, where it would pass for an unset axis.
        EXPECT_TRUE(AxisVec::IsFinite(&interp->state.modal.home1));
        EXPECT_TRUE(AxisVec::IsFinite(&interp->state.modal.workOffset));
    }
}

TEST(ParamLookupWrite, ACommandThatFailsFailsTheWrite)
{
    // The blend command's record is refused by the consumer: the write answers
    // the consumer's code and names itself in the trace.
    auto interp = Declared();
    // Returning false refuses the record. 64 is already the mode of a fresh interpreter, but the
    // write still sends a record, otherwise there would be nothing to refuse.
    interp->SetMotionCallback(nullptr, [](void*, MotionCmd::Data*) { return false; });
    const int rc = Write(*interp, "_blendmode", 64);
    EXPECT_NE(rc, 0);
    EXPECT_NE(interp->error.TraceText().find("SetLookupParam"), std::string::npos) << interp->error.TraceText();
}

TEST(ParamLookupWrite, APrivateInterpreterNeverWritesIntoTheRunningProgram)
{
    InterpTest::TempDir dir;
    const juce::File file = dir.File("Parameters.txt");
    // Written with plain newlines and no byte-order mark, so the comparison at the end can be
    // exact.
    file.replaceWithText("_workoff_x 1.0\n", false, false, "\n");
    auto global = MakeInterp();
    ASSERT_EQ(global->LoadParameters(InterpTest::TempDir::Wide(file).c_str()), 0);
    Interpreter::InterpCls* saved = Interpreter::InterpreterInstance;
    // The loaded interpreter becomes the program-wide instance, so a write that went there instead
    // of to the table's owner would change the values checked below.
    Interpreter::InterpreterInstance = global.get();

    Interpreter::LineListCls program;
    auto preview = std::make_unique<InterpCls>();
    // The preview uses the running interpreter's setup and is given that interpreter as well, but
    // its modal state and parameter table have to stay its own.
    preview->Init(&program, &global->setup, global.get());
    // The four writes take different ways: a mode command, a store into the work offset, a home
    // command for one axis, and a plain parameter kept in the table.
    EXPECT_EQ(Write(*preview, "_units", 20), 0);
    EXPECT_EQ(Write(*preview, "_workoff_x", 7), 0);
    EXPECT_EQ(Write(*preview, "_home1_y", 3), 0);
    EXPECT_EQ(Write(*preview, "_start_firstline", 9), 0);
    EXPECT_EQ(preview->state.modal.units, 1);
    EXPECT_EQ(preview->state.modal.workOffset.axis[0], 7);
    EXPECT_EQ(preview->state.globals.GetValue("_units"), 20);

    EXPECT_EQ(global->state.modal.units, 0);
    EXPECT_EQ(global->state.modal.workOffset.axis[0], 1);
    EXPECT_EQ(global->state.modal.home1.axis[1], 0);
    EXPECT_EQ(global->state.globals.GetValue("_start_firstline"), 0);
    EXPECT_EQ(global->state.globals.GetValue("_units"), 21);
    // The preview has no parameter file of its own: saving writes nothing.
    EXPECT_TRUE(preview->SaveParameters());
    EXPECT_EQ(file.loadFileAsString().toStdString(), "_workoff_x 1.0\n");
    // global is destroyed when the test ends, so the instance pointer has to be put back before
    // that.
    Interpreter::InterpreterInstance = saved;
}

TEST(ParamLookupWrite, AProgramLineWritesLikeItsCode)
{
    InterpTest::TempDir dir;
    const juce::File file = dir.File("Parameters.txt");
    Interpreter::LineListCls program;
    // The third line is refused, so G0 X1 is not reached. The lines are added first, then indexed,
    // then handed to the interpreter.
    for (const char* l : { "#<_units> = 20", "#<_home2_z> = 5", "#<_units> = 22", "G0 X1" })
        program.AddLine(static_cast<int>(std::strlen(l)), l);
    program.BuildIndex();
    auto interp = std::make_unique<InterpCls>();
    InitCodeTables();
    interp->Init(&program, nullptr, nullptr);
    // The file does not exist yet, so the load finds nothing to read and its result is ignored. It
    // still declares the parameters and keeps the path for the save below.
    interp->LoadParameters(InterpTest::TempDir::Wide(file).c_str());
    interp->ResetLevels();
    EXPECT_EQ(interp->ProcessLine(), 0) << Message(*interp);
    EXPECT_EQ(interp->state.modal.units, 1);
    EXPECT_EQ(interp->ProcessLine(), 0) << Message(*interp);
    // The first line switched to inches, but 5 is stored as 5 and not as 127: this assignment in a
    // program is in millimetres too.
    EXPECT_EQ(interp->state.modal.home2.axis[2], 5);
    // A value that selects nothing stops the program on its line.
    EXPECT_EQ(interp->ProcessLine(), 1);
    EXPECT_EQ(Message(*interp), "Value 22.0 is not valid for '_units'");
    EXPECT_EQ(interp->state.modal.units, 1);
    EXPECT_TRUE(interp->SaveParameters());
    EXPECT_NE(file.loadFileAsString().toStdString().find("_home2_z 5.0\n"), std::string::npos);
}
