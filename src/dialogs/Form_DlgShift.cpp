/*
 * Moves the program by an offset per axis, typed on sliders or computed from the feed extents.
 * Both ways end in shift, which is held in millimetres while the sliders show the display unit;
 * Accept reads only shift. A slider edit clears the copy-from choice, and a successful choice
 * overwrites all three axes. Accept returns a message when the shift cannot be made and an empty
 * string after success.
 */
#include "dialogs/Form_DlgShift.h"
#include "core/Units.h"
#include "dialogs/TransformAccess.h"
#include "settings/widgets/MyComboBox.h"
#include "settings/widgets/MySlider.h"
#include "interpreter/geometry/ProgramTransform.h"

Form_DlgShift::Form_DlgShift()
    : DialogFrame("Shift", Tr("DlgShift/Shift"), 260, 80)
{
    const juce::String unit = InchMode() ? "in" : "mm";
    static const char* const captions[3] = {"X:", "Y:", "Z:"};
    for (int i = 0; i < 3; ++i)
    {
        sliders[i] = AddSlider(captions[i], unit, -100000, 100000, 0.0001, 1, 100);
        sliders[i]->SetValue(0.0);
    }
    copyFrom = Own(new MyComboBox());
    static const char* const items[7] = {"DlgShift/Zero",
                                         "DlgShift/Extents To Zero",
                                         "DlgShift/Extents To Position",
                                         "DlgShift/Extents To G-Code Line",
                                         "DlgShift/Center To Zero",
                                         "DlgShift/Center To Position",
                                         "DlgShift/Center To G-Code Line"};
    // The ids carry meaning in CopyFrom: 2 to 4 measure from the minimum corner, 5 to 7 from the
    // centre.
    for (int id = 1; id <= 7; ++id) copyFrom->addItem(Tr(items[id - 1]), id);
    copyFrom->SetCaption(Tr("DlgShift/Copy From") + ":");
    copyFrom->preferredWidth = 150;
    copyFrom->preferredHeight = 26;
    AddRow(*copyFrom, *copyFrom);
    AddButtonRow(80, 160, true);
}

void Form_DlgShift::OnDoubleChanged(MyBaseComp* source, double value)
{
    for (int i = 0; i < 3; ++i)
    {
        if (source != static_cast<MyBaseComp*>(sliders[i])) continue;
        copyFrom->SetSelectedId(0);
        // In inch mode a typed 2 is stored as 50.8.
        shift[i] = Units::FromShown(value, InchMode());
    }
}

void Form_DlgShift::OnIntChanged(MyBaseComp* source, int id)
{
    if (source == static_cast<MyBaseComp*>(copyFrom)) CopyFrom(id);
}

bool Form_DlgShift::CopyFrom(int id)
{
    AxisVec result;
    result.SetXYZ(0, 0, 0);
    if (id != 1)
    {
        const AxisVec min = TransformAccess::MachineToWork(TransformAccess::FeedMin());
        const AxisVec max = TransformAccess::MachineToWork(TransformAccess::FeedMax());
        AxisVec target;
        target.SetXYZ(0, 0, 0);
        if (id == 3 || id == 6) target = TransformAccess::MachineToWork(TransformAccess::MachinePosition());
        if (id == 4 || id == 7) target = TransformAccess::SelectedPosition();
        const bool centre = id >= 5;
        // Both refusals come before shift or a slider is written, so a failed copy leaves them as
        // they were. max is tested only for the centre items, whose result depends on it.
        if (id < 2 || id > 7 || !AxisVec::IsFinite(&min) || !AxisVec::IsFinite(&target)) return false;
        if (centre && !AxisVec::IsFinite(&max)) return false;
        for (int i = 0; i < 3; ++i)
        {
            // With X from 10 to 50, Center To Zero gives 0 - 30 = -30, and Extents To Zero gives 0
            // - 10 = -10.
            const double from = centre ? (min.Get(i) + max.Get(i)) / 2.0 : min.Get(i);
            result.axis[i] = target.Get(i) - from;
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        shift[i] = result.Get(i);
        sliders[i]->SetValue(Units::ToShown(shift[i], InchMode()));
    }
    return true;
}

juce::String Form_DlgShift::Accept()
{
    ProgramTransform* t = TransformAccess::Transform();
    if (t == nullptr) return Tr("No interpreter is running");
    if (!t->Shift(shift[0], shift[1], shift[2])) return Tr("The transformation refused this change");
    ReloadPreview();
    return {};
}
