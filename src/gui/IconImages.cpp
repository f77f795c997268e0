/*
 * Draws the program icon as a path, keeps it in serialised form and renders such path data into
 * square images. ProgramIcon caches the bytes MakeProgramIcon wrote; RenderIconImage loads bytes
 * of the same format, turns the shape upright and scales it to fit.
 */
#include "gui/IconImages.h"

namespace
{
juce::MemoryBlock MakeProgramIcon()
{
    // Authored with y upwards: the cut at the bottom, the tool above it.
    juce::Path p;
    // The V groove the tool leaves.
    p.startNewSubPath(0.0f, 40.0f);
    p.lineTo(14.0f, 40.0f);
    p.lineTo(50.0f, 4.0f);
    p.lineTo(86.0f, 40.0f);
    p.lineTo(100.0f, 40.0f);
    p.lineTo(50.0f, -10.0f);
    p.closeSubPath();
    // The tool: shank, flutes and tip.
    p.addRectangle(42.0f, 60.0f, 16.0f, 40.0f);
    // Three slanted bands, starting at y = 24, 36 and 48; the last one ends at 60, where the shank
    // begins.
    for (int i = 0; i < 3; ++i)
    {
        const float y = 24.0f + (float) i * 12.0f;
        p.startNewSubPath(42.0f, y);
        p.lineTo(58.0f, y + 6.0f);
        p.lineTo(58.0f, y + 12.0f);
        p.lineTo(42.0f, y + 6.0f);
        p.closeSubPath();
    }
    p.startNewSubPath(42.0f, 24.0f);
    p.lineTo(50.0f, 14.0f);
    p.lineTo(58.0f, 24.0f);
    p.closeSubPath();
    juce::MemoryOutputStream out;
    p.writePathToStream(out);
    return out.getMemoryBlock();
}
}

const juce::MemoryBlock& IconImages::ProgramIcon()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const juce::MemoryBlock icon = MakeProgramIcon();
    return icon;
}

juce::Image RenderIconImage(int size, const void* iconPathData, int iconPathSize, juce::Colour colour)
{
    // An image needs at least one pixel each way, so a size of 0 or less gives 1 x 1.
    juce::Image image(juce::Image::ARGB, juce::jmax(1, size), juce::jmax(1, size), true);
    if (iconPathData == nullptr || iconPathSize <= 0) return image;
    juce::Path path;
    path.loadPathFromData(iconPathData, (size_t) iconPathSize);
    const auto b = path.getBounds();
    const auto flip = juce::AffineTransform::verticalFlip(0.0f).translated(0.0f, -b.getHeight() / 2.0f);
    // The fit is computed from the bounds after the flip, so it also takes out whatever offset the
    // flip left. The fill below must therefore apply the flip first and the fit second.
    const auto flipped = path.getBoundsTransformed(flip);
    const auto fit = juce::RectanglePlacement(juce::RectanglePlacement::centred)
                         .getTransformToFit(flipped, juce::Rectangle<float>(0.0f, 0.0f, (float) size, (float) size));
    juce::Graphics g(image);
    g.setColour(colour);
    g.fillPath(path, flip.followedBy(fit));
    return image;
}
