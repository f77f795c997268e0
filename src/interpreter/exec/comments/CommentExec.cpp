// The comment step of line execution: a parenthesised comment that starts with
// a keyword asks for a message, a print, a log or probe file, an external
// program (each a Comment record for the motion engine, only while messages
// are on), or fills numbered parameters from a list ("array,", "arrchr,").
// Files and programs are judged by CommentCommandRules first, and the record
// carries the full path that was judged.
#include "interpreter/exec/comments/CommentExec.h"
#include "interpreter/exec/ExecResult.h"
#include "interpreter/exec/emit/RecordEmitter.h"
#include "interpreter/exec/comments/CommentCommandRules.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/LineBlock.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/text/InterpText.h"
#include "core/AppServices.h"
#include "core/TextUtil.h"
#include "core/TranslationTable.h"
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace Interpreter
{
namespace
{
enum class CommentKind { Dialog, Record, Array, ArrChr };

struct CommentKeyword
{
    const char* text;
    CommentKind kind;
    int subtype;
};

// First match wins; each keyword compares only its own length, so "msg," is
// never taken for the start of "msgdlg,".
const CommentKeyword commentKeywords[] = {
    { "name,", CommentKind::Dialog, 0 },      { "dlg,", CommentKind::Dialog, 0 },
    { "msg,", CommentKind::Record, 1 },       { "msgdlg,", CommentKind::Record, 2 },
    { "print,", CommentKind::Record, 3 },     { "log,", CommentKind::Record, 4 },
    { "logopen,", CommentKind::Record, 5 },   { "logappend,", CommentKind::Record, 6 },
    { "logclose", CommentKind::Record, 7 },   { "probeopen,", CommentKind::Record, 8 },
    { "probeclose", CommentKind::Record, 9 }, { "exec,", CommentKind::Record, 10 },
    { "execwait,", CommentKind::Record, 11 }, { "array,", CommentKind::Array, 0 },
    { "arrchr,", CommentKind::ArrChr, 0 },
};

constexpr int programCodePage = InterpText::programCodePage;

juce::String ProgramText(const std::string& bytes)
{
    return InterpText::BytesToString(bytes.data(), static_cast<int>(bytes.size()), programCodePage);
}

// A path as program bytes; false when the code page cannot spell it.
bool PathBytes(const juce::File& file, std::string& out)
{
    char buffer[MotionCmd::Data::commentTextSize];
    const juce::String path = file.getFullPathName();
    const int n = InterpText::StringToBytes(path, buffer, sizeof(buffer), programCodePage);
    out.assign(buffer, static_cast<size_t>(n > 0 ? n : 0));
    return ProgramText(out) == path;
}

// A whole number as written in a list item (white space around it allowed).
bool ListNumber(const std::string& item, int& out)
{
    const size_t first = item.find_first_not_of(" \t");
    const size_t last = item.find_last_not_of(" \t");
    if (first == std::string::npos) return false;
    double v = 0.0;
    if (!TextUtil::ParseDouble(item.substr(first, last - first + 1).c_str(), v)) return false;
    if (!(std::fabs(v) < 2147483647.0) || v != std::floor(v)) return false;
    out = static_cast<int>(v);
    return true;
}

using ExecResult::Fail;

std::vector<std::string> SplitAtCommas(const char* text)
{
    std::vector<std::string> items;
    const char* start = text;
    for (const char* p = text;; ++p)
        if (*p == ',' || *p == 0)
        {
            items.emplace_back(start, static_cast<size_t>(p - start));
            if (*p == 0) return items;
            start = p + 1;
        }
}

void BuildCommentRecord(int line, int subtype, const std::string& text, MotionCmd::Data& record)
{
    record.type = MotionCmd::Comment;
    record.line = line;
    record.comment.subtype = subtype;
    std::memset(record.comment.text, 0, sizeof(record.comment.text));
    std::memcpy(record.comment.text, text.data(), text.size());
}

// A log or probe file: only inside the log folder; `text` becomes its full path.
int CheckCommentFile(ErrorRecorder& errors, std::string& text)
{
    const juce::File folder = CommentCommandRules::LogFolder();
    if (folder == juce::File())
        return Fail(errors, "File '%s' can not be opened without a profile's log folder", text.c_str());
    const juce::File file = CommentCommandRules::ResolveDataFile(ProgramText(text), folder);
    std::string folderBytes;
    PathBytes(folder, folderBytes);
    if (file == juce::File() || !PathBytes(file, text))
        return Fail(errors, "File '%s' is not in the log folder '%s'", text.c_str(), folderBytes.c_str());
    if (!file.getParentDirectory().createDirectory())
        return Fail(errors, "Unable to create folder '%s'", folderBytes.c_str());
    return 0;
}

// A program to start: only one that the whitelist names. A refused program is
// reported and the run goes on without it; `text` starts with the full path
// of the program when it is allowed.
void CheckCommentProgram(std::string& text, bool& allowed)
{
    size_t firstEnd = 0;
    const std::vector<std::string> tokens = CommentCommandRules::SplitCommandLine(text, "", &firstEnd);
    allowed = false;
    if (tokens.empty()) return;
    const juce::String name = ProgramText(tokens[0]);
    const juce::File profile = CommentCommandRules::ProfileFolder();
    const juce::String searchPath = CommentCommandRules::SearchPath();
    const juce::File program = CommentCommandRules::ResolveProgram(name, profile, searchPath);
    std::string path;
    allowed = CommentCommandRules::IsWhitelisted(program, CommentCommandRules::Whitelist(), profile, searchPath)
              && PathBytes(program, path) && path.find('"') == std::string::npos;
    if (!allowed)
    {
        const std::string message = juce::File::createFileWithoutCheckingPath(name).getFileName().toStdString()
                                    + Translation::Tr(" is not on whitelist!").toStdString();
        AppServices::LogAdd(message);
        AppServices::SetStatusText(message);
        return;
    }
    const bool quote = path.find_first_of(" \t") != std::string::npos;
    text = (quote ? "\"" + path + "\"" : path) + text.substr(firstEnd);
}

// The record a comment keyword sends; `send` stays false for a program the
// whitelist refuses (nothing is sent, and that is no error).
int BuildCommentSend(ErrorRecorder& errors, int line, int subtype, const char* argument, MotionCmd::Data& record,
                     bool& send)
{
    std::string text = argument;
    if (subtype == 5 || subtype == 6 || subtype == 8)
    {
        if (const int rc = CheckCommentFile(errors, text)) return rc;
    }
    else if (subtype == 10 || subtype == 11)
    {
        bool allowed = false;
        CheckCommentProgram(text, allowed);
        if (!allowed) return 0;
    }
    if (text.size() >= static_cast<size_t>(MotionCmd::Data::commentTextSize))
        return Fail(errors, "Comment text too long (more than %d characters)",
                           MotionCmd::Data::commentTextSize - 1);
    BuildCommentRecord(line, subtype, text, record);
    send = true;
    return 0;
}

// A list that runs past #5000 is refused before anything is written: the
// program would go on with its last values missing and the count in #start
// short, as if the list were whole.
int RefuseCutList(ErrorRecorder& errors, const char* keyword, int start, int count)
{
    const int last = InterpState::paramCount - 1;
    if (count <= last - start) return 0;
    return Fail(errors, "(%s) would fill #%d to #%d: the last numbered parameter is #%d", keyword, start + 1,
                start + count, last);
}

// "(array,start,v1,v2,...)": #start+k = vk and #start = k.
int ExecArrayComment(InterpState& st, LineBlock& b, ErrorRecorder& errors, const char* argument)
{
    const std::vector<std::string> items = SplitAtCommas(argument);
    std::vector<int> numbers(items.size(), 0);
    for (size_t i = 0; i < items.size(); ++i)
        if (!ListNumber(items[i], numbers[i])) return Fail(errors, "Invalid number %s", items[i].c_str());
    const int start = numbers[0];
    if (start < 1) return 0;
    const int last = InterpState::paramCount - 1;
    if (const int rc = RefuseCutList(errors, "array", start, static_cast<int>(numbers.size()) - 1)) return rc;
    for (int k = 1; k < static_cast<int>(numbers.size()) && start <= last - k; ++k)
    {
        st.SetParam(start + k, numbers[static_cast<size_t>(k)]);
        st.SetParam(start, k);
        b.pendingNumbered.Set(start + k, numbers[static_cast<size_t>(k)]);
        b.pendingNumbered.Set(start, k);
    }
    return 0;
}

// "(arrchr,start,text)": #start+k = the k-th byte of the text (signed), #start
// = k.
int ExecArrChrComment(InterpState& st, ErrorRecorder& errors, const char* argument)
{
    const std::vector<std::string> items = SplitAtCommas(argument);
    int start = 0;
    if (!ListNumber(items[0], start)) return Fail(errors, "Invalid number %s", items[0].c_str());
    const int last = InterpState::paramCount - 1;
    if (start < 1 || items.size() < 2) return 0;
    const std::string& text = items[1];
    if (const int rc = RefuseCutList(errors, "arrchr", start, static_cast<int>(text.size()))) return rc;
    for (int k = 1; k <= static_cast<int>(text.size()) && start + k <= last; ++k)
    {
        st.SetParam(start + k, static_cast<signed char>(text[static_cast<size_t>(k - 1)]));
        st.SetParam(start, k);
    }
    return 0;
}
}

CommentExec::CommentExec(InterpState& state, LineBlock& block, const InterpSetup& setup, ScriptContext& script,
                         ErrorRecorder& errors, RecordEmitter& emitter)
    : state(state), block(block), setup(setup), script(script), errors(errors), emitter(emitter)
{
}

int CommentExec::ExecCommentCommand()
{
    const char* text = block.comment.CStr();
    for (const CommentKeyword& k : commentKeywords)
    {
        const int length = static_cast<int>(std::strlen(k.text));
        if (InterpText::CompareNoCase(text, k.text, length) != 0) continue;
        const char* argument = text + length;
        switch (k.kind)
        {
            // A dialog declaration that was not read as one stands where
            // dialogs are not allowed (after an O-word).
            case CommentKind::Dialog: return Fail(errors, "Unexpected");
            case CommentKind::Array: return ExecArrayComment(state, block, errors, argument);
            case CommentKind::ArrChr: return ExecArrChrComment(state, errors, argument);
            case CommentKind::Record:
            {
                if (!setup.messagesEnabled) return 0;
                MotionCmd::Data record;
                bool send = false;
                if (const int rc = BuildCommentSend(errors, state.GetLineNumber(), k.subtype,
                                                    k.subtype == 7 ? "" : argument, record, send))
                    return rc;
                return send ? emitter.MotionCmd_Process(record) : 0;
            }
        }
    }
    return 0;
}
}
