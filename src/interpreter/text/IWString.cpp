/*
 * Manages one malloc'd wide buffer together with its length. Assign is where the buffer is made:
 * AssignFrom and Format both end in it, and it releases the old text first, so a source must not
 * point into the string being set.
 */
#include "interpreter/text/IWString.h"
#include "interpreter/text/InterpText.h"
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

void IWString::Clear()
{
    std::free(data);
    data = nullptr;
    length = 0;
}

void IWString::Assign(const wchar_t* text, int len)
{
    Clear();
    if (text == nullptr || len < 0) return;
    data = static_cast<wchar_t*>(std::malloc((static_cast<size_t>(len) + 1) * sizeof(wchar_t)));
    if (data == nullptr) return;
    std::memcpy(data, text, static_cast<size_t>(len) * sizeof(wchar_t));
    data[len] = 0;
    length = len;
}

void IWString::AssignFrom(const IWString& other)
{
    // Without this test Assign would free the very buffer it is about to copy.
    if (&other == this) return;
    Assign(other.data, other.length);
    if (other.data == nullptr) Clear();
}

void IWString::Format(int len, const wchar_t* format, ...)
{
    Clear();
    // vswprintf cannot measure, so grow until the whole text fits.
    size_t size = static_cast<size_t>(len > 0 ? len : 0) + 1;
    for (int attempt = 0; attempt < 16; ++attempt, size *= 2)
    {
        std::vector<wchar_t> buffer(size);
        // Each vswprintf call uses up the argument list, so every attempt starts a new one. A hint
        // of 10 tries 11, 22, 44 and so on; if all 16 attempts fail the string stays empty.
        va_list args;
        va_start(args, format);
        const int written = std::vswprintf(buffer.data(), size, format, args);
        va_end(args);
        if (written >= 0)
        {
            Assign(buffer.data(), written);
            return;
        }
    }
}

bool IWString::Equals(const wchar_t* text) const
{
    if (text == nullptr) return length == 0;
    // The extra character takes in the terminator, so ab differs from abc at the third position.
    return InterpText::CompareNoCaseW(CStr(), text, length + 1) == 0;
}
