#pragma once
// The program's vector icons and their rendering into images (window icon,
// splash logo). Icon data are the framework's binary path format, authored
// for a vertical flip: y grows upwards.
//
// Threads: message thread (images are drawn there).
#include <juce_graphics/juce_graphics.h>

namespace IconImages
{
    /// The program icon: an end mill over a V-shaped cut, drawn by code.
    const juce::MemoryBlock& ProgramIcon();
}

/// A size x size image, transparent, with the icon path filled in `colour`,
/// fitted and centred keeping its proportions. Null data gives the empty image.
juce::Image RenderIconImage(int size, const void* iconPathData, int iconPathSize, juce::Colour colour);
