#pragma once
// The text and number conversions the interpreter needs, in one place:
// keyword comparison, locale-free number parsing and printing, code-page
// conversion of program bytes and wide paths. They forward to the core's
// TextUtil and CodePage.

#include <juce_core/juce_core.h>

namespace InterpText
{
    /// Case-insensitive comparison of at most n keyword characters at `text`
    /// (0 when they match, or when both end together before n).
    int CompareNoCase(const char* text, const char* keyword, int n);
    int CompareNoCaseW(const wchar_t* text, const wchar_t* keyword, int n);

    /// Locale-free strtod.
    double StrToDouble(const char* text, char** end);

    /// The persistent number format: "%.6lf", trailing zeros cut to one decimal;
    /// NaN writes nothing and returns 0. The buffer holds at least 400 chars.
    int FormatNumber(char* buffer, double value);

    /// Like FormatNumber, but with as many decimals as the value needs to be read
    /// back exactly (never an exponent, so every reader of the format accepts
    /// it). The buffer holds at least 400 chars.
    int FormatNumberExact(char* buffer, double value);

    /// Program bytes (in the given Windows code page) to text.
    juce::String BytesToString(const char* bytes, int length, int codePage);

    /// Text to bytes of the given code page: at most size - 1 bytes, always
    /// terminated; returns the byte count.
    int StringToBytes(const juce::String& text, char* buffer, int size, int codePage);

    /// Wide text to bytes of the given code page (65001 is UTF-8); at most
    /// size - 1 bytes, always terminated; returns the byte count.
    int WideToBytes(const wchar_t* text, char* buffer, int size, int codePage);

    /// The code page in which program lines are stored and read back.
    constexpr int programCodePage = 1252;
}
