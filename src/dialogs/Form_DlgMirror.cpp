/*
 * Keeps one flag for each of three axis check boxes and passes the flags to the program
 * transformation on OK. A text returned from Accept reports why nothing was applied; an empty one
 * means success, and then the preview is reloaded.
 */
#include "dialogs/Form_DlgMirror.h"
#include "core/Axis.h"
#include "dialogs/TransformAccess.h"
#include "settings/widgets/MyRadioButton.h"
#include "interpreter/geometry/ProgramTransform.h"

Form_DlgMirror::Form_DlgMirror()
    : DialogFrame("Mirror", Tr("DlgMirror/Mirror"), 220, 40)
{
    for (int i = 0; i < 3; ++i)
    {
        boxes[i] = Own(new MyRadioButton());
        boxes[i]->preferredWidth = 110;
        boxes[i]->AddButton(Axis::LetterText(i), false, false, 110);
        boxes[i]->preferredWidth = 80;
        boxes[i]->preferredHeight = 30;
        AddRow(*boxes[i], *boxes[i], -1, 0);
    }
    y += rowGap;
    AddButtonRow(40, 120, true);
}

void Form_DlgMirror::OnRadioChanged(MyBaseComp* source, int, bool state, int)
{
    // The sender's address tells which axis changed; the flags start false, matching boxes that
    // are created unticked.
    for (int i = 0; i < 3; ++i)
        if (source == static_cast<MyBaseComp*>(boxes[i])) mirror[i] = state;
}

juce::String Form_DlgMirror::Accept()
{
    ProgramTransform* t = TransformAccess::Transform();
    if (t == nullptr) return Tr("No interpreter is running");
    if (!t->Mirror(mirror[0], mirror[1], mirror[2])) return Tr("The transformation refused this change");
    ReloadPreview();
    return {};
}
