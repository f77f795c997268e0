#pragma once
// Hash and equality of names that compare without regard to ASCII letter
// case over at most `nameLimit` bytes (parameter, subroutine and block names):
// keys of an index that point at the names their entries own, so a lookup
// builds no string.

#include <cstddef>

namespace InterpText
{
constexpr int nameLimit = 512;

struct NoCaseNameHash
{
    size_t operator()(const char* name) const;
};

struct NoCaseNameEqual
{
    bool operator()(const char* a, const char* b) const;
};
}
