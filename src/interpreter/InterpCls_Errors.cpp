// The interpreter's error record: what is recorded, with which line, and the
// text a driver shows.
#include "interpreter/InterpCls.h"
#include "interpreter/text/InterpText.h"
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace Interpreter
{
// The number and the text must name the same line: the line of the level
// being run (a subroutine's own line, not the caller's), with the name of
// that level's text when it is not the program.
void InterpCls::RecordErrorLine(const char* text)
{
    error.lineNumber = state.CurrentLineCounter();
    const CallLevel& level = state.Level();
    error.textName = (level.text != nullptr && level.text != state.levels[0].text) ? level.name.CStr() : "";
    std::strncpy(error.lineText, text, InterpError::lineTextSize - 1);
    error.lineText[InterpError::lineTextSize - 1] = 0;
}

int InterpCls::SetErrorV(int code, const char* function, bool withLine, const char* format, va_list args)
{
    if (code == 0)
    {
        if (block.errorCode != 0) error.trace.emplace_back("LogError");
        return 0;
    }
    block.errorCode = static_cast<uint32_t>(code);
    std::string name = function != nullptr ? function : "";
    if (name.size() > InterpError::traceNameSize - 1) name.resize(InterpError::traceNameSize - 1);
    error.trace.push_back(name);
    if (withLine && parsingText != nullptr) RecordErrorLine(parsingText);
    if (format != nullptr)
        std::vsnprintf(error.message, InterpError::messageSize - 1, format, args);
    return code;
}

void InterpCls::SetLineErrorV(const char* format, va_list args)
{
    const char* saved = parsingText;
    if (parsingText == nullptr) parsingText = "";
    block.errorCode = 1;
    RecordErrorLine(parsingText);
    std::vsnprintf(error.message, InterpError::messageSize - 1, format, args);
    parsingText = saved;
}

void InterpCls::ClearError()
{
    error.Clear();
    block.errorCode = 0;
}

void InterpCls::GetErrorMessage(char* buffer, int size) const
{
    if (buffer == nullptr || size <= 0) return;
    std::strncpy(buffer, error.message, static_cast<size_t>(size) - 1);
    buffer[size - 1] = 0;
}

void InterpCls::GetErrorLine(char* buffer, int size, int& number) const
{
    number = error.lineNumber + 1;
    if (buffer == nullptr || size <= 0) return;
    std::strncpy(buffer, error.lineText, static_cast<size_t>(size) - 1);
    buffer[size - 1] = 0;
}

juce::String InterpCls::GetErrorText() const
{
    if (!HasError()) return {};
    const int cp = InterpText::programCodePage;
    juce::String text = InterpText::BytesToString(error.message, InterpError::messageSize, cp);
    if (error.lineText[0] != 0)
    {
        text << "\n\nLine (" << (error.lineNumber + 1);
        if (!error.textName.empty()) text << " of " << juce::String(error.textName);
        text << "):\n" << InterpText::BytesToString(error.lineText, InterpError::lineTextSize, cp);
    }
    return text;
}
}
