#pragma once
// The line list's searches on one program line: comment lines, tool words and
// spindle words. Words are matched as G-code words, not as substrings: "M30"
// is no "M3", and the "t" of "#<_toolnumber>" is no tool word.
#include <juce_core/juce_core.h>
#include <initializer_list>

namespace GCodeWordSearch
{
/// The trimmed line starts with "/" or holds ";" or "(".
bool IsCommentLine(const juce::String& trimmed);
/// A "T" word before the line's comment.
bool HasToolWord(const juce::String& trimmed);
/// An "M" word before the line's comment whose number is one of `codes`.
bool HasMWord(const juce::String& trimmed, std::initializer_list<int> codes);
}
