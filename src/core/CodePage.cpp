// Buffer and string conversions of CodePage; the converters themselves are in
// CodePageConverters.cpp.
#include "core/CodePage.h"
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace CodePage
{
int DecodeBuffer(wchar_t* out, const unsigned char* in, int n, Decoder decoder)
{
    uint32_t state = 0;
    int p = 0, k = 0;
    // k < n guards the output even against a converter that answers 0 repeatedly.
    while (p < n && k < n && in[p] != 0)
    {
        const int r = decoder(&state, &out[k], in + p, n - p);
        if (r < 0)
        {
            out[k] = L'_';
            p += 1;
        }
        else
            p += r;
        ++k;
    }
    if (p >= n || k >= n) return k;
    out[k] = 0;
    return k;
}

int EncodeBuffer(unsigned char* out, const wchar_t* text, int limit, Encoder encoder)
{
    uint32_t state = 0;
    int w = 0;
    for (const wchar_t* t = text; *t != 0; ++t)
    {
        if (w >= limit) return w;
        const int r = encoder(&state, out + w, *t, limit - w);
        if (r < 0) out[w++] = '_';
        else w += r;
    }
    if (w < limit) out[w] = 0;
    return w;
}

int WideToBytesWith(const wchar_t* text, char* buf, int size, Encoder encoder)
{
    if (size < 1 || !buf) return 0;
    if (!text)
    {
        buf[0] = 0;
        return 0;
    }
    const int w = EncodeBuffer((unsigned char*)buf, text, size - 1, encoder);
    buf[size - 1] = 0;
    return w;
}

int WideToBytesCP(const wchar_t* text, char* buf, int size, int codePage)
{
    return WideToBytesWith(text, buf, size, GetEncoder(codePage));
}

int WideToBytesCurrent(const wchar_t* text, char* buf, int size)
{
    return WideToBytesWith(text, buf, size, CurrentEncoder.load(std::memory_order_relaxed));
}

juce::String BytesToString(const char* bytes, int n, Decoder decoder)
{
    if (n <= 0 || !bytes) return {};
    int len = 0;
    bool ascii = true;
    for (; len < n && bytes[len] != 0; ++len)
        if ((unsigned char)bytes[len] >= 0x80) ascii = false;
    if (ascii) return juce::String(bytes, (size_t)len);

    // Sized from the input: never more characters than bytes.
    constexpr int kStackChars = 1042;
    wchar_t stackBuf[kStackChars + 1];
    std::vector<wchar_t> heapBuf;
    wchar_t* buf = stackBuf;
    if (len > kStackChars)
    {
        heapBuf.resize((size_t)len + 1);
        buf = heapBuf.data();
    }
    const int k = DecodeBuffer(buf, (const unsigned char*)bytes, len, decoder);
    return juce::String(buf, (size_t)k);
}

juce::String BytesToStringCP(const char* bytes, int n, int codePage)
{
    return BytesToString(bytes, n, GetDecoder(codePage));
}

juce::String BytesToStringCurrent(const char* bytes, int n)
{
    return BytesToString(bytes, n, CurrentDecoder.load(std::memory_order_relaxed));
}

int BytesToWideWith(const char* bytes, int n, wchar_t* out, Decoder decoder)
{
    if (!bytes || !out || n <= 0) return 0;
    return DecodeBuffer(out, (const unsigned char*)bytes, n, decoder);
}

int BytesToWideCurrent(const char* bytes, int n, wchar_t* out)
{
    return BytesToWideWith(bytes, n, out, CurrentDecoder.load(std::memory_order_relaxed));
}

int BytesToWideCP(const char* bytes, int n, wchar_t* out, int codePage)
{
    return BytesToWideWith(bytes, n, out, GetDecoder(codePage));
}

int StringToBytes(const juce::String& text, char* buf, int size, Encoder encoder)
{
    if (size < 1 || !buf) return 0;
    // The string's own characters, read without touching its shared storage.
    std::wstring wide;
    wide.reserve((size_t)text.length());
    for (auto p = text.getCharPointer(); !p.isEmpty();)
        wide.push_back((wchar_t)p.getAndAdvance());
    WideToBytesWith(wide.c_str(), buf, size, encoder);
    return (int)std::strlen(buf);
}

int StringToBytesCP(const juce::String& text, char* buf, int size, int codePage)
{
    return StringToBytes(text, buf, size, GetEncoder(codePage));
}

int StringToBytesCurrent(const juce::String& text, char* buf, int size)
{
    return StringToBytes(text, buf, size, CurrentEncoder.load(std::memory_order_relaxed));
}

bool CopyUtf8(const juce::String& text, char* buf, size_t size)
{
    const char* utf8 = text.toRawUTF8();
    const size_t len = std::strlen(utf8);
    if (size == 0 || !buf) return len == 0;
    size_t cut = len;
    if (len >= size)
    {
        // Keep room for the terminator and never split a character: step back
        // while the first byte left out continues the last one copied.
        cut = size - 1;
        while (cut > 0 && ((unsigned char)utf8[cut] & 0xC0) == 0x80) --cut;
    }
    std::memcpy(buf, utf8, cut);
    std::memset(buf + cut, 0, size - cut);
    return cut == len;
}

juce::String FileBytesToString(const void* bytes, size_t size)
{
    // The framework's reader looks at the byte after a UTF-8 byte-order mark
    // even when the mark is all there is: that text is empty, said here.
    const auto* b = static_cast<const unsigned char*>(bytes);
    if (b == nullptr || size > static_cast<size_t>(INT_MAX)) return {};
    if (size == 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return {};
    return juce::String::createStringFromData(bytes, static_cast<int>(size));
}
}
