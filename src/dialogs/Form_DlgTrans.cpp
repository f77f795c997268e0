/*
 * Edits the six affine coefficients as plain numbers. The constructor copies them from the program
 * transformation into values, and slider edits and Reset change that copy; Accept checks it and
 * writes it back whole, so accepting twice gives the same matrix as once. Copy formats the copy,
 * applied or not, while the enable button acts on the transformation's switch directly.
 */
#include "dialogs/Form_DlgTrans.h"
#include "dialogs/TransformAccess.h"
#include "settings/widgets/MySlider.h"
#include "interpreter/geometry/ProgramTransform.h"
#include <cmath>
#include <cstdio>

Form_DlgTrans::Form_DlgTrans()
    : DialogFrame("Trans", Tr("DlgTrans/Transformation"), 270, 90)
{
    // Without a transformation, values keeps the identity it was initialised with.
    if (ProgramTransform* t = TransformAccess::Transform())
    {
        values[0] = t->GetA0();
        values[1] = t->GetB0();
        values[2] = t->GetC0();
        values[3] = t->GetA1();
        values[4] = t->GetB1();
        values[5] = t->GetC1();
    }
    static const char* const captions[6] = {"A0:", "B0:", "C0:", "A1:", "B1:", "C1:"};
    for (int i = 0; i < 6; ++i)
    {
        sliders[i] = AddSlider(captions[i], {}, -100000, 100000, 0.0001, 1, 100);
        sliders[i]->SetValue(values[i]);
    }
    AddSeparator();
    copyButton = AddButton(Tr("DlgTrans/Copy"), 10, 70, 24);
    enableButton = AddButton({}, 90, 70, 24);
    resetButton = AddButton(Tr("DlgTrans/Reset"), 170, 70, 24);
    // The three buttons share one row, so y moves down once for all of them.
    y += 24 + 17;
    // enableButton was made without text and must exist before this call.
    ShowEnableCaption();
    AddButtonRow(90, 170, true);
}

void Form_DlgTrans::OnDoubleChanged(MyBaseComp* source, double value)
{
    for (int i = 0; i < 6; ++i)
        if (source == static_cast<MyBaseComp*>(sliders[i])) values[i] = value;
}

juce::String Form_DlgTrans::Fixed4(double v)
{
    // Rounding before printing settles ties: 0.03125 becomes 312.5 + 0.5 = 313, so 0.0313, where
    // printf alone may give 0.0312. The sign is taken from v, so -0.00001 gives -0.0000.
    const double magnitude = std::floor(std::fabs(v) * 10000.0 + 0.5) / 10000.0;
    char text[64];
    std::snprintf(text, sizeof text, "%s%.4f", v < 0 ? "-" : "", magnitude);
    return text;
}

juce::String Form_DlgTrans::GetCopyText() const
{
    return "G10 L3 D" + Fixed4(values[0]) + " E" + Fixed4(values[1]) + " F" + Fixed4(values[2]) + " I" +
           Fixed4(values[3]) + " J" + Fixed4(values[4]) + " K" + Fixed4(values[5]);
}

juce::String Form_DlgTrans::Accept()
{
    ProgramTransform* t = TransformAccess::Transform();
    if (t == nullptr) return Tr("No interpreter is running");
    // An infinity or NaN gets its own message here, before SetAffine sees it.
    for (double v : values)
        if (!std::isfinite(v)) return Tr("The matrix holds a value that is not a number");
    if (!t->SetAffine(values[0], values[1], values[2], values[3], values[4], values[5]))
        return Tr("This matrix cannot be inverted; the transformation is unchanged");
    ReloadPreview();
    return {};
}

void Form_DlgTrans::OtherButtonClicked(juce::Button* button)
{
    if (button == copyButton)
    {
        juce::SystemClipboard::copyTextToClipboard(GetCopyText());
    }
    else if (button == enableButton)
    {
        TransformAccess::ToggleModal(TransformAccess::Switch::Transform);
        ShowEnableCaption();
        ReloadPreview();
    }
    else if (button == resetButton)
    {
        const double identity[6] = {1, 0, 0, 0, 1, 0};
        for (int i = 0; i < 6; ++i)
        {
            // values is set along with the slider, so Copy and Accept work on the identity from
            // here on.
            values[i] = identity[i];
            sliders[i]->SetValue(identity[i]);
        }
    }
}

void Form_DlgTrans::ShowEnableCaption()
{
    enableButton->setButtonText(TransformAccess::IsOn(TransformAccess::Switch::Transform) ? Tr("DlgTrans/Disable")
                                                                                          : Tr("DlgTrans/Enable"));
}
