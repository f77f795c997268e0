/*
 * Converts between axis letters, indexes, mask bits and jog bits, all based on a letter's position
 * in Letters. The label strings come from a table built at compile time, so the returned pointers
 * stay valid for the whole run.
 */
#include "core/Axis.h"

namespace Axis
{
namespace
{
struct Texts
{
    char letter[Count][2];
    char group[Count / 3][4];
};

constexpr Texts MakeTexts()
{
    // Zero initialisation supplies the terminating NUL of each string, since the loop writes
    // letters only.
    Texts t {};
    for (int i = 0; i < Count; ++i)
    {
        t.letter[i][0] = Letters[i];
        t.group[i / 3][i % 3] = Letters[i];
    }
    return t;
}

constexpr Texts texts = MakeTexts();
}

const char* LetterText(int index)
{
    return index >= 0 && index < Count ? texts.letter[index] : "";
}

const char* GroupText(int group)
{
    return group >= 0 && group < Count / 3 ? texts.group[group] : "";
}

int LetterToIndex(char letter)
{
    for (int i = 0; i < Count; ++i)
        if (Letters[i] == letter) return i;
    return -1;
}

int LetterToMask(char letter)
{
    const int i = LetterToIndex(letter);
    return i < 0 ? 0 : (1 << i);
}

char IndexToLetter(int index)
{
    if (index == -1) return '-';
    return (index >= 0 && index < Count) ? Letters[index] : '\0';
}

int JogBit(char letter, bool positive)
{
    const int i = LetterToIndex(letter);
    if (i < 0) return 0;
    // Y plus is index 1, so bit 3 and value 8; JogBitToAxis gets back 3 / 2 = 1 and an odd bit,
    // hence +1.
    return 1 << (2 * i + (positive ? 1 : 0));
}

JogBitInfo JogBitToAxis(int jogBit)
{
    // Equality with one bit at a time sends 0 and combined bits to the '?' result.
    for (int bit = 0; bit < 2 * Count; ++bit)
        if (jogBit == (1 << bit))
            return { Letters[bit / 2], (bit % 2) ? +1 : -1, bit / 2 };
    return { '?', 0, -1 };
}
}
