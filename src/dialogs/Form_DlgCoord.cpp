/*
 * Asks for a value and a tick for each of nine axes and hands both to the interpreter as named
 * global parameters. Choosing an entry of the copy list fills all sliders from a known position
 * through Source and CopyFrom, while editing a slider clears that choice. Accept checks the ticked
 * axes first and writes only then, turning inches back into millimetres. The list IDs 1 to 7 link
 * the constructor to Source and must be changed in both.
 */
#include "dialogs/Form_DlgCoord.h"
#include "core/Axis.h"
#include "core/Units.h"
#include "dialogs/TransformAccess.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "settings/widgets/MyComboBox.h"
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/MySlider.h"
#include <cmath>

namespace
{

// Starts as all NaN, so an ID without a case, such as the 0 that OnDoubleChanged selects, yields a
// vector that CopyFrom refuses.
AxisVec Source(int id)
{
    AxisVec v;
    v.SetAllNaN();
    switch (id)
    {
        case 1: v.Clear(); break;
        case 2: v = TransformAccess::MachinePosition(); break;
        case 3: v = TransformAccess::MachineToWork(TransformAccess::MachinePosition()); break;
        case 4: v = TransformAccess::WorkOffset(); break;
        case 5: v = TransformAccess::MachineToWork(TransformAccess::FeedMin()); break;
        case 6:
        {
            const AxisVec lo = TransformAccess::MachineToWork(TransformAccess::FeedMin());
            const AxisVec hi = TransformAccess::MachineToWork(TransformAccess::FeedMax());
            // The midpoint of each axis in work coordinates: limits of -10 and 30 give 10.
            for (int i = 0; i < 9; ++i) v.axis[i] = (lo.Get(i) + hi.Get(i)) / 2.0;
            break;
        }
        case 7: v = TransformAccess::SelectedPosition(); break;
        default: break;
    }
    return v;
}
}

Form_DlgCoord::Form_DlgCoord(const juce::String& title)
    : DialogFrame(title, title, 270, 80)
{
    heading.setBounds(80, 0, 190, 22);
    for (int i = 0; i < 9; ++i)
    {
        // Taken before AddSlider moves on to the next row, so the tick box lines up with its own
        // slider.
        const int top = y;
        sliders[i] = AddSlider(juce::String(Axis::LetterText(i)) + ":", {}, -100000, 100000, 0.0001, 1, 100);
        sliders[i]->SetValue(0.0);
        boxes[i] = Own(new MyRadioButton());
        boxes[i]->preferredWidth = 25;
        boxes[i]->AddButton({}, false, true, 25);
        boxes[i]->setBounds(valueX + 150 + 3, top - 1, 25, 25);
        boxes[i]->SetListener(this);
        addAndMakeVisible(boxes[i]);
    }
    copyFrom = Own(new MyComboBox());
    copyFrom->SetCaption(Tr("DlgCoord/Copy From") + ":");
    copyFrom->addItem(Tr("DlgCoord/Zero"), 1);
    copyFrom->addItem(Tr("DlgCoord/Absolute Position"), 2);
    copyFrom->addItem(Tr("DlgCoord/Work Position"), 3);
    copyFrom->addItem(Tr("DlgCoord/Work Offset"), 4);
    const AxisVec feedMin = TransformAccess::FeedMin(), feedMax = TransformAccess::FeedMax();
    const AxisVec selected = TransformAccess::SelectedPosition();
    // Both limits must be known, as the centre needs the two of them. Leaving entries out does not
    // shift the IDs of the others.
    if (AxisVec::IsFinite(&feedMin) && AxisVec::IsFinite(&feedMax))
    {
        copyFrom->addItem(Tr("DlgCoord/G-Code Extents"), 5);
        copyFrom->addItem(Tr("DlgCoord/G-Code Center"), 6);
    }
    if (AxisVec::IsFinite(&selected)) copyFrom->addItem(Tr("DlgCoord/G-Code Line"), 7);
    copyFrom->preferredWidth = 150;
    copyFrom->preferredHeight = 26;
    AddRow(*copyFrom, *copyFrom);
    AddButtonRow(90, 170, false, 160);
}

// Changes either all nine sliders or none: one axis that is not finite makes it return false with
// the old values kept.
bool Form_DlgCoord::CopyFrom(int id)
{
    const AxisVec source = Source(id);
    if (!AxisVec::IsFinite(&source)) return false;
    AxisVec shown;
    shown.CopyToInch(source, InchMode());
    for (int i = 0; i < 9; ++i) sliders[i]->SetValue(shown.Get(i));
    return true;
}

void Form_DlgCoord::OnDoubleChanged(MyBaseComp*, double)
{
    // Once a value is edited by hand, the numbers no longer come from the chosen source, so the
    // list shows no choice.
    copyFrom->SetSelectedId(0);
}

void Form_DlgCoord::OnIntChanged(MyBaseComp* source, int id)
{
    if (source == static_cast<MyBaseComp*>(copyFrom)) CopyFrom(id);
}

juce::String Form_DlgCoord::Accept()
{
    auto* interp = Interpreter::InterpreterInstance;
    if (interp == nullptr) return Tr("No interpreter is running");
    // An axis whose position is unknown shows no number; moving or setting
    // it to that would send the machine somewhere undefined. Refused before
    // anything is written, so the script never sees half of an answer.
    for (int i = 0; i < 9; ++i)
        if (boxes[i]->GetButtonState(0) && !std::isfinite(sliders[i]->GetValue()))
            return juce::String(Axis::LetterText(i)) + ": " + Tr("The value is not a number");
    NamedParamTable& globals = interp->state.globals;
    for (int i = 0; i < 9; ++i)
    {
        double v = sliders[i]->GetValue();
        // Undoes the conversion made for display: in inch mode 1 on a linear axis is stored as
        // 25.4, while other axes pass unchanged.
        if (InchMode() && Axis::IsLinear(i)) v = Units::InchToMm(v);
        const juce::String name = "_coord_" + juce::String(Axis::LetterText(i)).toLowerCase() + "_dlg";
        globals.Set(name.toRawUTF8(), 0, 0, v);
    }
    // Values are written for all axes, ticked or not, so a script must look at this second
    // parameter to know which ones count. For the letter X the pair is `_coord_x_dlg` and
    // `_coord_x_en_dlg`.
    for (int i = 0; i < 9; ++i)
    {
        const juce::String name = "_coord_" + juce::String(Axis::LetterText(i)).toLowerCase() + "_en_dlg";
        globals.Set(name.toRawUTF8(), 0, 0, boxes[i]->GetButtonState(0) ? 1.0 : 0.0);
    }
    return {};
}
