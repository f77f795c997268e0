// The per-code-page converters of CodePage: single-byte tables taken from the C
// library's iconv once, on first use, and the RFC 3629 UTF-8 pair.
#include "core/CodePage.h"
#include "core/AppServices.h"
#include <algorithm>
#include <array>
#include <iconv.h>
#include <utility>
#include <vector>

namespace
{
struct Row { int codePage; const char* iconvName; };

// Windows code-page number -> iconv name; row 5 (Windows-1252) is the default.
constexpr Row kRows[] = {
    { 437, "IBM437" }, { 850, "IBM850" }, { 852, "IBM852" },
    { 1250, "CP1250" }, { 1251, "CP1251" }, { 1252, "CP1252" }, { 1253, "CP1253" }, { 1254, "CP1254" },
    { 1255, "CP1255" }, { 1256, "CP1256" }, { 1257, "CP1257" }, { 1258, "CP1258" },
    { 28591, "ISO-8859-1" }, { 28592, "ISO-8859-2" }, { 28593, "ISO-8859-3" }, { 28594, "ISO-8859-4" },
    { 28595, "ISO-8859-5" }, { 28596, "ISO-8859-6" }, { 28597, "ISO-8859-7" }, { 28598, "ISO-8859-8" },
    { 28599, "ISO-8859-9" }, { 28603, "ISO-8859-13" }, { 28605, "ISO-8859-15" }, { 28606, "ISO-8859-16" },
};
constexpr int kRowCount = (int)(sizeof kRows / sizeof kRows[0]);
constexpr int kDefaultRow = 5;
constexpr uint32_t kNoChar = 0xFFFFFFFFu;

struct SingleByteTable
{
    uint32_t decode[256];
    // Sorted (character, packed bytes) pairs; packed = length | byte0 << 8 | byte1 << 16 | byte2 << 24.
    // Windows-1255 and -1258 write some precomposed characters as base + mark.
    std::vector<std::pair<uint32_t, uint32_t>> encode;
};

// Runs iconv on `in`, flushing any character the converter held back. Answers
// the output length, or -1 when the input is refused.
int IconvOnce(iconv_t cd, const char* in, size_t inLen, char* out, size_t outSize)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in);
    char* dst = out;
    size_t inLeft = inLen, outLeft = outSize;
    if (iconv(cd, &src, &inLeft, &dst, &outLeft) == (size_t)-1 || inLeft != 0) return -1;
    if (iconv(cd, nullptr, nullptr, &dst, &outLeft) == (size_t)-1) return -1;
    return (int)(outSize - outLeft);
}

void FillDecode(SingleByteTable& t, const char* name)
{
    iconv_t cd = iconv_open("UTF-32LE", name);
    if (cd == (iconv_t)-1) return;
    for (int b = 1; b < 256; ++b)
    {
        const char in = (char)b;
        unsigned char out[16];
        // One byte must give exactly one character to be taken.
        if (IconvOnce(cd, &in, 1, (char*)out, sizeof out) == 4)
            t.decode[b] = (uint32_t)out[0] | (uint32_t)out[1] << 8 | (uint32_t)out[2] << 16 | (uint32_t)out[3] << 24;
    }
    iconv_close(cd);
}

// Windows-1255 and -1258 write some precomposed characters as a base letter
// and a combining mark; only their converters are asked character by character.
void FillEncodeComposing(SingleByteTable& t, const char* name)
{
    iconv_t cd = iconv_open(name, "UTF-32LE");
    if (cd == (iconv_t)-1) return;
    // Single-byte code pages hold only characters of the Basic Multilingual Plane.
    for (uint32_t c = 1; c < 0x10000; ++c)
    {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        const unsigned char in[4] = { (unsigned char)c, (unsigned char)(c >> 8), 0, 0 };
        unsigned char out[8];
        const int n = IconvOnce(cd, (const char*)in, 4, (char*)out, sizeof out);
        if (n >= 1 && n <= 3)
        {
            uint32_t packed = (uint32_t)n;
            for (int i = 0; i < n; ++i) packed |= (uint32_t)out[i] << (8 * (i + 1));
            t.encode.emplace_back(c, packed);
        }
    }
    iconv_close(cd);
}

