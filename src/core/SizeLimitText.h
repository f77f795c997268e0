#pragma once
// How a file refused by its size is said: "it is 60.0 MB, more than the
// 2.0 MB a language file may hold". Any thread.
#include <juce_core/juce_core.h>

namespace SizeLimitText
{
/// `size` and `limit` in the rounded form the window shows; a size that
/// rounds to the limit's text is given in bytes, so that it never reads as
/// the limit it exceeds. `holder`: "a language file", "a plot file".
juce::String TooLarge(juce::int64 size, juce::int64 limit, const juce::String& holder);
}
