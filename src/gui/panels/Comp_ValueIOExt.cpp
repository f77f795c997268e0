/*
 * Serves both directions of both extension boards: the constructor arguments choose the caption
 * and the status word, and a double click changes how many lamps show.
 */
#include "gui/panels/Comp_ValueIOExt.h"

Comp_ValueIOExt::Comp_ValueIOExt(int ext, bool out)
    : Comp_ValueIO("Ext" + juce::String(ext + 1) + (out ? " Out:" : " In:"), 32, 8), extension(ext), outputs(out)
{
    leds.SetShown(8);
}

juce::uint32 Comp_ValueIOExt::Word(const ControllerStatus& s) const
{
    if (outputs) return (juce::uint32) (extension == 0 ? s.extOut1 : s.extOut2);
    return (juce::uint32) (extension == 0 ? s.extIn1 : s.extIn2);
}

void Comp_ValueIOExt::mouseDoubleClick(const juce::MouseEvent&)
{
    leds.SetShown(leds.GetShown() < leds.GetCount() ? leds.GetCount() : 8);
    // The page, its viewport and the tab take the new height.
    juce::Component* p = getParentComponent();
    // The walk ends after four ancestors, or earlier at the top of the component tree.
    for (int level = 0; level < 4 && p != nullptr; ++level, p = p->getParentComponent()) p->resized();
}
