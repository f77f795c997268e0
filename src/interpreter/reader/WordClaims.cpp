#include "interpreter/reader/WordClaims.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/state/LineBlock.h"
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr char claimLetters[] = "XYZABCUVW@^IJKPQRDEHLNFSTM";
// Word order of UnclaimedWord and ListWords.
const char unclaimedOrder[] = "XYZABCUVW@^IJKPQRDEHLM";
const char listOrder[] = "XYZABCUVW@^IJKPQRDEHLNFSTM";
}

namespace
{
// Every code of every line claims its letters: a table, not a string search.
struct ClaimTable
{
    unsigned char index[256];
    constexpr ClaimTable() : index()
    {
        for (int n = 0; claimLetters[n] != 0; ++n) index[static_cast<unsigned char>(claimLetters[n])] = static_cast<unsigned char>(n + 1);
    }
};
constexpr ClaimTable claimTable;

// UnclaimedWord's order as word slots (M: the macro argument) and counters.
struct UnclaimedEntry
{
    char letter;
    int slot;   // LineBlock::WordCount for M
    int counter;
};
constexpr UnclaimedEntry unclaimedEntries[] = {
    { 'X', LineBlock::X, WordClaims::X }, { 'Y', LineBlock::Y, WordClaims::Y }, { 'Z', LineBlock::Z, WordClaims::Z },
    { 'A', LineBlock::A, WordClaims::A }, { 'B', LineBlock::B, WordClaims::B }, { 'C', LineBlock::C, WordClaims::C },
    { 'U', LineBlock::U, WordClaims::U }, { 'V', LineBlock::V, WordClaims::V }, { 'W', LineBlock::W, WordClaims::W },
    { '@', LineBlock::PolarDist, WordClaims::PolarDist }, { '^', LineBlock::PolarAngle, WordClaims::PolarAngle },
    { 'I', LineBlock::I, WordClaims::I }, { 'J', LineBlock::J, WordClaims::J }, { 'K', LineBlock::K, WordClaims::K },
    { 'P', LineBlock::P, WordClaims::P }, { 'Q', LineBlock::Q, WordClaims::Q }, { 'R', LineBlock::R, WordClaims::R },
    { 'D', LineBlock::D, WordClaims::D }, { 'E', LineBlock::E, WordClaims::E }, { 'H', LineBlock::H, WordClaims::H },
    { 'L', LineBlock::L, WordClaims::L }, { 'M', LineBlock::WordCount, WordClaims::M } };
static_assert(sizeof(unclaimedEntries) / sizeof(unclaimedEntries[0]) == sizeof(unclaimedOrder) - 1,
              "one entry per letter of the unclaimed order");
}

int WordClaims::IndexOf(char letter)
{
    return claimTable.index[static_cast<unsigned char>(letter)];
}

char ClaimWords(const char* letters, WordClaims& claims)
{
    for (const char* p = letters; *p != 0; ++p)
    {
        const int i = WordClaims::IndexOf(*p);
        if (i == WordClaims::Other) { ++claims.counters[WordClaims::Other]; continue; }
        if (i <= WordClaims::PolarAngle) ++claims.counters[WordClaims::Axis];
        if (++claims.counters[i] >= 2) return *p;
    }
    return 0;
}

bool HasWord(const LineBlock& block, char letter)
{
    switch (letter)
    {
        case 'M': return block.macroM.present;
        case 'N': return block.lineNumberPresent;
        case 'G': case 'O': return false;
        default:
        {
            const WordSlot* slot = block.SlotOf(letter);
            return slot != nullptr && slot->present;
        }
    }
}

char MissingWord(const LineBlock& block, const char* required)
{
    for (const char* p = required; *p != 0; ++p)
    {
        if (*p == '*')
        {
            if (!block.HasAnyAxis()) return '*';
            continue;
        }
        if (!HasWord(block, *p)) return *p;
    }
    return 0;
}

namespace
{
// Each word slot's counter, in slot order.
struct SlotCounters
{
    unsigned char counter[LineBlock::WordCount];
    constexpr SlotCounters() : counter()
    {
        for (const UnclaimedEntry& e : unclaimedEntries)
            if (e.slot < LineBlock::WordCount) counter[e.slot] = static_cast<unsigned char>(e.counter);
    }
};
constexpr SlotCounters slotCounters;
}

