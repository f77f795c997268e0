// The start-line catch-up: a run that starts at a line other than the first
// executes the lines before it without output, then, at its first line, brings
// the machine from the state it has been sent to the state those lines
// computed, runs the program-start command's script, and approaches, in
// machine coordinates, the point where the silent lines ended, before the
// start line runs with output.
//
// The machine really gets that state: the restore runs with output on, so a
// spindle or coolant started before the start line is started on the machine
// too. The approach never crosses or enters the work at rapid: Z first rises
// to the highest of where it is, where the start is, and the height at which
// the silent lines last traversed; the other axes follow at that height; Z
// comes down at rapid to that traverse height and goes on into the work at
// the feed the program itself last plunged at (the start line's feed when it
// has not plunged yet). Axes whose position is unknown are left out.
//
// The machine holds the tool it was last given; when the silent lines changed
// to another, the catch-up changes tools first, through M6 as the program
// does (its script prompts), so the start line does not cut with the length
// offset of a tool that is not in the spindle. The tool in the spindle may
// stand in the cut (a Stop there): Z first rises to the program's clearance
// height for that tool, so a script that moves to a change position does not
// drag it through the work. Until the change is done, the length offset in
// force is that tool's: the readouts show where its tip is, and a change
// that is cancelled leaves nothing of the new tool in force. The change is a
// temporary subroutine of its own; when it returns, the start line comes back
// and the approach (the spindle, the start script and the moves) follows as a
// second one. The spindle starts only after the change.
#include "interpreter/exec/flow/FlowExec.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/exec/ExecHost.h"
#include "interpreter/exec/machine/MachineExec.h"
#include "interpreter/text/InterpText.h"
#include "core/AppServices.h"
#include "core/CommandIds.h"
#include "interpreter/InterpreterInstances.h"
#include "core/Axis.h"
#include "core/Units.h"
#include "interpreter/state/InterpSettings.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace Interpreter
{
namespace
{
constexpr int zAxis = 2;

// Exactly the position, in a form every number reader takes.
std::string Number(double v)
{
    char text[400];
    InterpText::FormatNumberExact(text, v);
    return text;
}

// The feed (mm/min) the start line cuts at: its own F when it gives one per
// minute, else the feed the silent lines left in force; the settings' feed
// when neither is a speed.
double StartLineFeed(const LineBlock& b, const ModalState& m)
{
    const int modeCode = b.gCodes[GGroupFeedMode];
    const int mode = modeCode == 930 ? 1 : modeCode == 950 ? 2 : modeCode == 940 ? 0 : m.feedMode;
    const int unitsCode = b.gCodes[GGroupUnits];
    const bool inch = unitsCode == 200 ? true : unitsCode == 210 ? false : Units::IsInch(m.units);
    double feed = m.feedPerMinute;
    if (mode == 0 && b.f.present) feed = Units::FromShown(b.f.value, inch);
    if (std::isfinite(feed) && feed > 0.0) return feed;
    return InterpSettings::Current().speedFeed;
}

// The tool length (mm) a tool offset puts on Z.
double ToolLength(const AxisVec& toolOffset)
{
    return std::isfinite(toolOffset.Z()) ? toolOffset.Z() : 0.0;
}

// The height (machine Z, mm) at which the silent lines last crossed at rapid,
// for a tool of length `tool`: the height its tip would cross at as the
// program's tool's did. NaN when they have not crossed at a height of their
// own.
double ProgramClearance(const InterpState& st, double tool)
{
    if (!std::isfinite(st.traverseZ)) return AxisVec::Nan();
    const double recordedWith = std::isfinite(st.traverseToolZ) ? st.traverseToolZ : 0.0;
    return st.traverseZ - recordedWith + tool;
}

// The height (machine Z, mm) at which the silent lines last crossed with
// `tool` in the spindle; NaN when they have not.
double CrossingWithTool(const InterpState& st, int tool)
{
    for (const auto& [t, z] : st.crossingByTool)
        if (t == tool) return z;
    return AxisVec::Nan();
}

// The highest machine Z the travel allows; +inf where no limit is in force.
double TopOfTravel()
{
    const InterpSettings& s = InterpSettings::Current();
    const bool checked = s.motionLimitPosAct[zAxis] == 1 && (s.ignoreLimits & 2) == 0;
    return checked && std::isfinite(s.motionLimitPos[zAxis]) ? s.motionLimitPos[zAxis]
                                                               : std::numeric_limits<double>::infinity();
}

std::string Shown(double v)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.3f", v);
    return text;
}

// Lines that hold their modes to themselves: millimetres, absolute, feed per
// minute and no polar words, whatever the program uses.
const char* const machineModes = "G21 G90 G90.2 G15 G94";
}

