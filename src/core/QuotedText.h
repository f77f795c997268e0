#pragma once
// Lines of the profile's text files (panel files, language files, toolbar
// files, stored settings values) split at separators that stand outside
// double quotes.
//
// Threads: pure functions; any thread.
#include <juce_core/juce_core.h>
#include <vector>

namespace QuotedText
{
    /// The parts of `text` between the characters of `separators` (ASCII
    /// characters) that stand outside double quotes; the quotes stay in the
    /// parts. `unclosedQuote`, when given, tells whether the text ends inside
    /// quotes.
    std::vector<juce::String> Split(const juce::String& text, const char* separators, bool* unclosedQuote = nullptr);
}
