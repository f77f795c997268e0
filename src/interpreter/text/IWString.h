#pragma once
// Owned wide string (32-bit characters) for paths inside the interpreter.
// Same contract as IString: an empty string holds no buffer.

#include <cstdarg>

static_assert(sizeof(wchar_t) == 4, "the interpreter's wide text is 32-bit");

class IWString
{
public:
    IWString() = default;
    ~IWString() { Clear(); }
    IWString(const IWString& other) { AssignFrom(other); }
    IWString& operator=(const IWString& other) { AssignFrom(other); return *this; }

    void Clear();
    void Assign(const wchar_t* text, int length);
    void AssignFrom(const IWString& other);
    /// Formats into a buffer that always holds the whole result (`length` is a hint).
    void Format(int length, const wchar_t* format, ...);

    const wchar_t* Text() const { return data; }
    const wchar_t* CStr() const { return data != nullptr ? data : L""; }
    int Length() const { return length; }
    bool IsEmpty() const { return length == 0; }
    bool IsNotEmpty() const { return length > 0; }

    bool Equals(const wchar_t* text) const;
    bool Differs(const wchar_t* text) const { return !Equals(text); }

private:
    wchar_t* data = nullptr;
    int length = 0;
};
