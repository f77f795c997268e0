// The interpreter's parameter declarations and its parameter file: loading
// prepares the state, declares every system and plain global parameter and
// reads "Parameters.txt"; saving writes the persistent values back.
#include "interpreter/InterpCls.h"
#include "interpreter/state/InterpSettings.h"
#include "interpreter/params/ParameterFile.h"
#include "interpreter/tables/SystemParamTable.h"
#include "interpreter/text/InterpText.h"
#include <cwchar>
#include <limits>
#include <string>
#include <vector>

namespace Interpreter
{
namespace
{
// Copies the offsets that are set; an unset one leaves the modal value.
void CopySetAxes(AxisVec& to, const AxisVec& from)
{
    for (int i = 0; i < 9; ++i)
        if (AxisVec::IsSetValue(from.axis[i])) to.axis[i] = from.axis[i];
}

// The work offset axis a line's first word names (any letter case), -1 for none.
int WorkOffsetAxis(const std::string& line)
{
    // Only spaces are skipped ahead of the name, which then runs to the next space or line end.
    // When neither follows, the count passed to substr is still larger than what remains, so the
    // rest of the line is taken.
    const size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) return -1;
    const std::string name = line.substr(start, line.find_first_of(" \r\n", start) - start);
    for (int axis = 0; axis < 9; ++axis)
        if (InterpText::CompareNoCase(name.c_str(), SystemParamTable::NameOf(SystemParamTable::workOffsetSlot + axis),
                                      SystemParamTable::nameSize) == 0)
            return axis;
    return -1;
}
}

// Returns -1 when the lines cannot be read. By then the preparation has run, so the interpreter
// holds declared parameters and settings defaults, and the path is kept for a later
// SaveParameters.
int InterpCls::LoadParameters(const wchar_t* path)
{
    PrepareParameterLoad(path);
    std::vector<std::string> lines;
    bool missing = false;
    if (!ParameterFile::ReadLines(parameterFile, lines, missing)) return -1;
    ApplyParameterLines(lines);
    return 0;
}

// Applies lines as LoadParameters does, but from an open stream. No path is remembered, so a later
// SaveParameters writes nothing and still reports success.
int InterpCls::LoadParametersFrom(FILE* stream)
{
    PrepareParameterLoad(nullptr);
    std::vector<std::string> lines;
    if (stream == nullptr || !ParameterFile::ReadLines(stream, lines)) return -1;
    ApplyParameterLines(lines);
    return 0;
}

// Common first half of both loads; it has to finish before ApplyParameterLines, which fills in
// what is set up here.
void InterpCls::PrepareParameterLoad(const wchar_t* path)
{
    bool changed = false;
    UpdateStatePositions(changed);
    state.MoveCount = 0;
    state.cycle.code = 800;
    for (double& v : state.cycle.values) v = std::numeric_limits<double>::quiet_NaN();

    ModalState& modal = state.modal;
    const InterpSettings& settings = InterpSettings::Current();
    modal.feedPerMinute = settings.speedFeed;
    modal.spindleRpm = settings.speedSpindle;
    const CoordSystemEntry* system = setup.coordSystems.GetEntry(modal.coordSystem);
    // A missing entry or one with a negative number leaves the modal offset and rotation as they
    // were; the tool entry below follows the same rule.
    if (system != nullptr && system->number >= 0)
    {
        CopySetAxes(modal.coordSystemOffset, system->offset);
        if (AxisVec::IsSetValue(system->R)) modal.coordSystemRotation = system->R;
    }
    const ToolTableEntry* tool = setup.tools.GetEntry(modal.currentTool);
    if (tool != nullptr && tool->number >= 0) CopySetAxes(modal.toolOffset, tool->offset);

    // Names must be declared before any line is applied, because ApplyParameterLines drops a name
    // it cannot find in the globals.
    SystemParamTable::Declare(state.globals, state.params[0]);

    parameterFile[0] = 0;
    if (path != nullptr)
    {
        // wcsncpy writes no terminator when the path fills all 4095 characters, hence the explicit
        // zero after it.
        std::wcsncpy(parameterFile, path, 4095);
        parameterFile[4095] = 0;
    }
    // Marks from an earlier load must go, or SaveParameters would hand stale unreadable axes to
    // the writer.
    parameterLinesNotRead.clear();
    modal.workOffsetUnreadable = 0;
    modal.workOffsetUnreadableLine = 0;
}

// Each readable line updates both the named entry and the modal state, so when a name occurs twice
// the later line wins. Lines that cannot be parsed are collected with their number instead of
// ending the load.
void InterpCls::ApplyParameterLines(const std::vector<std::string>& lines)
{
    ModalState& modal = state.modal;
    int number = 0;
    for (const std::string& line : lines)
    {
        // Blank and comment lines count too, so the number matches the line's place in the file,
        // starting at 1.
        ++number;
        std::string name;
        double value = 0.0;
        if (!ParameterFile::ParseLine(line, name, value))
        {
            // Blank lines and lines with ";" in the first column are passed over silently; other
            // unparsed lines are recorded.
            if (line.find_first_not_of(" \t\r\n") != std::string::npos && line[0] != ';')
            {
                parameterLinesNotRead.emplace_back(number, line);
                const int axis = WorkOffsetAxis(line);
                if (axis >= 0)
                {
                    // The line number is taken only while the mask is empty, so a second bad axis
                    // does not replace it. The mask has one bit per axis: axes 0 and 2 unreadable
                    // give 1 | 4 = 5.
                    if (modal.workOffsetUnreadable == 0) modal.workOffsetUnreadableLine = number;
                    modal.workOffsetUnreadable |= 1u << axis;
                }
            }
            continue;
        }
        // Loading never creates a parameter, and never converts units: the
        // file holds millimetres and degrees.
        const juce::ScopedLock sl(state.globals.GetLock());
        NamedParam* entry = state.globals.Get(name.c_str());
        if (entry == nullptr) continue;
        entry->value = value;
        // SaveParameters formats its output from the modal state, not from the globals, so a
        // persistent value set only in the entry would be lost on saving.
        ParameterFile::ApplyPersistentParam(modal, entry->lookupSlot, value);
        // A later line that reads gives the axis its value after all.
        const int axis = entry->lookupSlot - SystemParamTable::workOffsetSlot;
        // Slots outside the nine work offsets give an axis below 0 or above 8; the test keeps them
        // out of the shift.
        if (axis >= 0 && axis < 9) modal.workOffsetUnreadable &= ~(1u << axis);
    }
}

bool InterpCls::SaveParameters()
{
    // Without a file there is nothing to save, which counts as success.
    if (parameterFile[0] == 0) return true;
    return ParameterFile::Write(parameterFile, ParameterFile::FormatPersistent(state.modal),
                                state.modal.workOffsetUnreadable);
}
}
