// The machine-state and input/output handlers: their modal state, their
// refusals, the ranges of read-back parameters, and the codes that are refused
// because nothing would act on them.
#include "ExecTestSupport.h"
#include <cmath>
#include <gtest/gtest.h>

using ExecTest::Lines;

TEST(MachineHandlers, RefusalsNameTheirCause)
{
    struct Case { const char* name; const char* line; const char* message; };
    const Case cases[] = {
        { "tool above 300", "T301", "Tool number is not valid" },
        { "negative tool", "T-1", "Tool number is not valid" },
        { "M61 tool above 300", "M61 Q301", "Tool number is not valid" },
        { "negative spindle speed", "S-1", "Spindle speed must be positive" },
        { "negative dwell", "G4 P-0.5", "Dwell time must not be negative" },
        // Beyond what the controller holds a dwell would end at once.
        { "dwell of 10^20 seconds", "G4 P[10**20]", "Dwell time must not be longer than 2000000 seconds" },
        { "dwell just above the bound", "G4 P2000000.5", "Dwell time must not be longer than 2000000 seconds" },
        { "cycle dwell above the bound", "G82 X1 Z-1 R1 F100 P3000000", "Dwell time must not be longer than 2000000 seconds" },
        { "wait for input 9", "M59 P9", "Value P must be beween 1 and 8" },
        { "output 9", "M62 P9 Q1", "Value P must be beween 0 and 8" },
        { "PWM output 0", "M63 P0 Q100", "Value P must be beween 1 and 8" },
        { "SPI port 3", "M64 H3 Q1", "Value H must be beween 1 and 2" },
        { "SPI block too long", "M64 H1 Q1 L481", "Maximum data size is 480" },
        { "SPI count above length", "M64 H1 Q1 E4 L3", "Maximum data size is 480" },
        { "SPI parameters beyond the table", "M64 H1 Q4999 E2", "Parameter is out of range '4999'" },
        { "TX negative count", "M65 Q1 E-1", "Value E must be beween 0 and 480" },
        { "TX count too large", "M65 Q1 E481", "Maximum data size is 480" },
        { "TX parameters beyond the table", "M65 Q4999 E3", "Parameter is out of range '4999'" },
        { "I2C negative count", "M66 H1 Q1 E-2", "Value E must be beween 0 and 480" },
        { "auxiliary input 5", "M69 P5 Q10", "Value P must be beween 1 and 4" },
        { "input 9", "M67 P9 Q10", "Value P must be beween 0 and 8" },
    };
    for (const Case& c : cases)
    {
        auto run = Lines({ c.line, "M30" });
        EXPECT_EQ(run->rc, 1) << c.name;
        EXPECT_EQ(run->Message(), c.message) << c.name;
    }
}

// The controller writes what an input reads into #first .. #first + count - 1.
TEST(MachineHandlers, ReadBackParametersStayInsideTheTable)
{
    struct Case { const char* line; bool accepted; };
    const Case cases[] = {
        { "M67 P1 Q4997", true },  { "M67 P1 Q4998", false }, { "M67 P1 Q0", false },
        { "M69 P1 Q4999", true },  { "M69 P1 Q5000", false },
        { "M68 H1 Q4990 E11", true }, { "M68 H1 Q4990 E12", false },
        { "M68 H1 P1 Q5000", true }, { "M68 H1 P1 Q5001", false },
        { "M66 H1 Q1 E1 R4999 D2", true }, { "M66 H1 Q1 E1 R5000 D2", false },
        { "M66 H1 Q1 E1 R0 D1", false }, { "M66 H1 Q1 E1", true },
    };
    for (const Case& c : cases)
    {
        auto run = Lines({ c.line, "M30" });
        EXPECT_EQ(run->rc, c.accepted ? -1 : 1) << c.line << ": " << run->Error();
        if (!c.accepted)
        {
            EXPECT_EQ(run->Message().rfind("Parameter is out of range '", 0), 0u) << c.line;
        }
    }
}

TEST(MachineHandlers, DwellThatIsNoNumberIsRefused)
{
    auto run = Lines({ "G0 X1" });
    EXPECT_EQ(run->interp->exec.Machine().Cmd_Dwell(0, std::nan(""), true), 1);
    EXPECT_EQ(run->Message(), "Dwell time is not valid");
    EXPECT_TRUE(run->Of(MotionCmd::Delay).empty());
}

TEST(MachineHandlers, DwellUpToTheBoundGoesOutAsGiven)
{
    auto run = Lines({ "G4 P2000000", "G4 P0", "M30" });
    ASSERT_EQ(run->rc, -1) << run->Error();
    const auto dwells = run->Of(MotionCmd::Delay);
    ASSERT_EQ(dwells.size(), 2u);
    EXPECT_EQ(dwells[0]->delay.seconds, 2000000.0);
    EXPECT_EQ(dwells[1]->delay.seconds, 0.0);
}

