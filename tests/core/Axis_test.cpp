/*
 * Checks the mapping between axis letters, indices, mask bits and jog bits, in both directions and
 * for input that names no axis.
 */
#include "core/Axis.h"
#include <gtest/gtest.h>

TEST(Axis, LettersIndicesMasksAndJogBits)
{
    const char letters[] = "XYZABCUVW";
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_EQ(Axis::LetterToIndex(letters[i]), i);
        EXPECT_EQ(Axis::LetterToMask(letters[i]), 1 << i);
        EXPECT_EQ(Axis::IndexToLetter(i), letters[i]);
        // Axis i owns jog bits 2i for minus and 2i + 1 for plus.
        EXPECT_EQ(Axis::JogBit(letters[i], false), 1 << (2 * i));
        EXPECT_EQ(Axis::JogBit(letters[i], true), 1 << (2 * i + 1));
        const auto minus = Axis::JogBitToAxis(1 << (2 * i));
        EXPECT_EQ(minus.letter, letters[i]);
        EXPECT_EQ(minus.direction, -1);
        EXPECT_EQ(minus.index, i);
        const auto plus = Axis::JogBitToAxis(1 << (2 * i + 1));
        EXPECT_EQ(plus.letter, letters[i]);
        EXPECT_EQ(plus.direction, 1);
        EXPECT_EQ(plus.index, i);
    }
    // W has index 8, so its plus bit is 17; B has index 4, so its minus bit is 8.
    EXPECT_EQ(Axis::JogBit('W', true), 0x20000);
    EXPECT_EQ(Axis::JogBit('B', false), 0x100);
}

TEST(Axis, OtherCharactersAndIndices)
{
    // Lower-case letters are not accepted as axes.
    for (char c : { 'x', 'w', 'D', '-', '\0', ' ', 'E' })
    {
        EXPECT_EQ(Axis::LetterToIndex(c), -1) << c;
        EXPECT_EQ(Axis::LetterToMask(c), 0) << c;
        EXPECT_EQ(Axis::JogBit(c, true), 0) << c;
    }
    // Index -1, which LetterToIndex returns for an unknown letter, maps to a dash; other bad
    // indices give a null character.
    EXPECT_EQ(Axis::IndexToLetter(-1), '-');
    EXPECT_EQ(Axis::IndexToLetter(9), '\0');
    EXPECT_EQ(Axis::IndexToLetter(-2), '\0');
    // Exactly one known bit must be set: these are none, both of X, one past W, all of them, and
    // bits of two axes.
    for (int v : { 0, 0x3, 0x40000, -1, 0x6 })
    {
        const auto r = Axis::JogBitToAxis(v);
        EXPECT_EQ(r.letter, '?') << v;
        EXPECT_EQ(r.direction, 0) << v;
        EXPECT_EQ(r.index, -1) << v;
    }
}

TEST(Axis, LetterAndGroupTexts)
{
    const char* const letters[] = { "X", "Y", "Z", "A", "B", "C", "U", "V", "W" };
    for (int i = 0; i < 9; ++i) EXPECT_STREQ(Axis::LetterText(i), letters[i]) << i;
    EXPECT_STREQ(Axis::GroupText(0), "XYZ");
    EXPECT_STREQ(Axis::GroupText(1), "ABC");
    EXPECT_STREQ(Axis::GroupText(2), "UVW");
    for (int i : { -1, 9, 100 }) EXPECT_STREQ(Axis::LetterText(i), "") << i;
    for (int g : { -1, 3 }) EXPECT_STREQ(Axis::GroupText(g), "") << g;
}
