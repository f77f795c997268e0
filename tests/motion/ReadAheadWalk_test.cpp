// Every way a program line stores a value, walked from the interpreter's own
// tables rather than from a list kept here: each G and M code of the code
// tables with its required words and, one at a time, each other word it
// takes; each form of G10 the interpreter accepts; each system parameter
// whose write changes what the interpreter keeps; the T, S and F words and
// the parameter assignments. Each goes on the line after a long cut, which
// the machine is executing when the run ends; by then the interpreter has
// read the line. Afterwards everything the interpreter keeps (numbered,
// named and local parameters, the two tables, the transformation with its
// undo stack, the modal state with the tools and the stored homes) and the
// profile's files must be as after the same run with an empty line there: a
// line the machine never executed leaves nothing. A handler added later that
// stores a value the run does not take back fails here.
//
// The recording controller's virtual clock makes each run a matter of
// milliseconds, and the stop lands on the same cycle of the cut every time.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>
#include "EngineTestMachine.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/tables/SystemParamTable.h"
#include "motion/engine/EngExports.h"
#include "motion/engine/MachineInterpreter.h"

namespace {

using M = EngineTestMachine;

bool Idle() { return MotionEngineInstance->GetState() == MotionEngine::EngineIdle; }

// ---- the walk's lines, from the tables

bool IsAxis(char c) { return std::strchr("XYZABCUVW", c) != nullptr; }

// One value per word, chosen so that the line differs from the state the run
// begins in (tool 2 in the spindle, tool 1 and 3 in the table, subroutine O2
// defined) and stays within what the words accept.
std::string Word(char letter)
{
    switch (letter)
    {
        case '*': return "X2";
        case 'D': return "D1";
        case 'E': return "E1";
        case 'F': return "F500";
        case 'H': return "H1";
        case 'I': return "I1";
        case 'J': return "J1";
        case 'K': return "K1";
        case 'L': return "L2";
        case 'P': return "P2";
        case 'Q': return "Q3";
        case 'R': return "R1";
        case 'S': return "S1000";
        case 'T': return "T3";
        case 'M': return "M3";
        default: return std::string(1, letter) + "2";
    }
}

// The walk's lines run in incremental distance mode (the line before the cut
// sets it), so a move's words are valid wherever the cut ends.
const char* const head = "O2 sub\nO2 endsub\n";

bool Accepted(const std::string& line)
{
    const std::string text = std::string(head) + "G91 G91.1\n" + line + "\n";
    return Interpreter::CheckGCode(0, text.c_str(), nullptr, nullptr).isEmpty();
}

// The code with its required words, completed where the code needs more to
// be valid (an arc its end and centre, a cycle its depth, a spline its
// control points); then the same with each other word it allows (axis words
// aside: they only make it move).
template <typename Row>
void AddForms(std::vector<std::string>& lines, const std::string& code, const Row& row)
{
    std::string base = code;
    for (const char* r = row.required; *r != 0; ++r) base += " " + Word(*r);
    const char* completions[] = { " Q3", " X2 I1", " X2 Y2 I1 J1 P2 Q3", " X2 Y2 I1 J1", " I1 J1 P2", " R1 P2 I1 K1 E1",
                                  " Z-1 R1 Q3", " Z-1 R1" };
    for (size_t i = 0; i < std::size(completions) && ! Accepted(base); ++i)
        if (Accepted(base + completions[i])) base += completions[i];
    lines.push_back(base);
    for (const char* a = row.allowed; *a != 0; ++a)
        if (! IsAxis(*a) && *a != '@' && *a != '^' && base.find(" " + Word(*a).substr(0, 1)) == std::string::npos)
            lines.push_back(base + " " + Word(*a));
}

// The forms of G10: every L the interpreter takes, with each of a few word
// sets it accepts for it (for the transformation: a reset, a shift, a turn).
void AddG10Forms(std::vector<std::string>& lines)
{
    const char* words[] = { "P1 X2 Y3 Z4", "P1 D1 E0 F5 I0 J1 K0", "P1 D0 E1 F0 I-1 J0 K0", "P2 R5 X1", "P3 Z-7 D4 I1 J2",
                            "P1", "X2 Y3 Z4" };
    for (int L = 0; L <= 30; ++L)
        for (const char* w : words)
            if (const std::string line = "G10 L" + std::to_string(L) + " " + w; Accepted(line)) lines.push_back(line);
}

// The state a private interpreter keeps, compared roughly: enough to tell
// whether a write changed anything.
struct Rough
{
    std::vector<double> params;
    ModalState modal;
    Matrix4 transform;
    std::string tables;
};

std::string TablesText(const InterpSetup& setup);

Rough RoughOf(Interpreter::InterpCls& in)
{
    Rough r { std::vector<double>(in.state.params, in.state.params + InterpState::paramCount), in.state.modal,
              in.transform.GetMatrix(), TablesText(in.setup) };
    return r;
}

bool Same(const Rough& a, const Rough& b)
{
    for (size_t i = 0; i < a.params.size(); ++i)
        if (! (a.params[i] == b.params[i] || (std::isnan(a.params[i]) && std::isnan(b.params[i])))) return false;
    return a.modal == b.modal && std::memcmp(&a.transform, &b.transform, sizeof(Matrix4)) == 0 && a.tables == b.tables;
}

// Every system parameter whose write, with one of a few values, changes what
// an interpreter keeps: found by writing it on a private copy of the
// machine's interpreter.
void AddSystemParameterWrites(std::vector<std::string>& lines)
{
    const double candidates[] = { 3, 1, 2, 5, 7, 15, 16, 17, 18, 19, 20, 21, 61, 64, 90, 91, 90.1, 91.1, 90.2, 91.2,
                                  93, 94, 95, 97, 98, 99, 8, 4, 0 };
    Interpreter::LineListCls empty;
    for (int slot = 1; slot <= SystemParamTable::systemCount; ++slot)
    {
        const char* name = SystemParamTable::NameOf(slot);
        if (name[0] == 0) continue;
        auto in = std::make_unique<Interpreter::InterpCls>();
        in->Init(&empty, &Interpreter::InterpreterInstance->setup, Interpreter::InterpreterInstance);
        for (double v : candidates)
        {
            const Rough before = RoughOf(*in);
            int rc = 0;
            in->state.globals.Set(name, 0, 0, v, &rc);
            in->ClearError();
            if (rc == 0 && ! Same(before, RoughOf(*in)))
            {
                std::ostringstream line;
                line << "#<" << name << "> = " << v;
                lines.push_back(line.str());
                break;
            }
        }
    }
}

std::vector<std::string> WalkLines()
{
    std::vector<std::string> lines;
    char name[16];
    for (const GCodeDefinition& row : GCodeDefinitionTable)
    {
        if (row.code == 100) continue;
        FormatGCodeName(name, sizeof name, row.code);
        AddForms(lines, name, row);
    }
    AddG10Forms(lines);
    for (const MCodeDefinition& row : MCodeDefinitionTable)
        AddForms(lines, "M" + std::to_string(row.code), row);
    AddSystemParameterWrites(lines);
    // The words that are no code, and the assignments: a numbered parameter,
    // a global that exists, one that does not yet, a declared one, a local,
    // and the comments that fill parameters.
    for (const char* line : { "T5", "S2000", "F777", "#100 = 7", "#<_walk_kept> = 7", "#<_walk_new> = 7", "#<walk_local> = 7",
                              "(array,200,1,2,3)", "(arrchr,300,abc)" })
        lines.push_back(line);
    if (const SystemParamTable::Entry* plain = SystemParamTable::Plain(0))
        lines.push_back(std::string("#<") + plain->name + "> = 7");
    return lines;
}

// ---- what the interpreter keeps

std::string TablesText(const InterpSetup& setup)
{
    std::ostringstream out;
    out.precision(17);
    const InterpSetup& s = setup;
    for (int n = 1; n <= 300; ++n)
        if (const CoordSystemEntry* e = s.coordSystems.GetEntry(n); e != nullptr && e->number >= 0)
        {
            out << "N" << n;
            for (double v : e->offset.axis) out << " " << v;
            out << " R" << e->R << "\n";
        }
    for (int n = 0; n <= 300; ++n)
        if (const ToolTableEntry* e = s.tools.GetEntry(n); e != nullptr && e->number >= 0)
        {
            out << "T" << n;
            for (double v : e->offset.axis) out << " " << v;
            out << " D" << e->D << " I" << e->I << " J" << e->J << " Q" << e->Q << " " << e->comment << "\n";
        }
    return out.str();
}

std::map<std::string, std::string> PlainNames(const NamedParamTable& table)
{
    std::map<std::string, std::string> out;
    const juce::ScopedLock sl(table.GetLock());
    NamedParam* at = table.First();
    while (NamedParam* e = table.Next(at))
        if (e->lookupSlot == 0)
        {
            std::string key = e->name;
            for (char& c : key) c = (char) std::toupper((unsigned char) c);
            std::ostringstream v;
            v.precision(17);
            v << e->value;
            out[key] = v.str();
        }
    return out;
}

std::string TransformText(const ProgramTransformSaved& t)
{
    std::ostringstream out;
    out.precision(17);
    auto state = [&out](const ProgramTransformState& s) {
        for (double v : s.forward.m) out << v << " ";
        out << "| ";
        for (double v : s.inverse.m) out << v << " ";
        out << "| axis mode " << s.axisMode << " | warp";
        for (const AxisVec& p : s.warpPoints) out << " " << p.axis[0] << "," << p.axis[1] << "," << p.axis[2];
        out << "\n";
    };
    state(t.now);
    out << "undo " << t.undo.size() << ":\n";
    for (const ProgramTransformState& s : t.undo) state(s);
    return out.str();
}

// The modal state's fields that a difference most likely lies in, for the
// message; the verdict is ModalState's own comparison of every field.
std::string ModalText(const ModalState& m)
{
    std::ostringstream out;
    out << "units " << m.units << " plane " << m.plane << " distance " << m.distanceMode << "/" << m.distanceModeIJK
        << "/" << m.distanceModeABC << " polar " << m.polarMode << " return " << m.cycleReturnMode << " feed mode "
        << m.feedMode << " feed " << m.feedPerMinute << "/" << m.feedInverseTime << "/" << m.feedPerRevolution
        << " spindle " << m.spindle << " mode " << m.spindleMode << " rpm " << m.spindleRpm << " css " << m.spindleCss
        << " tools " << m.selectedTool << "/" << m.currentTool << " dia " << m.selectedToolDiameter << "/"
        << m.currentToolDiameter << " tool Z " << m.selectedToolOffset.axis[2] << "/" << m.currentToolOffset.axis[2]
        << " coolant " << m.mist << "/" << m.flood << " output " << m.output << " pwm2 " << m.pwmOn[1] << "/"
        << m.pwmFirst[1] << "/" << m.pwmSecond[1] << " enables " << m.feedOverrideEnabled << m.spindleOverrideEnabled
        << m.pauseEnabled << m.thcEnabled << m.transformEnabled << m.warpEnabled << m.customScriptsEnabled
        << " system " << m.coordSystem << " X " << m.coordSystemOffset.axis[0] << " R " << m.coordSystemRotation
        << " G92 X " << m.workOffset.axis[0] << " G43 " << m.toolOffsetMode << " Z " << m.toolOffset.axis[2]
        << " lathe " << m.latheMode << " G52 X " << m.axisOffset.axis[0] << " scale " << m.scaleFactor.x
        << " rotation " << m.rotationAngle << " comp " << m.toolCompMode << "/" << m.toolCompDiameter << " blend "
        << m.blendMode << "/" << m.blendTolerance << "/" << m.camTolerance << " home1 " << m.home1.axis[0] << ","
        << m.home1.axis[1] << " home2 " << m.home2.axis[0] << "," << m.home2.axis[1] << " motion " << m.motionMode;
    return out.str();
}

struct Snapshot
{
    std::vector<double> params;
    std::map<std::string, std::string> globals, locals;
    std::string tables;
    std::string transform;
    ModalState modal;
    /// The profile's files right after the run, and after the end of the
    /// next code text (which writes what the interpreter then holds).
    std::map<std::string, std::string> files, filesNext;
};

const char* const fileNames[] = { "CoordinateSystem.txt", "ToolTable.txt", "Parameters.txt" };

Snapshot Take(const M& m)
{
    Interpreter::InterpCls& in = *Interpreter::InterpreterInstance;
    Snapshot s;
    s.params.assign(in.state.params, in.state.params + InterpState::paramCount);
    s.globals = PlainNames(in.state.globals);
    s.locals = PlainNames(in.state.levels[0].locals);
    s.tables = TablesText(in.setup);
    s.transform = TransformText(in.transform.Save());
    s.modal = in.state.modal;
    for (const char* file : fileNames) s.files[file] = m.Read(file);
    return s;
}

std::vector<std::string> Differences(const Snapshot& got, const Snapshot& want)
{
    std::vector<std::string> d;
    for (size_t i = 0; i < want.params.size(); ++i)
        if (! (got.params[i] == want.params[i] || (std::isnan(got.params[i]) && std::isnan(want.params[i]))))
            d.push_back("#" + std::to_string(i) + " is " + std::to_string(got.params[i]) + ", not "
                        + std::to_string(want.params[i]));
    auto names = [&d](const char* what, const std::map<std::string, std::string>& g, const std::map<std::string, std::string>& w) {
        for (const auto& [name, value] : g)
            if (auto f = w.find(name); f == w.end()) d.push_back(std::string(what) + " " + name + " was made: " + value);
            else if (f->second != value) d.push_back(std::string(what) + " " + name + " is " + value + ", not " + f->second);
        for (const auto& [name, value] : w)
            if (g.find(name) == g.end()) d.push_back(std::string(what) + " " + name + " is gone");
    };
    names("global", got.globals, want.globals);
    names("local", got.locals, want.locals);
    if (got.tables != want.tables) d.push_back("tables:\n" + got.tables + "not\n" + want.tables);
    if (got.transform != want.transform) d.push_back("transformation:\n" + got.transform + "not\n" + want.transform);
    if (got.modal != want.modal) d.push_back("modal state:\n" + ModalText(got.modal) + "\nnot\n" + ModalText(want.modal));
    // A file holds what it held before the run, or what the interpreter now
    // holds (a program end read ahead wrote it, and the stop again).
    for (const char* file : fileNames)
    {
        const std::string& now = got.files.at(file);
        if (now != want.files.at(file) && now != got.filesNext.at(file))
            d.push_back(std::string(file) + " right after the run:\n" + now + "not\n" + want.files.at(file));
        if (got.filesNext.at(file) != want.filesNext.at(file))
            d.push_back(std::string(file) + " after the next end:\n" + got.filesNext.at(file) + "not\n" + want.filesNext.at(file));
    }
    return d;
}

// ---- one run

// Subroutine O2 for M98 P2 and G65 P2 (head); the modes, tools, offsets,
// outputs and homes the cut runs in, none of them the defaults, with a modal
// state stored for M72; the cut; the line; a move after it.
const char* const preamble =
    "G21 G90 G17 G54 G94 G97 G98 G15 G64 P0.05\n"
    "M61 Q2\nT1\nG43 H2\nG52 X0.5\nM62 P1 Q1\nM63 P2 Q1000 E30\n"
    "G0 X5 Y6 Z7\nG28.1\nG0 X8 Y9 Z10\nG30.1\nG0 X0 Y0 Z0\nM70\nG91 G91.1\n";
const char* const cut = "G1 X60 F300\n";

// An error ends the run at a moment of its own, whatever the line read ahead
// does: the controller signals what no move expects, as a limit switch
// would.
enum class End { Stop, EmergencyStop, Error };
constexpr int errorSignal = 121;

struct Outcome
{
    bool readAhead = false;     ///< the interpreter had passed the line when the run ended
    bool refused = false;       ///< the interpreter refused a line: the run ended there
    std::string alert;
    Snapshot state;
};

// The cycle of the cut at which the run ends.
constexpr int64_t endCycle = 100;

Outcome Run(const std::string& line, End end)
{
    Outcome out;
    SavedSettings saved;
    M m;
    MachineInterpreter::Prepare(m.dir);
    m.OpenRecorder();
    Interpreter::InterpCls& in = *Interpreter::InterpreterInstance;
    // Tables and files as an earlier program end left them, and a
    // transformation the operator set, with a step to undo.
    EXPECT_TRUE(M::WaitFor([] { return MotionEngineInstance->CanRunCode(); }));
    EXPECT_TRUE(MotionEngineInstance->RunCode(
        "G10 L2 P1 X0 Y0 Z0\nG10 L2 P2 X100 Y0 Z0\nG10 L1 P1 Z1 D1\nG10 L1 P2 Z-5 D2\nG10 L1 P3 Z-20 D3\n#<_walk_kept> = 1",
        M::OnCompleted));
    EXPECT_TRUE(m.WaitCompleted(1));
    EXPECT_TRUE(M::WaitFor(Idle));
    EXPECT_TRUE(in.transform.Shift(1.0, 0.0, 0.0));

    const std::string program = std::string(head) + preamble + cut + line + "\nG0 X1\nM2\n";
    const int lineIndex = (int) std::count(program.begin(), program.begin() + (long) program.find(cut), '\n') + 1;
    m.Load(program);
    std::atomic<bool> ended { false }, passed { false };
    m.SetHook([&](int64_t c) {
        const InterpState& st = in.state;
        const bool past = st.levels[0].lineCounter > lineIndex || st.lineHeld || st.dialogHeld || st.endSaved
                          || st.currentLevel > 0;
        if (ended || c < endCycle || ! past) return;
        ended = true;
        passed = true;
        if (end == End::EmergencyStop) ControllerStateInstance->EmergencyStop(true);
        else if (end == End::Error) eng_SetCtrlAbort(errorSignal);
        else eng_SetCtrlStopSoftBegin();
    });
    EXPECT_TRUE(MotionEngineInstance->Start(M::OnCompleted, 0, 0, 1, {}));
    EXPECT_TRUE(m.WaitCompleted(2));
    EXPECT_TRUE(M::WaitFor(Idle));
    m.SetHook(nullptr);
    if (end == End::EmergencyStop) ControllerStateInstance->EmergencyStop(false);
    EXPECT_TRUE(M::WaitFor([] { return eng_GetCtrl() == MotionCmd::CtrlNone; }, 2000));
    const std::vector<std::string> alerts = m.Alerts();
    out.alert = alerts.empty() ? "" : alerts.back();
    out.refused = ! alerts.empty() && ! (end == End::Error && out.alert == "Signal received but not expected.");
    EXPECT_TRUE(alerts.size() == (end == End::Error && passed ? 1u : 0u) || out.refused) << out.alert;
    out.readAhead = passed || out.refused;
    out.state = Take(m);
    EXPECT_TRUE(MotionEngineInstance->RunCode("G4 P0", M::OnCompleted));
    EXPECT_TRUE(m.WaitCompleted(3));
    EXPECT_TRUE(M::WaitFor(Idle));
    for (const char* file : fileNames) out.state.filesNext[file] = m.Read(file);
    return out;
}

std::vector<std::string> WalkLinesOfAMachine()
{
    SavedSettings saved;
    M m;
    MachineInterpreter::Prepare(m.dir);
    return WalkLines();
}

void Walk(End end)
{
    const std::vector<std::string> lines = WalkLinesOfAMachine();
    ASSERT_GT(lines.size(), 200u);
    const Outcome reference = Run("", end);
    ASSERT_FALSE(reference.refused) << reference.alert;
    // A line the interpreter refuses ends the run as it reads it, as this one
    // does.
    const Outcome failing = Run("G1 X[1/0]", end);
    ASSERT_TRUE(failing.refused);
    int refused = 0;
    std::string refusedLines;
    for (const std::string& line : lines)
    {
        SCOPED_TRACE(line);
        const Outcome got = Run(line, end);
        ASSERT_FALSE(::testing::Test::HasFatalFailure()) << "the run itself";
        EXPECT_TRUE(got.readAhead) << "the machine reached the line before the interpreter had read it";
        if (got.refused)
        {
            ++refused;
            refusedLines += "\n" + line + ": " + got.alert;
        }
        const Snapshot& want = got.refused ? failing.state : reference.state;
        for (const std::string& d : Differences(got.state, want))
            ADD_FAILURE() << d << (got.refused ? "\n(the line was refused: " + got.alert + ")" : "");
    }
    // Most lines run: the walk is of what they store.
    EXPECT_LT(refused * 4, (int) lines.size()) << refused << " of " << lines.size() << " lines refused:" << refusedLines;
}

TEST(ReadAheadWalk, NoLineTheMachineDidNotReachLeavesAnythingAfterAStop) { Walk(End::Stop); }

TEST(ReadAheadWalk, NoLineTheMachineDidNotReachLeavesAnythingAfterAnEmergencyStop) { Walk(End::EmergencyStop); }

TEST(ReadAheadWalk, NoLineTheMachineDidNotReachLeavesAnythingAfterAnError) { Walk(End::Error); }

} // namespace