TEST(MachineHandlers, OutputsRecordTheirStateAfterTheRecord)
{
    struct Case { const char* name; std::initializer_list<const char*> lines; int output; int on; double first1; };
    // `on`: the outputs whose PWM state is on, as bits; first1: output 2's PWM frequency.
    const Case cases[] = {
        { "all at once", { "M62 P0 Q5" }, 5, 5, 0 },
        { "one on", { "M62 P2 Q1" }, 2, 2, 0 },
        { "one on then off", { "M62 P2 Q1", "M62 P2 Q0" }, 0, 0, 0 },
        { "PWM with default duty", { "M63 P2 Q1000" }, 0, 2, 1000 },
        { "PWM with duty 0", { "M63 P2 Q1000 E0" }, 0, 0, 0 },
        { "digital after PWM", { "M63 P2 Q1000", "M62 P2 Q1" }, 2, 2, 0 },
    };
    for (const Case& c : cases)
    {
        auto run = Lines(c.lines);
        ASSERT_EQ(run->rc, -1) << c.name << ": " << run->Error();
        const ModalState& m = run->interp->state.modal;
        EXPECT_EQ(m.output, c.output) << c.name;
        int on = 0;
        for (int n = 0; n < 8; ++n) on |= m.pwmOn[n] ? 1 << n : 0;
        EXPECT_EQ(on, c.on) << c.name;
        EXPECT_EQ(m.pwmFirst[1], c.first1) << c.name;
    }
}

// An output's record is handed on under the state it leaves, as the
// spindle's and the coolant's are: a run that ends right after the machine
// executed it keeps the output as the machine has it.
TEST(MachineHandlers, AnOutputsRecordCarriesTheStateItLeaves)
{
    struct Seen
    {
        Interpreter::InterpCls* in;
        std::vector<int> outputs;
        std::vector<double> duties;
    };
    auto run = ExecTest::Prepare({ "M62 P3 Q1", "M63 P2 Q1000 E30", "M62 P3 Q0", "M30" });
    Seen seen { run->interp.get(), {}, {} };
    run->interp->SetMotionCallback(&seen, [](void* user, MotionCmd::Data* r) {
        auto* s = static_cast<Seen*>(user);
        const ModalState& m = s->in->GetRecordModal();
        if (r->type == MotionCmd::Output) s->outputs.push_back(m.output);
        if (r->type == MotionCmd::OutputPWM) s->duties.push_back(m.pwmSecond[1]);
        return true;
    });
    run->rc = Interpreter::RunProgram(*run->interp);
    ASSERT_EQ(run->rc, -1) << run->Error();
    EXPECT_EQ(seen.outputs, (std::vector<int>{ 4, 0 }));
    EXPECT_EQ(seen.duties, (std::vector<double>{ 30.0 }));
}

TEST(MachineHandlers, ARefusedOutputLeavesTheStateAsItWas)
{
    auto run = ExecTest::Prepare({ "M62 P3 Q1", "M30" });
    run->refuseCall = 1;    // the Begin record is call 0
    run->rc = Interpreter::RunProgram(*run->interp);
    EXPECT_EQ(run->rc, 2);
    EXPECT_EQ(run->interp->state.modal.output, 0);
    EXPECT_FALSE(run->interp->state.modal.pwmOn[2]);
}

TEST(MachineHandlers, ToolsTakeTheirTableValues)
{
    auto run = Lines({ "G10 L1 P4 Z-7 D3", "T4", "M30" });
    ASSERT_EQ(run->rc, -1) << run->Error();
    const ModalState& m = run->interp->state.modal;
    EXPECT_EQ(m.selectedTool, 4);
    EXPECT_EQ(m.selectedToolDiameter, 3.0);
    EXPECT_EQ(m.selectedToolOffset.Z(), -7.0);
    EXPECT_EQ(m.currentTool, 0);

    auto changed = Lines({ "G10 L1 P4 Z-7 D3", "T4 M6", "T9", "M30" });
    const ModalState& c = changed->interp->state.modal;
    EXPECT_EQ(c.currentTool, 4);
    EXPECT_EQ(c.currentToolDiameter, 3.0);
    EXPECT_EQ(c.selectedTool, 9);
    EXPECT_EQ(c.selectedToolDiameter, 0.0);
}

