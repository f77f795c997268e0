#include "interpreter/state/LineBlock.h"
#include <array>
#include <cstring>
#include <emmintrin.h>
#include <limits>

namespace
{
constexpr std::array<unsigned char, 256> MakeSlotIndex()
{
    std::array<unsigned char, 256> index {};
    for (unsigned char& k : index) k = LineBlock::WordCount + 3;
    const char* letters = "XYZABCUVWIJKPQRDEHL";
    const int slots[] = { LineBlock::X, LineBlock::Y, LineBlock::Z, LineBlock::A, LineBlock::B, LineBlock::C,
                          LineBlock::U, LineBlock::V, LineBlock::W, LineBlock::I, LineBlock::J, LineBlock::K,
                          LineBlock::P, LineBlock::Q, LineBlock::R, LineBlock::D, LineBlock::E, LineBlock::H,
                          LineBlock::L };
    for (int n = 0; letters[n] != 0; ++n)
    {
        index[static_cast<unsigned char>(letters[n])] = static_cast<unsigned char>(slots[n]);
        index[static_cast<unsigned char>(letters[n] - 'A' + 'a')] = static_cast<unsigned char>(slots[n]);
    }
    index[static_cast<unsigned char>('@')] = LineBlock::PolarDist;
    index[static_cast<unsigned char>('^')] = LineBlock::PolarAngle;
    const char* own = "FST";
    for (int n = 0; n < 3; ++n)
    {
        index[static_cast<unsigned char>(own[n])] = static_cast<unsigned char>(LineBlock::WordCount + n);
        index[static_cast<unsigned char>(own[n] - 'A' + 'a')] = static_cast<unsigned char>(LineBlock::WordCount + n);
    }
    return index;
}
}

// The table itself, not a pointer to it: the reader looks a letter up
// without first loading where the table is.
alignas(64) const std::array<unsigned char, 256> LineBlock::slotIndex = MakeSlotIndex();

// The compiler would merge the word stores below back into one string store
// (rep stos), whose start-up costs more than the stores: the loop is kept.
__attribute__((optimize("no-tree-loop-distribute-patterns"))) void LineBlock::Reset()
{
    programEnd = false;
    scriptMode = false;
    text = nullptr;
    textRoom = 0;
    position = 0;
    wordsRead = 0;
    commandsExecuted = 0;
    // Runs twice for every program line: whole arrays at once (-1 is all ones,
    // an absent word with value 0.0 all zeros).
    std::memset(gCodes, 0xFF, sizeof(gCodes));
    std::memset(mCodes, 0xFF, sizeof(mCodes));
    // 336 bytes: a memset of that size becomes a string store whose start-up
    // costs more than these stores together.
    static_assert(sizeof(WordSlot) == sizeof(__m128i), "a word slot is one vector");
    const __m128i zero = _mm_setzero_si128();
#pragma GCC unroll 32
    for (WordSlot& w : words) _mm_storeu_si128(reinterpret_cast<__m128i*>(&w), zero);
    lineNumberPresent = false;
    lineNumber = 0;
    // One at a time: a chain of assignments copies each from the one before,
    // reading back a slot just written in two parts.
    for (WordSlot* w : { &f, &s, &t, &macroM }) _mm_storeu_si128(reinterpret_cast<__m128i*>(w), zero);
    if (!pendingNumbered.IsEmpty()) pendingNumbered.Clear();
    // Most lines assign nothing; the table's lock is not worth taking then.
    if (pendingNamed.First() != nullptr) pendingNamed.Clear();
    if (comment.Text() != nullptr) comment.Clear();
    commentInParens = false;
    if (scriptText.Text() != nullptr) scriptText.Clear();
    scriptComplete = false;
    oWordKind = 0;
    if (oWordName.Text() != nullptr) oWordName.Clear();
    oWordValue = std::numeric_limits<double>::quiet_NaN();
    dialogLine = false;
    reExecute = false;
    dialogRequested = false;
    plainRead = false;
}

bool LineBlock::HasAnyAxis() const
{
    for (int i = 0; i < 9; ++i) if (words[i].present) return true;
    return false;
}
