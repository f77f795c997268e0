#pragma once
// Axis letters, axis mask bits and jog direction bits shared by the user
// interface, the motion engine and the interpreter.
//
// Axis index i (0..8) is the letter "XYZABCUVW"[i]; its mask bit is 1 << i; its
// jog bits are 1 << 2i (minus direction) and 1 << (2i + 1) (plus direction).
// Only upper-case letters name axes. Stateless; callable from any thread.

namespace Axis
{
    constexpr int Count = 9;
    constexpr const char* Letters = "XYZABCUVW";

    /// A, B and C turn (their values are degrees, never converted to inches);
    /// X, Y, Z, U, V and W are lengths.
    constexpr bool IsRotary(int index) { return index >= 3 && index <= 5; }
    constexpr bool IsLinear(int index) { return !IsRotary(index); }

    /// Index 0..8 of an axis letter, -1 for any other character.
    int LetterToIndex(char letter);
    /// Mask bit of an axis letter, 0 for any other character.
    int LetterToMask(char letter);
    /// Letter of index 0..8, '-' for -1, the NUL character for any other index.
    char IndexToLetter(int index);
    /// Letter of index 0..8 as a one-letter string ("X"), for labels and
    /// lists; "" for any other index.
    const char* LetterText(int index);
    /// The three letters of group 0..2 ("XYZ", "ABC", "UVW"); "" for any
    /// other group.
    const char* GroupText(int group);
    /// Jog bit of an axis letter in one direction; 0 for any other character.
    int JogBit(char letter, bool positive);

    struct JogBitInfo
    {
        char letter;     ///< axis letter, '?' when the value is not a single jog bit
        int direction;   ///< -1 minus, +1 plus, 0 when not a single jog bit
        int index;       ///< axis index, -1 when not a single jog bit
    };
    /// Decodes exactly one of the eighteen jog bits.
    JogBitInfo JogBitToAxis(int jogBit);
}
