/*
 * Words the refusal of an oversized file, giving the exact byte count when rounding would make
 * both sizes read alike.
 */
#include "core/SizeLimitText.h"

juce::String SizeLimitText::TooLarge(juce::int64 size, juce::int64 limit, const juce::String& holder)
{
    juce::String shown = juce::File::descriptionOfSizeInBytes(size);
    const juce::String most = juce::File::descriptionOfSizeInBytes(limit);
    if (shown == most) shown = juce::String(size) + " bytes";
    return "it is " + shown + ", more than the " + most + " " + holder + " may hold";
}
