#pragma once
// The interpreter's own owned byte string: comments, script text, O-word names,
// dialog titles and the skip target. Kept apart from juce::String so that the
// line reader works on raw program bytes without decoding them.
//
// An empty string holds no buffer (null data, length 0). Not thread-safe: each
// string belongs to the interpreter that owns it.

#include <cstdarg>

class IString
{
public:
    IString() = default;
    ~IString() { Clear(); }
    IString(const IString& other) { AssignFrom(other); }
    IString& operator=(const IString& other) { AssignFrom(other); return *this; }

    void Clear();
    /// Copies exactly `length` bytes of `text` and terminates them; a null text clears.
    void Assign(const char* text, int length);
    void AssignFrom(const IString& other);
    /// Formats into a fresh buffer. `length` is the caller's estimate of the result;
    /// the buffer always grows to the whole formatted text, so nothing is cut or
    /// written past it.
    void Format(int length, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void FormatV(int length, const char* format, va_list args);

    const char* Text() const { return data; }
    /// Never null: "" for an empty string.
    const char* CStr() const { return data != nullptr ? data : ""; }
    int Length() const { return length; }
    bool IsEmpty() const { return length == 0; }
    bool IsNotEmpty() const { return length > 0; }

    /// Case-insensitive comparison of the whole string, terminator included,
    /// so both texts must also end together.
    bool Equals(const char* text) const;
    bool Differs(const char* text) const { return !Equals(text); }

private:
    char* data = nullptr;
    int length = 0;
};
