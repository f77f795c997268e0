/*
 * Loads one typeface from a fixed path and hands out fonts of the requested height.
 */
#include "dialogs/MonospaceFont.h"

juce::File MonospaceFont::File()
{
    return juce::File("/usr/share/fonts/truetype/inconsolata/Inconsolata.otf");
}

juce::Font MonospaceFont::Get(float height)
{
    // Runs once per process, so a failed load is remembered too and the fallback stays until
    // restart.
    static const juce::Typeface::Ptr typeface = [] {
        juce::MemoryBlock data;
        if (!File().loadFileAsData(data) || data.getSize() == 0) return juce::Typeface::Ptr();
        return juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    }();
    if (typeface == nullptr) return juce::Font(juce::Font::getDefaultMonospacedFontName(), height, juce::Font::plain);
    return juce::Font(typeface).withHeight(height);
}
