// Temporary subroutines: G-code that the interpreter inserts into a running
// program as a call level of its own, with its own text. An M code whose
// script file exists ("M6.gcode") runs that file in place of the code; the
// motion engine runs texts (MDI lines, command scripts) the same way. When the
// subroutine returns, the interrupted line comes back and runs on for the
// codes it has left (FlowExec_OWord.cpp); an M code's script gives back the
// modes a move goes by (MoveModes.h) as it found them.
#include "interpreter/exec/flow/FlowExec.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/MoveModes.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/params/ParamLookup.h"
#include "interpreter/text/WideFile.h"
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <utility>

namespace Interpreter
{
namespace
{
constexpr int tempKind = 7;
constexpr int savedParamCount = 30;

void ClearLetters(LineBlock& b, const char* letters)
{
    for (const char* p = letters; *p != 0; ++p)
    {
        if (*p == 'M' || *p == 'm') b.macroM.present = false;
        else if (WordSlot* slot = b.SlotOf(*p)) slot->present = false;
    }
}

void SaveLine(SubRecord* record, const LineBlock& b)
{
    record->SavedBlock() = b;
    if (b.text != nullptr) record->SavedText().Assign(b.text, static_cast<int>(std::strlen(b.text)));
    else record->SavedText().Clear();
}

// The subroutine's own lines between "O<name>sub" and "O<name>endsub".
bool OpenText(SubRecord* record)
{
    record->Text().Clear();
    return record->Text().AddFormattedLine("O<%s>sub", record->Name()) > 0 && record->Text().BuildIndex() > 0;
}

bool CloseText(SubRecord* record)
{
    return record->Text().AddFormattedLine("O<%s>endsub", record->Name()) > 0 && record->Text().BuildIndex() > 0;
}
}

SubRecord* FlowExec::PushTempSub(SubRecord::EndCallback endCallback)
{
    return EnterTempSub(std::move(endCallback), nullptr);
}

SubRecord* FlowExec::EnterTempSub(SubRecord::EndCallback endCallback, const char* shownName)
{
    InterpState& st = state;
    SubTable& subs = st.oword.subs;
    char name[12] = "tmp";
    // A name the program uses would make the table hand out its record.
    do ParamLookup::RandomName(name + 3, 8);
    while (subs.Find(name) != nullptr);
    if (st.currentLevel < 0)
    {
        errors.SetError(1, "PushTempSub", true, "Unexpected");
        return nullptr;
    }
    if (st.currentLevel > InterpState::levelCount - 2)
    {
        errors.SetError(1, "PushTempSub", true, "O-word 'call' has too many levels '%s'",
                        shownName != nullptr ? shownName : name);
        return nullptr;
    }
    SubRecord* record = subs.Add(name, 0, tempKind, -1);
    if (record == nullptr)
    {
        errors.SetError(1, "PushTempSub", true, "Unexpected");
        return nullptr;
    }
    SaveCallerParams();
    NumberedParam* position = block.pendingNumbered.First();
    while (const NumberedParam* p = block.pendingNumbered.Next(position))
        if (p->number >= 1 && p->number <= savedParamCount) st.SetParam(p->number, p->value);
    record->endCallback = std::move(endCallback);

    const int callerDepth = st.oword.blockDepth;
    ++st.currentLevel;
    CallLevel& level = st.Level();
    level.name.Assign(name, static_cast<int>(std::strlen(name)));
    level.lineCounter = 0;
    level.text = &record->Text();
    level.blockDepthAtCall = callerDepth;
    st.oword.skipTarget.Assign(name, static_cast<int>(std::strlen(name)));
    st.oword.sequenceTarget = 0;
    return record;
}

SubRecord* FlowExec::PushTempSubForLine(int gCode, int mCode)
{
    if (ClearGCodeFlags(gCode) != 0 || ClearMCodeWords(mCode) != 0) return nullptr;
    SubRecord* record = PushTempSub(nullptr);
    if (record == nullptr) return nullptr;
    SaveLine(record, block);
    record->Text().Clear();
    return record;
}

SubRecord* FlowExec::CreateTempSubFromText(const juce::String& text)
{
    // The text runs between two lines: no line is interrupted, none skipped.
    // A line that waits for the engine's read-back of the position
    // (LineExecCls::HoldLine) is the exception: it runs on when the text
    // returns, as a line an M-code script interrupted does.
    LineBlock& b = block;
    const bool held = state.lineHeld;
    if (!held)
    {
        const uint32_t errorCode = b.errorCode;
        b.Reset();
        b.errorCode = errorCode;
    }
    SubRecord* record = PushTempSubForLine(-1, -1);
    if (record == nullptr) return nullptr;
    state.lineHeld = false;
    // Lines are kept whole: one too long for the reader is refused by it with
    // a message instead of running cut short.
    bool ok = OpenText(record);
    juce::StringArray lines;
    lines.addTokens(text, "\n", "");
    for (const juce::String& line : lines)
        ok = ok && record->Text().AddLineString(line.trimCharactersAtEnd("\r")) > 0;
    if (!ok || !CloseText(record))
    {
        errors.SetError(1, "CreateTempSubFromText", false, "Unexpected");
        return nullptr;
    }
    return record;
}

int FlowExec::ClearGCodeFlags(int gCode)
{
    if (gCode < 0) return 0;
    const GCodeDefinition* d = gCode < 1000 ? FindGCode(gCode) : nullptr;
    if (d == nullptr) return errors.SetError(1, "ClearGCodeFlags", true, "Unexpected");
    LineBlock& b = block;
    ClearLetters(b, d->allowed);
    b.gCodes[d->group] = -1;
    return 0;
}

int FlowExec::ClearMCodeWords(int mCode)
{
    if (mCode < 0) return 0;
    LineBlock& b = block;
    const MCodeDefinition* d = mCode <= 99 ? FindMCode(mCode) : nullptr;
    if (d == nullptr)
    {
        ClearLetters(b, "PQR");
        if (mCode > 99) b.mCodes[MGroupUser] = -1;
        return 0;
    }
    ClearLetters(b, d->allowed);
    b.mCodes[d->group] = -1;
    return 0;
}

int FlowExec::RunMCodeScript(int code, bool& taken)
{
    taken = false;
    InterpState& st = state;
    LineBlock& b = block;
    // This interpreter's own table: a preview or an export never writes into
    // the parameters of the program the machine runs.
    const double nan = AxisVec::Nan();
    st.globals.Set("_lastm", 0, 0, code);
    st.globals.Set("_lastm_p", 0, 0, b.Get(LineBlock::P, nan));
    st.globals.Set("_lastm_q", 0, 0, b.Get(LineBlock::Q, nan));
    st.globals.Set("_lastm_r", 0, 0, b.Get(LineBlock::R, nan));
    char name[16];
    std::snprintf(name, sizeof(name), "M%d", code);
    if (st.modal.customScriptsEnabled != 1) return 0;
    wchar_t path[4096];
    std::string skipped;
    if (!FindSubFile(name, L"gcode", path, &skipped))
        return skipped.empty() ? 0 : SkippedFileError("RunMCodeScript", skipped);
    // Inside its own script (and whatever the script calls) the code does what
    // it does without a script.
    for (int i = 0; i <= st.currentLevel && i < InterpState::levelCount; ++i)
    {
        const LineListCls* text = st.levels[i].text;
        const wchar_t* file = text != nullptr ? text->GetFileName() : nullptr;
        if (file != nullptr && std::wcscmp(file, path) == 0) return 0;
    }

    ClearMCodeWords(code);
    // The script stands for the code, and no M code changes how the next
    // bare line of axis words moves: a tool change's script that rapids to
    // its change place must not leave the program's next cut at rapid.
    const ModalState before = st.modal;
    const CannedCycleState cycle = st.cycle;
    SubRecord* record = EnterTempSub([&st, before, cycle] { GiveBackMoveModes(st, before, cycle); }, name);
    if (record == nullptr) return 1;
    SaveLine(record, b);
    // Assignments and comment commands of the line have already run.
    record->SavedBlock().pendingNumbered.Clear();
    record->SavedBlock().pendingNamed.Clear();
    record->SavedBlock().comment.Clear();
    record->SavedBlock().commentInParens = false;
    // Its return ends the program when the script stands for M2 or M30.
    record->second = code;
    const int bytes = OpenText(record) ? record->Text().LoadFromWidePath(path) : -1;
    if (bytes < 0 || (bytes == 0 && record->Text().GetLoadError().isNotEmpty()) || record->Text().BuildIndex() <= 0
        || !CloseText(record))
    {
        char utf8[4096];
        WidePathToUtf8(path, utf8);
        return errors.SetError(1, "RunMCodeScript", true, "Unable to open file '%s'", utf8);
    }
    taken = true;
    return 0;
}
}
