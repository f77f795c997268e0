#pragma once
// A row of three widgets of one kind for three axes (X, Y, Z or A, B, C or
// U, V, W): each 110 x 22 at x 24, 158 and 292, captioned with its axis
// letter. The row carries its own caption, so the page lays it out as one
// row. Message thread only.
#include "core/Axis.h"
#include "settings/widgets/MyBaseComp.h"

template <class W>
class TripleRow : public juce::Component, public MyBaseComp
{
public:
    /// `firstAxis` 0, 3 or 6; the children report to `l`.
    TripleRow(const juce::String& caption, int firstAxis, MyBaseComp::Listener* l)
    {
        captionLabel.attachToComponent(this, true);
        SetCaption(caption);
        preferredWidth = 402;
        for (int k = 0; k < 3; ++k)
        {
            item[k].SetCaption(juce::String(Axis::LetterText(firstAxis + k)) + ":");
            item[k].SetListener(l);
            addAndMakeVisible(item[k]);
        }
    }
    void resized() override
    {
        for (int k = 0; k < 3; ++k) item[k].setBounds(24 + 134 * k, 0, 110, 22);
    }

    W item[3];
};
