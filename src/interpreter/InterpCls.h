#pragma once
// One complete G-code interpreter: its setup (tables and run options), its
// execution state (call levels, parameters, modal state), the parsed line, the
// line reader and executor, and the two consumers of its output.
//
// Calling order, for every driver:
//   InitCodeTables() once; Init(program, setup, state); SetMotionCallback or
//   SetPreviewCallback (nothing for the syntax check); set the run options;
//   PrescanLine until non-zero (-1 is the normal end); ResetLevels; program
//   begin; ProcessLine until non-zero (-1 is the normal end); program end;
//   GetErrorText when a code other than -1 came back.
//
// Return codes: 0 success; -1 no line left or program end; 2 a consumer
// refused a record; any other value an error already recorded with SetError.
//
// Threads: the program-wide interpreter runs on the motion-engine thread; the
// message thread prepares it and reads its tables for display. A private
// interpreter belongs to the thread that built it. The object is large (101
// call levels and 5,001 parameters inline): build it on the heap.
//
// Parts: the reader, the executor and the parameter view get, when built, a
// context of references to the members they work on (ReaderContext,
// ExecContext, ParamContext); what a part needs of the interpreter as a whole
// it asks through the small interfaces the interpreter implements here.

#include "interpreter/InterpreterInstances.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/exec/emit/RecordSink.h"
#include "interpreter/exec/ExecHost.h"
#include "interpreter/script/ScriptOwner.h"
#include "interpreter/tables/SystemParamSource.h"
#include "interpreter/state/InterpError.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/exec/LineExecCls.h"
#include "interpreter/store/LineListCls.h"
#include "interpreter/reader/LineParser.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/geometry/ProgramTransform.h"
#include "interpreter/script/ScriptContext.h"
#include "record/MotionCmd.h"
#include "core/AxisVec.h"
#include "expr/ExprEval.h"
#include <juce_core/juce_core.h>
#include <string>
#include <utility>
#include <vector>

