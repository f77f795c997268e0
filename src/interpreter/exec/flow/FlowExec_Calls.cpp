// Subroutine calls: O<name> call with its arguments, M98 P (L repetitions, Q
// sequence number) and G65 P with its argument words. A call saves the caller's
// #1..#30, enters the next call level at the subroutine's own line and passes
// over lines up to its label; subroutines the program does not define are
// loaded from files in the subroutine folders.
#include "interpreter/exec/flow/FlowExec.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/exec/ExecHost.h"
#include "interpreter/text/InterpText.h"
#include "interpreter/exec/LineExecWords.h"
#include "interpreter/text/WideFile.h"
#include "core/FileUtil.h"
#include <cstring>
#include <cwchar>
#include <string>
#include <sys/stat.h>

namespace Interpreter
{
namespace
{
constexpr int savedParamCount = 30;
constexpr int pathSize = 4096;
enum { KindMacroCall = 7, RecordSub = 1, RecordLabel = 2 };

bool IsRegularFile(const wchar_t* path)
{
    char utf8[pathSize];
    if (!WidePathToUtf8(path, utf8)) return false;
    struct stat st {};
    return ::stat(utf8, &st) == 0 && S_ISREG(st.st_mode);
}

// What stands in a file's place when it is no regular file: "a FIFO", "a
// device"...; empty for a regular file, a folder or nothing.
std::string NonFileKind(const wchar_t* path)
{
    char utf8[pathSize];
    if (!WidePathToUtf8(path, utf8)) return {};
    const std::string kind = FileUtil::NonRegularKind(utf8);
    return kind == "a folder" ? std::string() : kind;
}

std::wstring Widen(const char* name)
{
    const juce::String text = InterpText::BytesToString(name, static_cast<int>(std::strlen(name)),
                                                        InterpText::programCodePage);
    return std::wstring(reinterpret_cast<const wchar_t*>(text.toUTF32().getAddress()));
}

// The words of G65 and the numbered parameters they are handed in.
struct MacroWord { char letter; int param; };
const MacroWord macroWords[] = {
    { 'A', 1 }, { 'B', 2 }, { 'C', 3 }, { 'I', 4 }, { 'J', 5 }, { 'K', 6 }, { 'D', 7 }, { 'E', 8 }, { 'F', 9 },
    { 'H', 11 }, { 'M', 13 }, { 'Q', 17 }, { 'R', 18 }, { 'S', 19 }, { 'T', 20 }, { 'U', 21 }, { 'V', 22 },
    { 'W', 23 }, { 'X', 24 }, { 'Y', 25 }, { 'Z', 26 } };
}

int FlowExec::ExecCall(int kind, const char* n)
{
    InterpState& st = state;
    LineBlock& b = block;
    if (st.oword.skipTarget.IsNotEmpty()) return OWordFail("Unexpected");
    if (st.currentLevel > InterpState::levelCount - 2) return OWordFail("O-word 'call' has too many levels '%s'", n);
    SaveCallerParams();
    NumberedParam* position = b.pendingNumbered.First();
    while (const NumberedParam* p = b.pendingNumbered.Next(position))
        if (p->number >= 1 && p->number <= savedParamCount) st.params[p->number] = p->value;

    SubRecord* record = nullptr;
    if (const int rc = LoadSub(n, record)) return Pass("ExecOWord", rc);
    if (record == nullptr || (record->kind != RecordSub && record->kind != RecordLabel))
        return OWordFail("O-word 'call' can not find 'sub' '%s'", n);

    const int callerDepth = st.oword.blockDepth;
    ++st.currentLevel;
    CallLevel& level = st.Level();
    level.name.Assign(n, static_cast<int>(std::strlen(n)));
    level.lineCounter = record->line;
    level.text = record->loaded ? &record->Text() : host.GetProgram();
    level.blockDepthAtCall = callerDepth;
    st.oword.skipTarget.Assign(n, static_cast<int>(std::strlen(n)));
    st.oword.sequenceTarget = 0;
    record->counter = 0;
    record->done = false;
    record->continueFlag = false;
    record->repeatCount = 0;
    record->second = 0;
    if (kind == KindMacroCall) ApplyMacroWords(record);
    // The next line read is the subroutine's label, which ends the skipping;
    // the call line itself is advanced when the subroutine returns.
    return 0;
}

// M98 L and Q, G65 argument words. They apply to whichever kind of subroutine
// P names, so a G65 call of an "O1000 sub" gets its arguments too.
void FlowExec::ApplyMacroWords(SubRecord* record)
{
    InterpState& st = state;
    const LineBlock& b = block;
    using LineExecWords::RoundToInt;
    if (b.mCodes[MGroupProgramFlow] == 98)
    {
        const double L = b.Get(LineBlock::L, 0.0);
        record->repeatCount = b.Has(LineBlock::L) && L > 0.0 ? RoundToInt(L) : 1;
        if (b.Has(LineBlock::Q))
        {
            record->second = RoundToInt(b.Get(LineBlock::Q, 0.0));
            st.oword.sequenceTarget = record->second;
        }
        return;
    }
    record->repeatCount = 1;
    for (const MacroWord& w : macroWords)
    {
        const WordSlot* slot = w.letter == 'M' ? &b.macroM : b.SlotOf(w.letter);
        if (slot != nullptr && slot->present) st.params[w.param] = slot->value;
    }
}

// The caller's #1..#30, kept in its call level for the return. The list is
// refreshed in place once it holds them, so a call allocates nothing.
void FlowExec::SaveCallerParams()
{
    InterpState& st = state;
    NumberedParamList& saved = st.Level().savedParams;
    int count = 0;
    bool onlyThese = true;
    NumberedParam* position = saved.First();
    while (const NumberedParam* p = saved.Next(position))
    {
        onlyThese = onlyThese && p->number >= 1 && p->number <= savedParamCount;
        ++count;
    }
    if (onlyThese && count == savedParamCount)
    {
        position = saved.First();
        while (NumberedParam* p = saved.Next(position)) p->value = st.params[p->number];
        return;
    }
    saved.Clear();
    for (int i = 1; i <= savedParamCount; ++i) saved.Set(i, st.params[i]);
}

bool FlowExec::FindSubFile(const char* name, const wchar_t* extension, wchar_t (&path)[4096], std::string* skipped) const
{
    path[0] = 0;
    if (name == nullptr || name[0] == 0) return false;
    const std::wstring wideName = Widen(name);
    const wchar_t* const forms[2][2] = { { L"%ls/%ls", L"%ls/%ls.sub" }, { L"%ls/%ls.%ls", nullptr } };
    const wchar_t* const* patterns = extension != nullptr ? forms[1] : forms[0];
    wchar_t folder[pathSize];
    char narrow[pathSize];
    for (IStringList::Node* node = setup.searchPaths.First(); node != nullptr;)
    {
        IStringList::Next(node, folder, pathSize);
        IStringList::Node* next = IStringList::Next(node, narrow, pathSize);
        node = next;
        if (folder[0] == 0 && narrow[0] != 0)
        {
            const std::wstring w = Widen(narrow);
            std::wcsncpy(folder, w.c_str(), pathSize - 1);
            folder[pathSize - 1] = 0;
        }
        if (folder[0] == 0) continue;
        for (int k = 0; k < 2 && patterns[k] != nullptr; ++k)
        {
            const int n = std::swprintf(path, pathSize, patterns[k], folder, wideName.c_str(), extension);
            if (n <= 0 || n >= pathSize) continue;
            if (IsRegularFile(path)) return true;
            // Reading a FIFO or a device would wait for a writer; passing it
            // over in silence would run the code without the user's script.
            if (skipped != nullptr && skipped->empty() && !NonFileKind(path).empty())
            {
                char utf8[pathSize];
                if (WidePathToUtf8(path, utf8)) *skipped = utf8;
            }
        }
    }
    path[0] = 0;
    return false;
}

int FlowExec::SkippedFileError(const char* function, const std::string& skipped)
{
    const std::wstring wide = Widen(skipped.c_str());
    const std::string kind = NonFileKind(wide.c_str());
    const std::string why = kind.empty() ? "not a regular file" : kind + ", not a regular file";
    return errors.SetError(1, function, true, "Unable to open file '%s' (%s)", skipped.c_str(), why.c_str());
}

SubRecord* FlowExec::FindOrLoadSub(const char* name)
{
    SubRecord* record = nullptr;
    LoadSub(name, record);
    return record;
}

// 0 with the record (or null when no subroutine of that name exists), or an
// error code when its file exists but cannot be read.
int FlowExec::LoadSub(const char* name, SubRecord*& record)
{
    SubTable& subs = state.oword.subs;
    record = subs.Find(name);
    if (record != nullptr) return 0;
    wchar_t path[pathSize];
    std::string skipped;
    if (!FindSubFile(name, nullptr, path, &skipped)) return skipped.empty() ? 0 : SkippedFileError("LoadSub", skipped);
    record = subs.Add(name, 0, RecordSub, -1);
    if (record == nullptr) return OWordFail("Unexpected");
    const int bytes = record->Text().LoadFromWidePath(path);
    if (bytes < 0 || (bytes == 0 && record->Text().GetLoadError().isNotEmpty()) || record->Text().BuildIndex() < 0)
    {
        subs.Remove(record);
        record = nullptr;
        char utf8[pathSize];
        WidePathToUtf8(path, utf8);
        return OWordFail("Unable to open file '%s'", utf8);
    }
    record->loaded = true;
    return 0;
}
}
