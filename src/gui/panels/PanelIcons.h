#pragma once
// The vector icons of the panels' override rows, in the framework's binary
// path format (built once, kept for the program's life). Message thread.
#include <juce_core/juce_core.h>

namespace PanelIcons
{
/// Bars falling to the right.
const juce::MemoryBlock& Decrease();
/// Bars rising to the right.
const juce::MemoryBlock& Increase();
/// An arrow over equal bars.
const juce::MemoryBlock& Reset();
/// A speed gauge: an arc with a needle.
const juce::MemoryBlock& Gauge();
/// A spindle: a body over a tapered tool.
const juce::MemoryBlock& Spindle();
/// The letter of axis 0..8 (X Y Z A B C U V W) as a bold stroked shape,
/// 40 units high, so that the position panels' scale of 0.7 gives a letter of
/// about 30 pixels in their 38-pixel button. Other indices: X.
const juce::MemoryBlock& AxisLetter(int axis);
}