double FlowExec::ProgramClearanceZ(const ModalState& computed) const
{
    return ProgramClearance(state, ToolLength(computed.toolOffset));
}

// A rise the travel does not allow would stop at the limit with the tool
// wherever that leaves it, after the machine has begun to move; the run is
// refused before it moves instead. `standZ`: where Z stands now (a rise to
// below it does not move).
int FlowExec::RiseWithinTravel(double z, double standZ, int tool, const char* before)
{
    const double top = TopOfTravel();
    if (!std::isfinite(z) || z <= top + 1e-6 || z <= standZ + 1e-6) return 0;
    return errors.SetError(1, "StartLineCatchUp", true,
                           "Can not rise clear of the work %s: tool %d needs machine Z %s, above the Z travel limit %s",
                           before, tool, Shown(z).c_str(), Shown(top).c_str());
}

// The feed (mm/min) the catch-up enters the work at: the program's own last
// plunge before the start line, else the start line's feed.
double FlowExec::CatchUpPlungeFeed(const ModalState& computed) const
{
    const double plunge = state.plungeFeed;
    return std::isfinite(plunge) && plunge > 0.0 ? plunge : StartLineFeed(block, computed);
}

// Lines that do not run as lines (O-words, calls, returns, lines passed over)
// cannot be interrupted and restarted; the catch-up waits for the next line
// that runs.
bool FlowExec::CatchUpCanRun() const
{
    const LineBlock& b = block;
    const InterpState& st = state;
    if (b.oWordName.IsNotEmpty() || b.scriptMode) return false;
    const int flow = b.mCodes[MGroupProgramFlow];
    if (flow == 98 || flow == 99 || b.gCodes[GGroupMacroCall] >= 0) return false;
    if (st.currentLevel < 0 || st.oword.skipTarget.IsNotEmpty()) return false;
    return st.oword.sequenceTarget < 1 || (b.lineNumberPresent && b.lineNumber == st.oword.sequenceTarget);
}

