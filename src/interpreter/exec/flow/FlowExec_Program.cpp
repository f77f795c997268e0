// The handler frame's shared pieces: records that only mark a point of the
// program (line marker, synchronisation, pause), the motion engine's direct
// entries (clear, raw record), and the begin and end of a program run.
#include "interpreter/exec/flow/FlowExec.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/exec/ExecHost.h"
#include "interpreter/exec/emit/RecordEmitter.h"
#include "interpreter/exec/machine/MachineExec.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/text/WideFile.h"
#include "core/FileUtil.h"
#include <cstring>
#include <cwchar>
#include <string>

namespace Interpreter
{
namespace
{
void ResetCycle(CannedCycleState& cycle)
{
    cycle.code = 800;
    for (double& v : cycle.values) v = AxisVec::Nan();
}
}

int FlowExec::EmitMarker(int line, MotionCmd::Type type)
{
    MotionCmd::Data record;
    record.type = type;
    record.line = line;
    return emitter.MotionCmd_Process(record);
}

int FlowExec::Cmd_Dummy(int line)
{
    return Pass("Cmd_Dummy", EmitMarker(line, MotionCmd::Unknown));
}

int FlowExec::Cmd_StopAndSync(int line)
{
    return Pass("Cmd_StopAndSync", EmitMarker(line, MotionCmd::Synchronize));
}

int FlowExec::Cmd_Pause(int line, bool optional)
{
    MotionCmd::Data record;
    record.type = MotionCmd::Pause;
    record.line = line;
    record.pause.optional = optional ? 1 : 0;
    return Pass("Cmd_Pause", emitter.MotionCmd_Process(record));
}

int FlowExec::Cmd_Clear()
{
    return emitter.ClearPendingMoves();
}

int FlowExec::Cmd_Raw(MotionCmd::Data& record)
{
    int rc = emitter.FlushPendingMoves(false);
    if (rc == 0) rc = emitter.EmitRecord(record);
    return Pass("Cmd_Raw", rc);
}

int FlowExec::Cmd_Program_Begin()
{
    InterpState& st = state;
    st.MoveCount = 0;
    st.firstMoveArc = false;
    // The motion engine begins again inside a run whenever it takes the
    // machine's position back (after a program pause, a jog at a pause, a
    // probe): that opens no new run, so the cycle values that later lines
    // repeat and the spline stay. A G5's default first offset comes from the
    // previous G5 of the same run, never of an earlier run (a preview would
    // start from zero).
    if (!st.runOpen)
    {
        // A code text (an MDI line, a jog) keeps the cycle too: the drilling
        // cycle the lines before it left in force, and that the display
        // shows, repeats on its axis words as a program's next line would.
        if (!setup.codeTextRun) ResetCycle(st.cycle);
        st.spline.Reset();
        st.endSaved = false;
        st.endWritten = 0;
    }
    st.runOpen = true;
    st.EmissionEnabled = true;
    st.ProgramBeginModalCopy = st.modal;
    bool changed = false;
    if (const int rc = host.UpdateStatePositions(changed)) return Pass("Cmd_Program_Begin", rc);

    MotionCmd::Data begin;
    begin.type = MotionCmd::Begin;
    std::memcpy(begin.begin.position, st.MachinePosition.axis, sizeof(begin.begin.position));
    // A run that drives the machine starts from the backlash play the
    // controller has taken up, so its first moves are compensated from there;
    // a preview or a check has none.
    const AxisVec play = lookup.GetLiveBacklash();
    std::memcpy(begin.begin.backlash, play.axis, sizeof(begin.begin.backlash));
    int rc = emitter.FlushPendingMoves(false);
    if (rc == 0) rc = emitter.EmitRecord(begin);
    return Pass("Cmd_Program_Begin", rc);
}

int FlowExec::Cmd_Program_End(int mode)
{
    MotionCmd::Data end;
    end.type = MotionCmd::End;
    // A run that stops after its last line, or ends before its first, runs
    // the rest without output; the consumer must still learn that it is over,
    // or it waits for the program for ever.
    state.EmissionEnabled = true;
    switch (mode)
    {
        case -1:
        {
            int rc = emitter.FlushPendingMoves(false);
            if (rc == 0) rc = emitter.EmitRecord(end);
            if (rc != 0) return Pass("Cmd_Program_End", rc);
            state.endSaved = true;
            return SaveTablesAndParameters();
        }
        case 1:
        case 2:
            // The run stopped on an error or a refusal: what is pending is
            // dropped, the consumer still learns that the program is over,
            // and nothing is saved.
            emitter.ClearPendingMoves();
            emitter.EmitRecord(end);
            return 0;
        case 0:
            return errors.SetError(1, "Cmd_Program_End", true, "Unexpected");
        default:
            return 0;
    }
}

// An end reached while output is off (after the run's last line) first brings
// the modal state back to what the machine has received.
int FlowExec::EndProgram()
{
    InterpState& st = state;
    if (st.EmissionEnabled) return -1;
    const ModalState computed = st.modal;
    st.modal = st.ProgramBeginModalCopy;
    if (const int rc = RestoreModalState(computed)) return rc;
    st.EmissionEnabled = true;
    return -1;
}

// At the end of a run the changed tables and the persistent parameters are
// written (each through a temporary file renamed into place). A write that
// fails is reported and its changed flag stays set, so the next program end
// tries again instead of the change being forgotten.
int FlowExec::SaveTablesAndParameters()
{
    const std::vector<UnsavedFile> unsaved = WriteTablesAndParameters(&state.endWritten);
    if (unsaved.empty()) return 0;
    return errors.SetError(1, "Cmd_Program_End", false, "%s", UnableToSave(unsaved, ~0u).c_str());
}

std::vector<FlowExec::UnsavedFile> FlowExec::WriteTablesAndParameters(unsigned* written)
{
    // Every file that could not be written is named: a change lost in the
    // second file is as lost as one in the first.
    std::vector<UnsavedFile> unsaved;
    auto report = [&](unsigned file, const wchar_t* path) {
        char utf8[4096] = {};
        if (!WidePathToUtf8(path, utf8)) utf8[0] = 0;
        std::string name = "'" + std::string(utf8) + "'";
        // A FIFO, a device or a folder in the file's place is never written
        // (nor waited on): the user must learn what is there instead.
        const std::string kind = FileUtil::NonRegularKind(utf8);
        if (!kind.empty()) name += " (" + kind + ", not a regular file)";
        unsaved.push_back({ file, name });
    };
    auto hasFile = [](const wchar_t* path) { return path != nullptr && path[0] != 0; };
    unsigned wrote = 0;

    if (setup.coordSystemsChanged)
    {
        const wchar_t* path = setup.coordSystems.GetFileName();
        if (!setup.saveOnEnd || !hasFile(path)) setup.coordSystemsChanged = false;
        else if (setup.coordSystems.Save())
        {
            setup.coordSystemsChanged = false;
            wrote |= 1;
        }
        else report(1, path);
    }
    if (setup.toolTableChanged)
    {
        const wchar_t* path = setup.tools.GetFileName();
        if (!setup.saveOnEnd || !hasFile(path)) setup.toolTableChanged = false;
        else if (setup.tools.Save())
        {
            setup.toolTableChanged = false;
            wrote |= 2;
        }
        else report(2, path);
    }
    if (setup.saveOnEnd)
    {
        if (host.SaveParameters()) wrote |= 4;
        else report(4, host.GetParameterFile());
    }
    if (written != nullptr) *written = wrote;
    return unsaved;
}

std::string FlowExec::UnableToSave(const std::vector<UnsavedFile>& unsaved, unsigned files)
{
    std::string names;
    int count = 0;
    for (const UnsavedFile& f : unsaved)
    {
        if ((f.file & files) == 0) continue;
        names += (count++ == 0 ? "" : ", ") + f.name;
    }
    if (count == 0) return {};
    return (count == 1 ? "Unable to save file " : "Unable to save files ") + names;
}
}
