#pragma once
// Small text conversions shared by the whole system: the interpreter's
// case-insensitive keyword comparison, the number texts of generated G-code and
// of the persistent files, strict number checks for imported fields,
// locale-free number parsing, key-binding texts and input-field evaluation.
//
// Nothing here depends on the process locale: numbers are always written and
// read with '.' as decimal point. No state; safe on any thread.
//
// Buffers: every function that writes text takes the size of its buffer and
// always leaves it terminated. A number or formatted text that does not fit is
// not cut (a cut number is a different number): nothing is appended, the
// buffer holds an empty text at the write position and the answer is -1.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace TextUtil
{
    /// Buffer size that holds every text of FormatNumber and FormatNumberExact
    /// (the longest, of -DBL_MAX in "%.6lf" form, has 317 characters).
    constexpr size_t NumberBufferSize = 400;

    // ---- keyword comparison

    /// Compares at most n characters of `keyword` with `text`, ASCII a-z folded
    /// to upper case on both sides (bytes >= 0x80 unchanged). 0 when all n
    /// keyword characters match or the keyword ends where the text ends too;
    /// otherwise folded text char minus folded keyword char at the first
    /// difference (chars taken as signed). n = 0 gives 0.
    int CompareNoCase(const char* text, const char* keyword, size_t n);
    /// The same rule on 32-bit characters.
    int CompareNoCaseW(const wchar_t* text, const wchar_t* keyword, size_t n);

    // ---- number texts for generated G-code and displays

    /// "%.6lf" with '.' as decimal point, trailing zeros cut down to one decimal
    /// ("2.0", "1.25", "0.123457", "-0.0", "inf"). Writes into buf of `size`
    /// bytes and answers the text's length. NaN writes nothing (the buffer is
    /// left as it was) and answers 0. Too small a buffer: "" and -1.
    int FormatNumber(char* buf, size_t size, double value);
    /// The text of FormatNumber written to a stream; answers its length (0 for NaN).
    int PrintNumber(FILE* stream, double value);
    /// printf-style formatting at *pos, in a buffer that ends at `end` (one past
    /// its last byte). Advances *pos by the characters written and answers their
    /// number. When the text does not fit: *pos stays, **pos = NUL, answer -1.
    /// Numbers are formatted with '.' as decimal point whatever the locale.
    int AppendFormat(char** pos, const char* end, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    /// FormatNumber at *pos in a buffer ending at `end`; advances *pos by the
    /// length when it is above 0. NaN leaves *pos and the buffer as they were.
    int AppendNumber(char** pos, const char* end, double value);

    // ---- number texts for the persistent files (parameters, tool table,
    //      coordinate systems)

    /// The shortest text that reads back (StrToDouble) as exactly the same
    /// double, in the same plain look as FormatNumber: fixed notation without
    /// exponent, '.' as decimal point, at least one decimal ("2.0", "0.1",
    /// "0.0000001", "-0.0", "0.30000000000000004"). NaN writes nothing and
    /// answers 0; infinities give "inf" / "-inf". Too small a buffer: "" and -1.
    int FormatNumberExact(char* buf, size_t size, double value);
    /// The text of FormatNumberExact written to a stream; answers its length.
    int PrintNumberExact(FILE* stream, double value);

    // ---- strict checks for imported fields

    /// An optional leading sign and one or more decimal digits, nothing else,
    /// within the range of int. True and the value, else false and `out` kept.
    bool ParseInt(const char* text, int& out);
    /// An optional leading sign, digits with at most one '.', at least one
    /// digit, no exponent; read with '.' as decimal point whatever the locale.
    /// True and the value, else (also on overflow to infinity) false and `out` kept.
    bool ParseDouble(const char* text, double& out);
    /// Hexadecimal digits to a value, most significant first, up to the NUL.
    /// No validation: any other character adds its low four bits. Wraps
    /// modulo 2^32 on overflow.
    int ParseHex(const char* text);

    /// Replaces every `from` in the C text by `to`, up to the text's end as it
    /// stands after each replacement (replacing by NUL ends the text at the
    /// first occurrence). Answers the number of replacements; a null text gives 0.
    int ReplaceChar(char* text, char from, char to);

    // ---- locale-free parsing

    /// strtod with '.' as decimal point whatever the process locale says.
    /// A null text gives 0 and leaves *end untouched. errno is what the
    /// conversion left (0 on success, ERANGE on overflow or underflow).
    double StrToDouble(const char* text, char** end = nullptr);
    double StrToDouble(const char* text, const char** end);

    // ---- key-binding texts

    /// Modifier flags of a key press (other flags are ignored).
    enum KeyModifier { ModShift = 1, ModCtrl = 2, ModAlt = 4 };

    /// The text of a key press in the framework's key-code space, UTF-8:
    /// "Shift+", "Ctrl+", "Alt+" prefixes in this order, then the key's name
    /// ("Ctrl+A", "Shift+Ctrl+F5", "Alt+NUM3", "Ctrl+/", "#7ff"). Key code 0
    /// without modifiers gives "".
    std::string KeyPressToText(int keyCode, int modifierFlags);
    /// The same for a stored key value: modifier flags in the upper 32 bits,
    /// the key code in the lower 32 bits.
    std::string KeyPressToText(int64_t keyValue);

    // ---- input fields

    /// Evaluates an arithmetic text (numbers, operators, the constants E and
    /// PI, the built-in functions; no variables). True and the value, or false
    /// with `out` untouched on any expression error.
    bool EvaluateExpression(const char* utf8Text, double& out);
}