int FlowExec::StartLineCatchUp()
{
    InterpState& st = state;
    setup.firstLine = 0;
    // Where the silent lines ended, in machine coordinates, and the state they
    // computed.
    const AxisVec start = st.PlannedPosition;
    const ModalState computed = st.modal;

    // From the state the machine has received, with output on. The run's
    // Begin record went out before its first line, and nothing after it, so
    // the machine is told once that the program begins; the machine has had
    // no move of it yet. The canned-cycle and spline state of the silent
    // lines stay, so that the lines after the start run as in a whole run.
    st.modal = st.ProgramBeginModalCopy;
    st.EmissionEnabled = true;
    st.MoveCount = 0;
    st.catchUpApproachDue = false;
    bool changed = false;
    if (const int rc = host.UpdateStatePositions(changed)) return Pass("StartLineCatchUp", rc);
    const double standZ = st.MachinePosition.Z();
    ToolChange change;
    change.tool = computed.currentTool;
    change.due = computed.currentTool != st.modal.currentTool;
    change.spindle = computed.spindle;
    change.selected = computed.selectedTool;
    const double programTool = ToolLength(computed.toolOffset);
    const double clear = ProgramClearance(st, programTool);
    const double clearZ = std::isfinite(clear) ? std::max(start.Z(), clear) : start.Z();
    // The tool in the spindle may stand in the cut (a Stop there): before the
    // change it rises to the higher of where the program itself last crossed
    // with it, a height it chose for that tool, in machine terms, and the
    // program's clearance (the start's, when the program has not crossed)
    // taken for its own length: its tip as high as the program's tool's. A
    // crossing of its own may lie below the work (a G28 to a home low on the
    // machine counts as one), so it alone never decides; one the travel does
    // not reach (a script's move) is left out. The program's
    // crossing with the next tool is no height for this one: a longer tool
    // in the spindle would be sent past the travel, a shorter one left in
    // the cut.
    double changeZ = AxisVec::Nan();
    const int spindleTool = st.modal.currentTool;
    if (change.due)
    {
        const double own = CrossingWithTool(st, spindleTool);
        // As long as the table says, or as the offset in force says (a G49
        // leaves none in force, a G43.1 may give its own): its tip leaves the
        // work whichever holds.
        const double length = std::max(ToolLength(st.modal.toolOffset), ToolLength(lookup.GetToolOffsets(spindleTool)));
        const double tip = (std::isfinite(clear) ? clear : start.Z()) - programTool + length;
        const double top = TopOfTravel();
        auto fits = [top, standZ](double z) { return std::isfinite(z) && (z <= top + 1e-6 || z <= standZ + 1e-6); };
        changeZ = tip;
        if (fits(own)) changeZ = std::isfinite(tip) ? std::max(own, tip) : own;
        else if (!std::isfinite(tip)) changeZ = own;
        if (const int rc = RiseWithinTravel(changeZ, standZ, spindleTool, "before the tool change"))
            return Pass("StartLineCatchUp", rc);
    }
    if (std::isfinite(start.Z()))
        if (const int rc = RiseWithinTravel(clearZ, std::max(standZ, change.due ? changeZ : standZ), change.tool,
                                            "before the approach"))
            return Pass("StartLineCatchUp", rc);
    ModalState target = computed;
    if (change.due && computed.spindle != 0) target.spindle = st.modal.spindle;
    if (const int rc = RestoreModalState(target)) return Pass("StartLineCatchUp", rc);
    // What the restore leaves alone but the following lines rely on: the
    // selected tool, the offsets and home positions the skipped lines set,
    // and the motion mode that a line of bare axis words continues. The
    // tool length offset only once the program's tool is in the spindle.
    ModalState& m = st.modal;
    m.selectedTool = computed.selectedTool;
    m.workOffset = computed.workOffset;
    m.home1 = computed.home1;
    m.home2 = computed.home2;
    m.motionMode = computed.motionMode;
    // Its moves end any canned cycle; a start line that repeats the cycle at
    // new X and Y must find it as the silent lines left it.
    catchUpCycle = st.cycle;

    CatchUp& c = catchUp;
    c.change = change;
    c.toolOffset = computed.toolOffset;
    c.toolOffsetMode = computed.toolOffsetMode;
    Approach& approach = c.approach;
    approach.start = start;
    approach.clearZ = clearZ;
    approach.lowerZ = std::isfinite(clear) ? approach.clearZ : AxisVec::Nan();
    approach.feed = CatchUpPlungeFeed(computed);
    if (!change.due)
    {
        TakeCatchUpToolOffset();
        return EnterCatchUpApproach();
    }
    machine.RefreshWorkPosition();

    SubRecord* record = PushTempSubForLine(-1, -1);
    if (record == nullptr) return Pass("StartLineCatchUp", 1);
    record->endCallback = [this] {
        TakeCatchUpToolOffset();
        state.catchUpApproachDue = true;
    };
    if (const int rc = BuildToolChangeText(record, changeZ, change)) return Pass("StartLineCatchUp", rc);
    return 0;
}

void FlowExec::TakeCatchUpToolOffset()
{
    state.modal.toolOffset = catchUp.toolOffset;
    state.modal.toolOffsetMode = catchUp.toolOffsetMode;
    machine.RefreshWorkPosition();
}

int FlowExec::StartLineApproach()
{
    state.catchUpApproachDue = false;
    return EnterCatchUpApproach();
}

int FlowExec::EnterCatchUpApproach()
{
    SubRecord* record = PushTempSubForLine(-1, -1);
    if (record == nullptr) return Pass("StartLineCatchUp", 1);
    record->endCallback = [this] { state.cycle = catchUpCycle; };
    if (const int rc = BuildApproachText(record, catchUp.approach, catchUp.change)) return Pass("StartLineCatchUp", rc);
    return 0;
}

