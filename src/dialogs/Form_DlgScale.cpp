/*
 * Scales the program per axis: each slider writes its own entry of factor, and Accept composes the
 * three factors with the program transformation, then reloads the preview.
 */
#include "dialogs/Form_DlgScale.h"
#include "dialogs/TransformAccess.h"
#include "settings/widgets/MySlider.h"
#include "interpreter/geometry/ProgramTransform.h"

Form_DlgScale::Form_DlgScale()
    : DialogFrame("Scale", Tr("DlgScale/Scale"), 220, 40)
{
    static const char* const captions[3] = {"X:", "Y:", "Z:"};
    for (int i = 0; i < 3; ++i)
    {
        // The range starts above zero, so the sliders offer neither a flattening nor a mirroring
        // factor.
        sliders[i] = AddSlider(captions[i], "x", 0.0001, 1000, 0.0001, 0.1, 10);
        sliders[i]->SetValue(1.0);
    }
    AddButtonRow(40, 120, true);
}

void Form_DlgScale::OnDoubleChanged(MyBaseComp* source, double value)
{
    for (int i = 0; i < 3; ++i)
        if (source == static_cast<MyBaseComp*>(sliders[i])) factor[i] = value;
}

juce::String Form_DlgScale::Accept()
{
    ProgramTransform* t = TransformAccess::Transform();
    if (t == nullptr) return Tr("No interpreter is running");
    if (!t->Scale(factor[0], factor[1], factor[2])) return Tr("The transformation refused this change");
    ReloadPreview();
    return {};
}
