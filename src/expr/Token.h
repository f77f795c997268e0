#pragma once
#include <cstdint>
#include <string>

namespace ExprEval
{
    // One token of an expression text. start and end are the zero-based byte
    // indices of its first and last character (inclusive).
    struct Token
    {
        enum Kind : int
        {
            OpenParen = 1,
            CloseParen = 2,
            Assign = 3,
            Plus = 4,
            Minus = 5,
            Multiply = 6,
            Divide = 7,
            Exponent = 8,
            Ampersand = 9,
            Comma = 10,
            Semicolon = 11,
            Identifier = 12,
            Number = 13
        };

        int kind = 0;
        std::string text;     // the name of an Identifier, empty otherwise
        double value = 0.0;   // the number of a Number token
        std::uint64_t start = 0;
        std::uint64_t end = 0;
    };
}
