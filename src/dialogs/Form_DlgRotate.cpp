/*
 * Turns the program in the XY plane: the slider callback keeps the negated angle in rz, and Accept
 * hands it to the program transformation and reloads the preview.
 */
#include "dialogs/Form_DlgRotate.h"
#include "dialogs/TransformAccess.h"
#include "settings/widgets/MySlider.h"
#include "interpreter/geometry/ProgramTransform.h"

Form_DlgRotate::Form_DlgRotate()
    : DialogFrame("Rotate", Tr("DlgRotate/Rotate"), 260, 80)
{
    slider = AddSlider(Tr("DlgRotate/XY Plane") + ":", juce::String::fromUTF8("\xc2\xb0"), -360, 360, 0.01, 1, 180);
    slider->SetValue(-rz);
    AddButtonRow(80, 160, true);
}

void Form_DlgRotate::OnDoubleChanged(MyBaseComp* source, double value)
{
    if (source == static_cast<MyBaseComp*>(slider)) rz = -value;
}

juce::String Form_DlgRotate::Accept()
{
    ProgramTransform* t = TransformAccess::Transform();
    if (t == nullptr) return Tr("No interpreter is running");
    // Each call composes rz again, so accepting 30 degrees twice turns by 60.
    if (!t->Rotate(0.0, 0.0, rz)) return Tr("The transformation refused this change");
    ReloadPreview();
    return {};
}