namespace Interpreter
{
using PreviewCallback = bool (*)(void* user, int line, const AxisVec* point, int kind, double feed);
using MotionCallback = bool (*)(void* user, MotionCmd::Data* record);

class InterpCls final : public ErrorRecorder,
                        public RecordSink,
                        public SystemParamSource,
                        public ExecHost,
                        public ScriptOwner
{
public:
    static constexpr int lineBufferSize = 520;

    InterpCls();
    ~InterpCls();
    InterpCls(const InterpCls&) = delete;
    InterpCls& operator=(const InterpCls&) = delete;

    int Init(LineListCls* program, const InterpSetup* setupSource, const InterpCls* stateSource);
    void SetPreviewCallback(void* user, PreviewCallback callback, double tolerance);
    /// The callback gets each record for the length of the call: it reads or
    /// copies it and changes nothing (the interpreter builds the next records
    /// in the same memory). A false return refuses the record.
    void SetMotionCallback(void* user, MotionCallback callback);
    LineListCls* GetProgram() const override { return program; }

    /// Pre-scans the next line; with `most` above 1 a run of up to that many
    /// lines that define nothing goes in the one call.
    int PrescanLine(int most = 1);
    int ResetLevels();
    int ProcessLine();
    int UpdateStatePositions(bool& changed) override;
    /// Where a run that drives no machine (a preview) begins, in machine
    /// coordinates: where the machine stands when the program will start, so
    /// that a first arc is checked and drawn from there. All NaN (the
    /// default): the origin. A run of the machine begins where the controller
    /// says it stands, whatever is set here.
    void SetStartPosition(const AxisVec& machine) { startPosition = machine; }
    bool EvaluateExpression(const char* text, double& value);
    /// Prepares the state for a run, declares every system and plain global
    /// parameter and reads the parameter file at `path` (kept for
    /// SaveParameters): 0, or -1 when the file could not be read (the
    /// declarations are made either way).
    int LoadParameters(const wchar_t* path);
    /// The same with the lines of an open stream (left open) and no file:
    /// SaveParameters then writes nothing. -1 on a read error.
    int LoadParametersFrom(FILE* stream);
    /// The lines of the parameter file that the last LoadParameters could
    /// not read (number from 1, text): comments, blank lines and names that
    /// are not declared are not among them.
    const std::vector<std::pair<int, std::string>>& ParameterLinesNotRead() const { return parameterLinesNotRead; }
    /// Writes the persistent parameters into `parameterFile`, keeping the
    /// file's other lines; false when the file could not be written (true when
    /// there is none to write).
    bool SaveParameters() override;
    const wchar_t* GetParameterFile() const override { return parameterFile; }

    juce::String GetErrorText() const;
    // Recording errors (ErrorRecorder): SetError, SetLineError and these.
    int SetErrorV(int code, const char* function, bool withLine, const char* format, va_list args) override;
    void SetLineErrorV(const char* format, va_list args) override;
    bool HasError() const override { return error.message[0] != 0; }
    void ClearError();
    void GetErrorMessage(char* buffer, int size) const override;
    bool MayInclude(const char* path, char* resolved, int size) const override;
    InterpState& GetState() override { return state; }
    void GetErrorLine(char* buffer, int size, int& number) const;

    // The system parameters of the named tables (SystemParamSource), through
    // the parameter view.
    double ReadSystemParam(int slot) const override { return lookup.GetLookupParam(slot); }
    int WriteSystemParam(int slot, double value) override { return lookup.SetLookupParam(slot, value); }

    // The consumers (RecordSink).
    bool EmitPreviewPoint(int line, const AxisVec* point, int kind, const ModalState* modal = nullptr) override;
    bool EmitMotion(MotionCmd::Data* record, const ModalState& modal, uint64_t mark, const RecordPart* parts,
                    int partCount) override;
    /// During the motion callback: the modal state the record handed over was
    /// made under (a feed line held back for merging leaves after later lines
    /// may have changed the live state). Otherwise the live state.
    const ModalState& GetRecordModal() const { return recordModal != nullptr ? *recordModal : state.modal; }
    /// During the motion callback: the journal's mark when the record was
    /// made (the changes below it were made by the lines before it).
    uint64_t GetRecordMark() const { return recordMark; }
    /// During the motion callback: the lines of a merged feed line, oldest
    /// first, with the number of them (0 for any other record).
    const RecordPart* GetRecordParts() const { return recordParts; }
    int GetRecordPartCount() const { return recordPartCount; }
    /// Takes back the changes the run's lines made to parameters, tables and
    /// the transformation from the journal's `mark` on, newest first (a run
    /// that ended before the machine executed them); a current or selected
    /// tool whose entry comes back takes its values again, and a table that
    /// changes is marked for the next save.
    void TakeBackChanges(uint64_t mark);
    bool HasPreviewCallback() const override { return previewCallback != nullptr; }
    bool HasMotionCallback() const override { return motionCallback != nullptr; }
    double GetPreviewTolerance() const override;

    /// Reads one line of text into `block` (what ProcessLine does before
    /// executing it), showing a pending program dialog where the line needs
    /// it; for tools that only check syntax. 0, an error code, or 2 when the
    /// dialog was cancelled or could not be shown.
    /// `room`: how many bytes from `text` on may be read, all of them
    /// defined (0: nothing past its terminator); `length`: the line's length
    /// when known (no NUL byte before its terminator), -1 to measure it.
    int ReadLine(const char* text, bool scriptMode = false, int room = 0, int length = -1);

    InterpError error;
    ParamLookup lookup;
    InterpSetup setup;
    InterpState state;
    LineBlock block;
    LineParser parser;
    LineExecCls exec;
    ScriptContext script;
    ProgramTransform transform;
    LineListCls* program = nullptr;
    void* previewUser = nullptr;
    PreviewCallback previewCallback = nullptr;
    double previewTolerance = 0.0;
    void* motionUser = nullptr;
    MotionCallback motionCallback = nullptr;
    const ModalState* recordModal = nullptr;   ///< set only during the motion and preview callbacks
    uint64_t recordMark = 0;                   ///< set only during the motion callback
    const RecordPart* recordParts = nullptr;   ///< set only during the motion callback
    int recordPartCount = 0;                   ///< set only during the motion callback
    wchar_t parameterFile[4096] = {};
    std::vector<std::pair<int, std::string>> parameterLinesNotRead;
    bool stepPaused = false;
    AxisVec startPosition = AxisVec().SetAllNaN();
    ExprEval::Expression expression;
    ExprEval::ValueList values;
    ExprEval::FunctionList functions;
    class param_FunctionFactory;
    class named_FunctionFactory;
    class param_FunctionNode;
    class named_FunctionNode;

private:
    void SetupExpression();
    int ExecuteParsedLine();
    /// The dialogs the parsed line asks for, each followed by the rest of the
    /// line's words; in a machine run the line first stops before its dialog
    /// until the machine has done everything before it (state.dialogHeld).
    int ShowLineDialogs();
    /// The line held before its dialog, once the machine has caught up.
    int ContinueHeldDialogLine(int line);
    /// The text of a line held before its dialog (the reader reads its rest
    /// from here, as the line buffer of ProcessLine is gone by then).
    std::string dialogLineText;
    /// The machine has done every move before the held line's dialog.
    bool dialogCaughtUp = false;
    /// The end of ProcessLine for the result of a line, its text and the
    /// program line its records carry (a single step stands at that line).
    int LineDone(int rc, const char* text, int line);
    void PrepareParameterLoad(const wchar_t* path);
    void ApplyParameterLines(const std::vector<std::string>& lines);
    /// The error's line number, text name and line text from the level run.
    void RecordErrorLine(const char* text);
};

/// Checks a program for errors with a private interpreter. sourceKind 0: the
/// text; 1: the file at widePath; 2: the memory block. Empty when correct,
/// else the error text.
juce::String CheckGCode(int sourceKind, const juce::String& text, const wchar_t* widePath,
                        const juce::MemoryBlock* memory);
}