int FlowExec::BuildToolChangeText(SubRecord* record, double changeZ, const ToolChange& change)
{
    LineListCls& text = record->Text();
    text.Clear();
    bool ok = text.AddFormattedLine("O<%s>sub", record->Name()) > 0;
    auto add = [&text, &ok](const std::string& line) { ok = ok && text.AddLineString(juce::String(line)) > 0; };
    if (std::isfinite(changeZ))
    {
        // M70 and M72 keep the rise's modes from the tool change: its script
        // runs in the program's, as it does in a whole run.
        const std::string z = Number(changeZ);
        add("M70");
        add(machineModes);
        add("O4 if [#<_machine_z> lt " + z + "]");
        add("G53 G00 Z" + z);
        add("O4 endif");
        add("M72");
    }
    ok = ok && text.AddFormattedLine("T%d M6", change.tool) > 0;
    if (change.selected != change.tool) ok = ok && text.AddFormattedLine("T%d", change.selected) > 0;
    ok = ok && text.AddFormattedLine("O<%s>endsub", record->Name()) > 0;
    if (ok && text.BuildIndex() > 0) return 0;
    return errors.SetError(1, "StartLineCatchUp", false, "Unexpected");
}

int FlowExec::BuildApproachText(SubRecord* record, const Approach& to, const ToolChange& change)
{
    const AxisVec& start = to.start;
    LineListCls& text = record->Text();
    text.Clear();
    bool ok = text.AddFormattedLine("O<%s>sub", record->Name()) > 0;
    if (change.due && (change.spindle == 1 || change.spindle == 2))
        ok = ok && text.AddFormattedLine("M%d", change.spindle + 2) > 0;
    const CommandScripts* commands = CommandScriptsInstance;
    const std::string script = commands != nullptr ? commands->GetCommandScript(CommandId::ProgramStart) : std::string();
    if (!script.empty())
    {
        juce::StringArray lines;
        lines.addTokens(juce::String::fromUTF8(script.c_str()), "\n", "");
        for (const juce::String& line : lines)
            ok = ok && text.AddLineString(line.trimCharactersAtEnd("\r")) > 0;
    }
    std::string approach;
    for (int i = 0; i < 9; ++i)
        if (i != zAxis && std::isfinite(start.axis[i])) approach += std::string(" ") + Axis::Letters[i] + Number(start.axis[i]);
    const bool hasZ = std::isfinite(start.axis[zAxis]);
    auto add = [&text, &ok](const std::string& line) { ok = ok && text.AddLineString(juce::String(line)) > 0; };
    if (hasZ || !approach.empty())
    {
        // M73 gives the level's modal state back when the subroutine returns:
        // millimetres, absolute, feed per minute and no polar words hold for
        // these moves only. Where Z is is known only when they run (the start
        // script may have moved it).
        add("M73");
        add(machineModes);
        const std::string z = hasZ ? Number(start.axis[zAxis]) : std::string();
        const std::string clear = hasZ ? Number(std::isfinite(to.clearZ) ? to.clearZ : start.axis[zAxis]) : std::string();
        if (hasZ) add("O1 if [#<_machine_z> lt " + clear + "]");
        if (hasZ) add("G53 G00 Z" + clear);
        if (hasZ) add("O1 endif");
        if (!approach.empty()) add("G53 G00" + approach);
        if (hasZ && std::isfinite(to.lowerZ))
        {
            const std::string lower = Number(std::max(to.lowerZ, start.axis[zAxis]));
            add("O3 if [#<_machine_z> gt " + lower + "]");
            add("G53 G00 Z" + lower);
            add("O3 endif");
        }
        if (hasZ) add("O2 if [#<_machine_z> gt " + z + "]");
        if (hasZ) add("G53 G01 Z" + z + " F" + Number(to.feed));
        if (hasZ) add("O2 endif");
    }
    add("G09");
    ok = ok && text.AddFormattedLine("O<%s>endsub", record->Name()) > 0;
    if (ok && text.BuildIndex() > 0) return 0;
    return errors.SetError(1, "StartLineCatchUp", false, "Unexpected");
}
}
