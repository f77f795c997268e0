#include "interpreter/text/IString.h"
#include "interpreter/text/InterpText.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

void IString::Clear()
{
    std::free(data);
    data = nullptr;
    length = 0;
}

void IString::Assign(const char* text, int len)
{
    Clear();
    if (text == nullptr || len < 0) return;
    data = static_cast<char*>(std::malloc(static_cast<size_t>(len) + 1));
    if (data == nullptr) return;
    std::memcpy(data, text, static_cast<size_t>(len));
    data[len] = 0;
    length = len;
}

void IString::AssignFrom(const IString& other)
{
    if (&other == this) return;
    Assign(other.data, other.length);
    if (other.data == nullptr) Clear();
}

void IString::Format(int len, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(len, format, args);
    va_end(args);
}

void IString::FormatV(int len, const char* format, va_list args)
{
    Clear();
    va_list measure;
    va_copy(measure, args);
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed < 0) return;
    // The caller's length is only a hint: a six-digit program number formatted
    // with a length of 5 must still come out whole.
    const int size = needed > len ? needed : len;
    data = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
    if (data == nullptr) return;
    std::vsnprintf(data, static_cast<size_t>(size) + 1, format, args);
    length = needed;
}

bool IString::Equals(const char* text) const
{
    if (text == nullptr) return length == 0;
    return InterpText::CompareNoCase(CStr(), text, length + 1) == 0;
}
