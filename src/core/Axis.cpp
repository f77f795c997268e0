#include "core/Axis.h"

namespace Axis
{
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
    return 1 << (2 * i + (positive ? 1 : 0));
}

JogBitInfo JogBitToAxis(int jogBit)
{
    for (int bit = 0; bit < 2 * Count; ++bit)
        if (jogBit == (1 << bit))
            return { Letters[bit / 2], (bit % 2) ? +1 : -1, bit / 2 };
    return { '?', 0, -1 };
}
}