char UnclaimedWord(const LineBlock& block, const WordClaims& claims)
{
    // Every line is checked and nearly every line passes: one pass without a
    // branch per slot decides that; the letter is only looked for after it.
    bool unclaimed = block.macroM.present && claims.counters[WordClaims::M] == 0;
#pragma GCC unroll 32
    for (int k = 0; k < LineBlock::WordCount; ++k)
        unclaimed |= block.words[k].present & (claims.counters[slotCounters.counter[k]] == 0);
    if (!unclaimed) return 0;
    for (const UnclaimedEntry& e : unclaimedEntries)
    {
        const bool present = e.slot < LineBlock::WordCount ? block.words[e.slot].present : block.macroM.present;
        if (present && claims.counters[e.counter] == 0) return e.letter;
    }
    return 0;
}

int ListWords(const LineBlock& block, char* buffer)
{
    int n = 0;
    for (const char* p = listOrder; *p != 0; ++p)
        if (HasWord(block, *p)) buffer[n++] = *p;
    buffer[n] = 0;
    return n;
}

namespace
{
// G10 claims every word that any of its forms reads, so none of them becomes
// a move or a feed of the line; the form that L selects reads only some of
// them, and any other is refused as for every code (X1e200 reads as X1 E200:
// the E must not vanish). Null: L selects no form, which the executor
// refuses by itself.
const char* G10FormWords(const LineBlock& block)
{
    const double L = block.Get(LineBlock::L, 0.0);
    if (!std::isfinite(L)) return nullptr;
    switch (std::lround(L))
    {
        case 1: case 10: return "LPXYZABCUVWRDIJ";
        case 2: case 20: return "LPXYZABCUVWR";
        case 3: return "LPDEFIJK";
        case 9: return "LXYZABCUVW";
        default: return nullptr;
    }
}

char G10UnusedWord(const LineBlock& block, const char* allowed)
{
    const char* form = G10FormWords(block);
    if (form == nullptr) return 0;
    for (const char* p = allowed; *p != 0; ++p)
        if (std::strchr(form, *p) == nullptr && HasWord(block, *p)) return *p;
    return 0;
}
}

int CheckGCodeWords(const LineBlock& block, Interpreter::ErrorRecorder& errors, int code, WordClaims& claims)
{
    const GCodeDefinition* def = FindGCode(code);
    if (def == nullptr) return errors.SetError(1, "CheckGCode", true, "Unexpected");
    if (ClaimWords(def->allowed, claims) != 0)
        return errors.SetError(1, "CheckGCode", true, "Commands that use same words are not allowed");
    if (const char missing = MissingWord(block, def->required))
    {
        char name[32];
        FormatGCodeName(name, sizeof(name), code);
        const char letter[2] = { missing, 0 };
        return errors.SetError(1, "CheckGCode", true, "Command '%s' without required '%s' word", name,
                               missing == '*' ? "AXIS" : letter);
    }
    if (code == 100)
        if (const char unused = G10UnusedWord(block, def->allowed))
        {
            const char letter[2] = { unused, 0 };
            return errors.SetError(1, "CheckGCode", true, "'%s' word without command that uses it", letter);
        }
    return 0;
}

int CheckMCodeWords(const LineBlock& block, Interpreter::ErrorRecorder& errors, int code, WordClaims& claims)
{
    if (code < 0) return 0;
    const MCodeDefinition* def = FindMCode(code);
    if (code > 99 || def == nullptr)
    {
        // A user code may take P, Q and R.
        if (ClaimWords("PQR", claims) != 0)
            return errors.SetError(1, "CheckMCode", true, "Commands that use same words are not allowed");
        return 0;
    }
    if (const char twice = ClaimWords(def->allowed, claims))
        if (HasWord(block, twice))
            return errors.SetError(1, "CheckMCode", true, "Commands that use same words are not allowed");
    if (const char missing = MissingWord(block, def->required))
    {
        char name[16];
        std::snprintf(name, sizeof(name), "M%d", code);
        const char letter[2] = { missing, 0 };
        return errors.SetError(1, "CheckMCode", true, "Command '%s' without required '%s' word", name, letter);
    }
    return 0;
}
