#include "interpreter/InterpCls.h"
#include "interpreter/state/InterpSettings.h"
#include "interpreter/reader/DelimiterEnd.h"
#include "interpreter/exec/comments/CommentCommandRules.h"
#include "core/AppServices.h"
#include <algorithm>
#include <cstring>
#include <cwchar>

namespace Interpreter
{
InterpCls::InterpCls()
    : lookup(ParamContext{ state, setup, transform, *this, exec }), parser(ReaderContext{ block, state, setup, lookup, *this }),
      exec(ExecContext{ state, block, lookup, setup, transform, script, *this, *this, *this }), script(this)
{
    error.owner = this;
    state.globals.SetOwner(this);
    transform.Reset();
    transform.SetJournal(&state.journal);
    SetupExpression();
}

InterpCls::~InterpCls()
{
    // The tree refers to the lists; it goes first.
    expression.Clear();
}

void InterpCls::SetPreviewCallback(void* user, PreviewCallback callback, double tolerance)
{
    previewUser = user;
    previewCallback = callback;
    previewTolerance = tolerance;
}

void InterpCls::SetMotionCallback(void* user, MotionCallback callback)
{
    motionUser = user;
    motionCallback = callback;
}

int InterpCls::Init(LineListCls* prog, const InterpSetup* setupSource, const InterpCls* stateSource)
{
    program = prog;
    previewUser = nullptr;
    previewCallback = nullptr;
    motionUser = nullptr;
    motionCallback = nullptr;
    stepPaused = false;
    ClearError();
    block.Reset();
    script.Reset();
    if (setupSource != nullptr && setupSource != &setup) setup.CopyFrom(*setupSource);

    const InterpSettings& settings = InterpSettings::Current();
    if (stateSource != nullptr)
    {
        state.Reset(false, settings);
        if (stateSource != this)
        {
            std::memcpy(state.params, stateSource->state.params, sizeof(state.params));
            state.globals.CopyFrom(stateSource->state.globals);
            state.modal = stateSource->state.modal;
        }
    }
    else
    {
        state.Reset(true, settings);
    }
    CallLevel& main = state.levels[0];
    main.name.Assign("MAIN", 4);
    main.lineCounter = 0;
    main.text = program;
    state.globals.SetOwner(this);
    state.OutOfProgramFlag = false;
    state.EmissionEnabled = true;
    state.ProgramBeginModalCopy = state.modal;
    return 0;
}

int InterpCls::ResetLevels()
{
    state.ResetLevels(InterpSettings::Current());
    CallLevel& main = state.levels[0];
    main.name.Assign("MAIN", 4);
    main.lineCounter = 0;
    main.text = program;
    return 0;
}

int InterpCls::PrescanLine(int most)
{
    CallLevel& main = state.levels[0];
    if (main.text == nullptr || main.text->GetLineCount() == 0) return -1;
    // Nearly every line of a program defines nothing: its first byte after
    // blanks is an ordinary one other than "O" and "%". A run of such lines
    // is judged where it lies in the store, without copying and reading each;
    // the result is the one ReadSubs gives every one of them. Only what the
    // line buffer would hold is looked at.
    if (state.readingState <= 2)
    {
        bool worded = false;
        const int n = main.text->CountPlainLines(main.lineCounter, std::max(most, 1), lineBufferSize - 1, worded);
        if (worded) state.readingState = 1;
        if (n > 0)
        {
            main.lineCounter += n;
            return 0;
        }
    }
    char line[lineBufferSize];
    const int length = main.text->CopyLine(main.lineCounter, line, lineBufferSize);
    // The scan's end, at the last line or a closing "%", is where a block
    // left open shows.
    if (length < 0) return parser.EndScan();
    if (length == 0) { ++main.lineCounter; return 0; }
    const int rc = parser.ReadSubs(line);
    ++main.lineCounter;
    return rc == -1 ? parser.EndScan() : rc;
}

int InterpCls::ExecuteParsedLine()
{
    int rc = exec.ExecLine();
    while (rc == 0 && block.reExecute) rc = exec.ExecLine();
    return rc;
}

int InterpCls::ReadLine(const char* text, bool scriptMode, int room, int length)
{
    dialogCaughtUp = false;
    const int rc = parser.ReadLine(text, room, scriptMode, length);
    return rc == 0 ? ShowLineDialogs() : rc;
}

int InterpCls::ShowLineDialogs()
{
    int rc = 0;
    while (rc == 0 && block.dialogRequested)
    {
        // The operator answers a dialog for where the machine stands (to
        // measure, to confirm): it must stand where the lines before it took
        // it, not where the engine happened to be when the interpreter, read
        // ahead of the machine, came to the dialog. The engine reads the
        // machine's position back at the record and runs the line on only
        // then; nothing of the line has run yet, so its rest is read on from
        // where the reader stopped.
        if (!dialogCaughtUp && setup.runMode && setup.dialogsEnabled && motionCallback != nullptr
            && state.pendingDialog)
        {
            if (block.text != dialogLineText.c_str())
            {
                dialogLineText.assign(block.text);
                block.text = dialogLineText.c_str();
            }
            block.textRoom = 0;
            rc = exec.Cmd_StopAndSync(state.GetLineNumber());
            if (rc == 0) state.dialogHeld = true;
            return rc;
        }
        rc = exec.ShowRequestedDialog();
        if (rc == 0) rc = parser.ContinueLine();
    }
    return rc;
}

int InterpCls::ContinueHeldDialogLine(int line)
{
    state.dialogHeld = false;
    dialogCaughtUp = true;
    int rc = ShowLineDialogs();
    if (rc == 0) rc = ExecuteParsedLine();
    return LineDone(rc, block.text, line);
}

int InterpCls::ProcessLine()
{
    // Zeros after the line's terminator let the reader take a number's
    // digits 8 bytes at a time without looking for the end first.
    constexpr int padding = 32;
    char line[lineBufferSize + padding];
    int length = 0;
    bool fromScript = false;
    state.syncEmitted = false;
    const ChangeJournal::LineScope journalScope(state.journal);
    // The line its records carry: by the line's end the counter names the
    // next one.
    const int executed = state.GetLineNumber();
    // A G88 that stopped the program at a hole's bottom finishes its line
    // first, from wherever the operator left the tool.
    if (state.cycleResume.pending)
    {
        const int rc = exec.ResumeCycle();
        if (rc != 0 && setup.runMode) AppServices::SetStatusText({});
        return rc;
    }
    if (state.dialogHeld) return ContinueHeldDialogLine(executed);
    // The rest of a line that waited for the engine to read the machine's
    // position back.
    if (state.lineHeld)
    {
        state.lineHeld = false;
        return LineDone(ExecuteParsedLine(), block.text, executed);
    }
    if (script.HasOutput())
    {
        const std::string next = script.TakeOutputLine();
        const size_t n = std::min(next.size(), static_cast<size_t>(lineBufferSize - 1));
        std::memcpy(line, next.data(), n);
        line[n] = 0;
        length = static_cast<int>(n);
        fromScript = true;
    }
    else
    {
        LineListCls* text = state.CurrentText();
        // Running out of lines inside a subroutine, a definition, a skipped
        // block or an N search is no program end: its closing line is missing.
        const bool unfinished = state.currentLevel != 0 || state.oword.skipTarget.IsNotEmpty()
                                || state.oword.sequenceTarget >= 1;
        if (unfinished && (text == nullptr || text->GetLineCount() <= state.CurrentLineCounter()))
            return SetError(1, "ProcessLine", true, "Unexpected end of file");
        if (text == nullptr || text->GetLineCount() == 0) return -1;
        length = text->CopyLine(state.CurrentLineCounter(), line, lineBufferSize);
        if (length < 0)
        {
            if (setup.endRequired) return SetError(1, "ProcessLine", true, "Unexpected end of file");
            return -1;
        }
        if (length == 0) { state.AdvanceLine(); return 0; }
    }
    // A longer line was cut at the buffer's end (and is refused as too long).
    const int end = std::min(length, lineBufferSize - 1);
    std::memset(line + end + 1, 0, padding);
    // The store's lines hold no NUL byte: its length is the line's. A
    // script's line is measured.
    int rc = ReadLine(line, fromScript, end + 1 + padding, fromScript ? -1 : end);
    if (rc == 0 && state.dialogHeld) return 0;
    if (rc == 0) rc = ExecuteParsedLine();
    // The closing line of an M-code script brings back the program's line,
    // which runs on for its remaining codes: that line is the one a single
    // step stops after, not the script's internal end (a text run between
    // two lines brings back none).
    return LineDone(rc, block.text, executed);
}

// Single steps pause after each whole line that did something, at that line:
// the line list, the pipe's "line", the status line and the active codes all
// show the line the machine has just executed.
int InterpCls::LineDone(int rc, const char* text, int line)
{
    if (rc != 0)
    {
        // A "%" that ends the program early is said when the run meets it,
        // as the preview said it: Start would otherwise wipe the only word
        // of the lines that will not run.
        if (setup.runMode && !(rc == -1 && state.delimiterEndRow >= 0 && state.delimiterEndSaid))
        {
            const LineListCls* main = state.levels[0].text;
            const juce::String note = rc == -1 && state.delimiterEndRow >= 0 && main != nullptr
                ? DelimiterEndNote(*main, state.delimiterEndRow) : juce::String();
            state.delimiterEndSaid = note.isNotEmpty();
            // The status line's text goes into the log as well.
            AppServices::SetStatusText(note.toStdString());
        }
        stepPaused = false;
        return rc;
    }
    if (state.lineHeld) return 0;
    // Single step steps through the program; an MDI line or a command's
    // script runs whole, or the machine would stand held after it with
    // nothing but Pause to go on.
    if (setup.runMode && !setup.codeTextRun && block.commandsExecuted > 0
        && InterpSettings::Current().singleStepEnabled != 0)
    {
        stepPaused = true;
        exec.Cmd_Pause(line, false);
        AppServices::SetStatusText(text != nullptr ? text : "");
        return 0;
    }
    stepPaused = false;
    return 0;
}

int InterpCls::UpdateStatePositions(bool& changed)
{
    const AxisVec before = state.PlannedPosition;
    lookup.GetLiveMachinePosition(state.PlannedPosition);
    if (!setup.machineMode && AxisVec::IsFinite(&startPosition)) state.PlannedPosition = startPosition;
    changed = before.NotEquals(state.PlannedPosition);
    state.MachinePosition = state.PlannedPosition;
    lookup.MachineToWork(state.MachinePosition, state.WorkPosition, true);
    return 0;
}

bool InterpCls::MayInclude(const char* path, char* resolved, int size) const
{
    using Rules = CommentCommandRules;
    const juce::File profile = Rules::ProfileFolder();
    const juce::File file = Rules::ResolveInclude(juce::String::fromUTF8(path), profile);
    if (!Rules::IsIncludeWhitelisted(file, Rules::Whitelist(), profile)) return false;
    const juce::String full = file.getFullPathName();
    if (static_cast<int>(full.getNumBytesAsUTF8()) >= size) return false;
    full.copyToUTF8(resolved, static_cast<size_t>(size));
    return true;
}

bool InterpCls::EmitPreviewPoint(int line, const AxisVec* point, int kind, const ModalState* modal)
{
    if (previewCallback == nullptr) return true;
    recordModal = modal;
    const bool taken = previewCallback(previewUser, line, point, kind, state.modal.feedPerMinute);
    recordModal = nullptr;
    return taken;
}

bool InterpCls::EmitMotion(MotionCmd::Data* record, const ModalState& modal, uint64_t mark, const RecordPart* parts,
                           int partCount)
{
    if (motionCallback == nullptr) return true;
    recordModal = &modal;
    recordMark = mark;
    recordParts = parts;
    recordPartCount = parts != nullptr ? partCount : 0;
    const bool taken = motionCallback(motionUser, record);
    recordModal = nullptr;
    recordParts = nullptr;
    recordPartCount = 0;
    return taken;
}

void InterpCls::TakeBackChanges(uint64_t mark)
{
    for (const ChangeJournal::Entry& e : state.journal.TakeFrom(mark))
    {
        switch (e.kind)
        {
            case ChangeJournal::Kind::Numbered:
                if (e.index >= 0 && e.index < InterpState::paramCount) state.params[e.index] = e.value;
                break;
            case ChangeJournal::Kind::Named:
                if (e.table != nullptr) e.table->TakeBack(e.name.c_str(), e.existed, e.value);
                break;
            case ChangeJournal::Kind::CoordSystem:
                if (CoordSystemEntry* s = setup.coordSystems.GetEntry(e.index))
                {
                    *s = *e.system;
                    // A program end read ahead may have written the line's
                    // value into the file already.
                    setup.coordSystemsChanged = true;
                }
                break;
            case ChangeJournal::Kind::Tool:
                if (ToolTableEntry* t = setup.tools.GetEntry(e.index))
                {
                    *t = *e.tool;
                    setup.toolTableChanged = true;
                    ModalState& m = state.modal;
                    if (m.currentTool == e.index)
                    {
                        m.currentToolDiameter = t->D;
                        m.currentToolOffset = t->offset;
                    }
                    if (m.selectedTool == e.index)
                    {
                        m.selectedToolDiameter = t->D;
                        m.selectedToolOffset = t->offset;
                    }
                }
                break;
            case ChangeJournal::Kind::Transform:
                if (e.transform != nullptr) transform.Restore(*e.transform);
                break;
        }
    }
}

double InterpCls::GetPreviewTolerance() const
{
    return previewTolerance > 0.0 ? previewTolerance : InterpSettings::Current().displayResolution;
}
}