// Every other code page encodes exactly the characters its bytes decode to.
void FillEncodeFromDecode(SingleByteTable& t)
{
    for (uint32_t b = 1; b < 256; ++b)
        if (t.decode[b] != kNoChar) t.encode.emplace_back(t.decode[b], 1u | b << 8);
    std::sort(t.encode.begin(), t.encode.end());
    // Two bytes decoding to one character: keep the first (lowest) byte.
    t.encode.erase(std::unique(t.encode.begin(), t.encode.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   t.encode.end());
}

const SingleByteTable* BuildTable(int row)
{
    auto* t = new SingleByteTable();   // lives for the whole program
    std::fill(std::begin(t->decode), std::end(t->decode), kNoChar);
    t->decode[0] = 0;
    FillDecode(*t, kRows[row].iconvName);
    const int cp = kRows[row].codePage;
    if (cp == 1255 || cp == 1258) FillEncodeComposing(*t, kRows[row].iconvName);
    else FillEncodeFromDecode(*t);
    if (t->encode.empty())
    {
        // Without the C library's converter modules only ASCII can be converted.
        AppServices::LogAdd(std::string("Code page ") + kRows[row].iconvName
                            + " is not available; non-ASCII text becomes '_'.");
        for (uint32_t c = 1; c < 0x80; ++c)
        {
            t->decode[c] = c;
            t->encode.emplace_back(c, 1u | c << 8);
        }
    }
    return t;
}

template <int RowIndex>
const SingleByteTable& TableOf()
{
    static const SingleByteTable* table = BuildTable(RowIndex);
    return *table;
}

template <int RowIndex>
int DecodeSingle(uint32_t*, wchar_t* out, const unsigned char* in, int left)
{
    if (left < 1) return -2;
    const uint32_t c = TableOf<RowIndex>().decode[in[0]];
    if (c == kNoChar) return -1;
    *out = (wchar_t)c;
    return 1;
}

template <int RowIndex>
int EncodeSingle(uint32_t*, unsigned char* out, wchar_t ch, int room)
{
    const auto& enc = TableOf<RowIndex>().encode;
    const uint32_t c = (uint32_t)ch;
    auto it = std::lower_bound(enc.begin(), enc.end(), std::make_pair(c, 0u));
    if (it == enc.end() || it->first != c) return -1;
    const int n = (int)(it->second & 0xFF);
    if (n > room) return -2;
    for (int i = 0; i < n; ++i) out[i] = (unsigned char)(it->second >> (8 * (i + 1)));
    return n;
}

template <size_t... I>
constexpr std::array<CodePage::Decoder, sizeof...(I)> MakeDecoders(std::index_sequence<I...>)
{
    return { { &DecodeSingle<(int)I>... } };
}
template <size_t... I>
constexpr std::array<CodePage::Encoder, sizeof...(I)> MakeEncoders(std::index_sequence<I...>)
{
    return { { &EncodeSingle<(int)I>... } };
}
constexpr auto kDecoders = MakeDecoders(std::make_index_sequence<kRowCount>());
constexpr auto kEncoders = MakeEncoders(std::make_index_sequence<kRowCount>());

int RowOf(int codePage)
{
    for (int i = 0; i < kRowCount; ++i)
        if (kRows[i].codePage == codePage) return i;
    return kDefaultRow;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }
}

namespace CodePage
{
std::atomic<Encoder> CurrentEncoder{ kEncoders[kDefaultRow] };
std::atomic<Decoder> CurrentDecoder{ kDecoders[kDefaultRow] };

Encoder GetEncoder(int codePage)
{
    return codePage == 65001 ? &EncodeUtf8 : kEncoders[(size_t)RowOf(codePage)];
}

Decoder GetDecoder(int codePage)
{
    return codePage == 65001 ? &DecodeUtf8 : kDecoders[(size_t)RowOf(codePage)];
}

Encoder SetEncoder(int codePage)
{
    const Encoder e = GetEncoder(codePage);
    CurrentEncoder.store(e);
    return e;
}

Decoder SetDecoder(int codePage)
{
    const Decoder d = GetDecoder(codePage);
    CurrentDecoder.store(d);
    return d;
}

int DecodeUtf8(uint32_t*, wchar_t* out, const unsigned char* in, int left)
{
    if (left < 1) return -2;
    const unsigned char b0 = in[0];
    if (b0 < 0x80) { *out = (wchar_t)b0; return 1; }
    // Lead bytes of RFC 3629: C2..DF (2 bytes), E0..EF (3), F0..F4 (4). The
    // second byte's range shuts out overlong forms (E0, F0), surrogates (ED)
    // and values above U+10FFFF (F4).
    int need;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) need = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
    {
        need = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    }
    else if (b0 >= 0xF0 && b0 <= 0xF4)
    {
        need = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    }
    else return -1;   // stray continuation byte, C0, C1, F5..FF
    if (left < need) return -2;
    if (in[1] < lo || in[1] > hi) return -1;
    uint32_t c = (uint32_t)b0 & (0xFFu >> (need + 1));
    for (int i = 1; i < need; ++i)
    {
        if (!IsContinuation(in[i])) return -1;
        c = (c << 6) | (in[i] & 0x3Fu);
    }
    *out = (wchar_t)c;
    return need;
}

int EncodeUtf8(uint32_t*, unsigned char* out, wchar_t ch, int room)
{
    const uint32_t c = (uint32_t)ch;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
    const int n = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (n > room) return -2;
    if (n == 1) { out[0] = (unsigned char)c; return 1; }
    static const unsigned char leadMark[5] = { 0, 0, 0xC0, 0xE0, 0xF0 };
    uint32_t v = c;
    for (int i = n - 1; i > 0; --i)
    {
        out[i] = (unsigned char)(0x80 | (v & 0x3F));
        v >>= 6;
    }
    out[0] = (unsigned char)(leadMark[n] | v);
    return n;
}
}
