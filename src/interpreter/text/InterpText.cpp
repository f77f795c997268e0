/*
 * Forwards the interpreter's comparisons, number conversions and code-page conversions to TextUtil
 * and CodePage, settling the counts, buffer size and null wide text that the core functions are
 * given.
 */
#include "interpreter/text/InterpText.h"
#include "core/CodePage.h"
#include "core/TextUtil.h"

namespace InterpText
{
int CompareNoCase(const char* text, const char* keyword, int n)
{
    // A negative count becomes 0; cast directly to size_t it would turn into a huge limit.
    return TextUtil::CompareNoCase(text, keyword, n > 0 ? static_cast<size_t>(n) : 0);
}

int CompareNoCaseW(const wchar_t* text, const wchar_t* keyword, int n)
{
    return TextUtil::CompareNoCaseW(text, keyword, n > 0 ? static_cast<size_t>(n) : 0);
}

double StrToDouble(const char* text, char** end)
{
    return TextUtil::StrToDouble(text, end);
}

int FormatNumber(char* buffer, double value)
{
    // The size is assumed, not measured: the caller's buffer must really hold NumberBufferSize
    // characters.
    return TextUtil::FormatNumber(buffer, TextUtil::NumberBufferSize, value);
}

int FormatNumberExact(char* buffer, double value)
{
    return TextUtil::FormatNumberExact(buffer, TextUtil::NumberBufferSize, value);
}

juce::String BytesToString(const char* bytes, int length, int codePage)
{
    return CodePage::BytesToStringCP(bytes, length, codePage);
}

int StringToBytes(const juce::String& text, char* buffer, int size, int codePage)
{
    return CodePage::StringToBytesCP(text, buffer, size, codePage);
}

int WideToBytes(const wchar_t* text, char* buffer, int size, int codePage)
{
    // Null text gives an empty result here, and the buffer is touched only if it has room for the
    // terminator.
    if (text == nullptr) { if (buffer != nullptr && size > 0) buffer[0] = 0; return 0; }
    return CodePage::WideToBytesCP(text, buffer, size, codePage);
}
}