// Cutter compensation and constant surface speed do not act on the path or
// the spindle: a program that asks for them stops at that line, before any
// later move and with the modal state unchanged. A compensation of radius 0
// moves nothing and stays accepted, as do G40 and G97; a tool that the table
// does not define is no radius of 0 but an error, as for G43.
TEST(MachineHandlers, CodesThatWouldNotActStopTheProgramAtTheirLine)
{
    const std::string comp = "Cutter compensation (G41, G42) is not available: program the tool centre path, "
                             "or give a compensation diameter of 0";
    const std::string css = "Constant surface speed (G96) is not available: program the spindle speed in RPM with G97";
    struct Case { std::vector<const char*> lines; int rc; std::string message; const char* line; };
    const Case cases[] = {
        { { "G41.1 D6" }, 1, comp, "Line (3):\nG41.1 D6" },
        { { "G42.1 D-6" }, 1, comp, "Line (3):\nG42.1 D-6" },
        { { "G10 L1 P3 D6", "G41 D3" }, 1, comp, "Line (4):\nG41 D3" },
        { { "G10 L1 P3 D6", "M61 Q3", "G42" }, 1, comp, "Line (5):\nG42" },
        { { "G41 D5" }, 1, "Tool 5 is not in the tool table", "Line (3):\nG41 D5" },
        { { "G42 D5" }, 1, "Tool 5 is not in the tool table", "Line (3):\nG42 D5" },
        { { "M61 Q7", "G41" }, 1, "Tool 7 is not in the tool table", "Line (4):\nG41" },
        { { "G96 S200 M3" }, 1, css, "Line (3):\nG96 S200 M3" },
        { { "G96 D2500 S100" }, 1, css, "Line (3):\nG96 D2500 S100" },
        { { "G41.1 D0", "G40" }, -1, "", nullptr },
        { { "G10 L1 P3 D0", "G41 D3", "G42 D3" }, -1, "", nullptr },
        { { "G41" }, -1, "", nullptr },   // the current tool 0 has no diameter
        { { "G97 S300 M3" }, -1, "", nullptr },
    };
    for (const Case& c : cases)
    {
        std::vector<const char*> lines = { "G21", "G1 X5 F100" };
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back("G1 X10");
        lines.push_back("M30");
        auto run = Lines(lines);
        const std::string name = c.lines.back();
        EXPECT_EQ(run->rc, c.rc) << name << ": " << run->Error();
        EXPECT_EQ(run->interp->state.modal.toolCompMode, 0) << name;
        EXPECT_EQ(run->interp->state.modal.toolCompDiameter, 0.0) << name;
        EXPECT_EQ(run->interp->state.modal.spindleMode, 0) << name;
        if (c.rc != 1) continue;
        EXPECT_EQ(run->Message(), c.message) << name;
        EXPECT_NE(run->Error().find(c.line), std::string::npos) << run->Error();
        EXPECT_EQ(run->Of(MotionCmd::MoveLine).size(), 1u) << name << ": a move after the refusal";
        EXPECT_TRUE(run->Of(MotionCmd::Spindle).empty()) << name << ": the spindle started";
    }
}

// M48 .. M57 switch one enable each (M48 and M49 both overrides) by P: absent
// or not zero turns it on; they send nothing.
TEST(MachineHandlers, EnablesFollowTheirPWord)
{
    using Field = int ModalState::*;
    struct Case { std::initializer_list<const char*> lines; Field field; int expected; };
    const Case cases[] = {
        { { "M49" }, &ModalState::feedOverrideEnabled, 0 },
        { { "M49" }, &ModalState::spindleOverrideEnabled, 0 },
        { { "M49", "M48" }, &ModalState::spindleOverrideEnabled, 1 },
        { { "M50 P0" }, &ModalState::feedOverrideEnabled, 0 },
        { { "M50 P0", "M50 P1" }, &ModalState::feedOverrideEnabled, 1 },
        { { "M50 P0.00000000000001" }, &ModalState::feedOverrideEnabled, 0 },
        { { "M51 P0" }, &ModalState::spindleOverrideEnabled, 0 },
        { { "M53 P0" }, &ModalState::pauseEnabled, 0 },
        { { "M54 P1" }, &ModalState::thcEnabled, 1 },
        { { "M55 P0" }, &ModalState::transformEnabled, 0 },
        { { "M56 P0" }, &ModalState::warpEnabled, 0 },
        { { "M57 P0" }, &ModalState::customScriptsEnabled, 0 },
        { { "M57 P0", "M57 P-2" }, &ModalState::customScriptsEnabled, 1 },
    };
    for (const Case& c : cases)
    {
        std::string text;
        for (const char* l : c.lines) text += std::string(l) + " | ";
        auto run = Lines(c.lines);
        EXPECT_EQ(run->rc, -1) << text << run->Error();
        EXPECT_EQ(run->interp->state.modal.*c.field, c.expected) << text;
        EXPECT_EQ(run->records.size(), 2u) << text;   // Begin and End only
    }
}

// Coolant off by M17 and M18 (P above 0 turns it on instead), spindle speed 0
// accepted, and a speed without a running spindle sends nothing.
TEST(MachineHandlers, CoolantAndSpindleRecords)
{
    auto run = Lines({ "M7 M8", "M17", "M18 P1", "S0", "M3", "S0", "M30" });
    ASSERT_EQ(run->rc, -1) << run->Error();
    const auto mist = run->Of(MotionCmd::CoolantMist);
    const auto flood = run->Of(MotionCmd::CoolantFlood);
    ASSERT_EQ(mist.size(), 2u);
    ASSERT_EQ(flood.size(), 2u);
    EXPECT_EQ(mist[1]->coolant.on, 0);
    EXPECT_EQ(flood[1]->coolant.on, 1);
    const auto spindle = run->Of(MotionCmd::Spindle);
    ASSERT_EQ(spindle.size(), 2u);     // M3, then S0 while it runs
    EXPECT_EQ(spindle[0]->spindle.direction, 1);
    EXPECT_EQ(spindle[1]->spindle.rpm, 0.0);
    EXPECT_EQ(run->interp->state.modal.mist, 0);
    EXPECT_EQ(run->interp->state.modal.flood, 1);
}
