/*
 * Edits a CAD import record in place through three columns of widgets. The constructor first makes
 * the record consistent, then builds the columns from it, and finally lets FollowMode set the
 * ticks and enabled states that depend on several fields. Most widgets are tied to a field by its
 * address, and the same address finds them again later. Radio and check box changes arrive in
 * OnRadioChanged, which updates the record and then calls FollowMode, so the record decides what
 * is shown and not the other way round.
 */
#include "dialogs/Form_DlgCAD.h"

namespace
{
constexpr int dialogWidth = 750;
constexpr int sliderWidth = 140;
constexpr int box = 25;
}

// ---- the origin corner

Form_DlgCAD::MyExtentsComponent::MyExtentsComponent()
{
    // In the order of the `Extents` values, 1 for the first: the four corners with the centre in
    // third place, like the five on a die.
    static const juce::Point<int> corners[5] = { { 0, 0 }, { 32, 0 }, { 16, 16 }, { 0, 32 }, { 32, 32 } };
    preferredHeight = 48;
    for (int k = 0; k < 5; ++k)
    {
        boxes[k].AddButton("", false, false, box);
        boxes[k].setBounds(corners[k].x, corners[k].y, box, 22);
        addAndMakeVisible(boxes[k]);
    }
    AttachCaption(*this);
}

void Form_DlgCAD::MyExtentsComponent::Show(int value)
{
    // Sets all five boxes, so an earlier choice is cleared as well: value 4 ticks boxes[3] at the
    // bottom left, and 0 matches none.
    for (int k = 0; k < 5; ++k) boxes[k].SetButtonState(0, value == k + 1);
}

// ---- the form

Form_DlgCAD::Form_DlgCAD(ImportCADOptions* r)
    : ImportOptionsForm(r->FileType, dialogWidth, 3, &r->ScriptEnabled), record(r)
{
    // Must precede the Build methods, which take their first ticks from the record. FollowMode
    // must follow them, because it uses the widgets it looks up without testing for null.
    Normalise();
    BuildColumn1();
    BuildColumn2();
    BuildColumn3();
    FollowMode();
    setSize(dialogWidth, Layout(false));
}

Form_DlgCAD::~Form_DlgCAD() = default;

// Tabs belong to 2D, the plane choice to 3D; UVW works on the XY plane only.
void Form_DlgCAD::Normalise()
{
    // Mode 1 is 3D, and any other value is treated as 2D.
    if (record->Mode == 1) record->TabEnabled = false;
    else
    {
        record->UseUVW = false;
        record->Plane = 0;
    }
    // In 3D, UVW wins over a stored plane: Plane 2 together with UseUVW becomes Plane 0.
    if (record->UseUVW) record->Plane = 0;
}

void Form_DlgCAD::BuildColumn1()
{
    ImportCADOptions& o = *record;
    // Metric and imperial are two separate one-button widgets, not one group, so nothing but
    // OnUnits keeps them opposite.
    metric.AddButton("Metric (mm)", o.UnitsMM, false, 110);
    metric.SetCaption("Units:");
    imperial.AddButton("Imperial (in)", !o.UnitsMM, false, 110);
    for (MyRadioButton* units : { &metric, &imperial })
    {
        units->SetListener(this);
        addAndMakeVisible(*units);
    }
    PlaceIn(0, metric, 100, 110, 22);
    PlaceIn(0, imperial, 100, 110, 22);
    AddDoubleSlider(0, 100, "Scale:", 0, 10000, 0.001, 0.1, 50, 1, &o.Scale);
    extents.SetCaption("Extents");
    extents.Show(o.Extents);
    // The boxes report straight to the form, which tells them apart by address in OnRadioChanged.
    for (int k = 0; k < 5; ++k) extents.GetBox(k).SetListener(this);
    addAndMakeVisible(extents);
    // The lower boxes reach 22 pixels below y 32: the row is that tall.
    PlaceIn(0, extents, 100, 60, 32 + 22);
    MySlider& loops = AddSlider(0, 100, sliderWidth, "Loops:", 1, 1000, 1, 1, 100, 1);
    BindSlider(loops, &o.Loops);
    AddCheck(0, 100, "Interpolate:", "", 110, &o.InterpolateArcs);
    AddRule(0, 15);
    AddDoubleSlider(0, 100, "Feed Speed:", 0, 1000000, 0.1, 10, 500, 1500, &o.FeedSpeed);
    AddDoubleSlider(0, 100, "Plunge Speed:", 0, 1000000, 0.1, 10, 500, 100, &o.PlungeSpeed);
    AddRule(0, 15);
    AddCheck(0, 100, "Tool Change:", "", 200, &o.UseToolChange);
    AddRule(0, 15);
    AddCheck(0, 100, "Outputs:", "Spindle", 200, &o.UseSpindle);
    AddDoubleSlider(0, 100, "", 0, 1000000, 0.1, 100, 10000, 24000, &o.SpindleSpeed);
    AddCheck(0, 100, "", "Flood", 75, &o.UseFlood);
    AddCheck(0, 175, "", "Mist", 75, &o.UseMist, true);
}

void Form_DlgCAD::BuildColumn2()
{
    ImportCADOptions& o = *record;
    AddLabel(1, 265, "Mode:");
    // The button order is the reverse of the numbers: button 0 stands for Mode 1, and button 1 for
    // 2D.
    mode.AddButton("3D", o.Mode == 1, true, 70);
    mode.AddButton("2D", o.Mode != 1, true, 70);
    // Added unticked, since FollowMode sets them. Buttons 1 and 2 match the values of `Plane`,
    // while button 0 is the separate flag UseUVW.
    planes.AddButton("UVW", false, false, 55);
    planes.AddButton("ZXY", false, false, 55);
    planes.AddButton("YZX", false, false, 55);
    for (MyRadioButton* row : { &mode, &planes })
    {
        row->SetListener(this);
        addAndMakeVisible(*row);
    }
    PlaceIn(1, mode, 350, 140, 22);
    PlaceIn(1, planes, 350, 165, 22);
    AddLabel(1, 265, "Height:");
    AddCheck(1, 350, "Safe Height:", "Enable", 140, &o.SafeHeightEnabled);
    AddDoubleSlider(1, 350, "", -1000000, 1000000, 0.001, 1, 100, 5, &o.SafeHeight);
    AddDoubleSlider(1, 350, "Start Height:", -1000000, 1000000, 0.001, 1, 100, 0, &o.StartHeight);
    AddDoubleSlider(1, 350, "Step Down:", -1000000, 1000000, 0.001, 1, 100, 0, &o.StepDown);
    AddDoubleSlider(1, 350, "Cut Height:", -1000000, 1000000, 0.001, 1, 100, 0, &o.CutHeight);
    AddLabel(1, 265, "Tabs:");
    AddCheck(1, 350, "", "Enable", 140, &o.TabEnabled);
    AddDoubleSlider(1, 350, "Distance:", 0, 1000000, 0.001, 1, 100, 0, &o.TabDistance);
    AddDoubleSlider(1, 350, "Size:", 0, 1000000, 0.001, 1, 100, 0, &o.TabSize);
    AddCheck(1, 350, "Tangent Knife:", "Enable", 140, &o.TangKnifeEnabled);
}

void Form_DlgCAD::BuildColumn3()
{
    AddEventGroup("Bottom - Off:", record->BottomOff);
    AddEventGroup("Top - Off:", record->TopOff);
    AddEventGroup("Top - On:", record->TopOn);
    AddEventGroup("Bottom - On:", record->BottomOn);
}

// `group` must be a part of the record itself and not a copy, because the widgets are bound to the
// addresses of its fields.
void Form_DlgCAD::AddEventGroup(const char* heading, ImportEventGroup& group)
{
    AddLabel(2, 515, heading);
    AddCheck(2, 520, "", "Spindle", 80, &group.Spindle);
    AddCheck(2, 600, "", "Flood", 80, &group.Flood, true);
    AddCheck(2, 680, "", "Mist", 65, &group.Mist, true);
    MySlider& delay = AddSlider(2, 570, 90, "Delay:", 0, 180, 0.1, 0.1, 10, 0);
    BindSlider(delay, &group.Delay);
    AddCheck(2, 680, "", "Pause", 65, &group.Pause, true);
}

// The address in `field` is both the place the slider edits and the key by which FollowMode finds
// it, so each field should get one slider only.
void Form_DlgCAD::AddDoubleSlider(int column, int x, const char* caption, double minimum, double maximum,
                                  double interval, double step, double largeStep, double defaultValue, double* field)
{
    MySlider& w = AddSlider(column, x, sliderWidth, caption, minimum, maximum, interval, step, largeStep, defaultValue);
    BindSlider(w, field);
}

// ---- the rules

void Form_DlgCAD::FollowMode()
{
    ImportCADOptions& o = *record;
    const bool is3D = o.Mode == 1;
    mode.SetButtonState(0, is3D);
    mode.SetButtonState(1, !is3D);
    // At most one of the three is ticked. Plane 0 without UVW ticks none, and that is how the
    // plain XY plane is shown.
    planes.SetButtonState(0, o.Plane == 0 && o.UseUVW);
    planes.SetButtonState(1, o.Plane == 1 && !o.UseUVW);
    planes.SetButtonState(2, o.Plane == 2 && !o.UseUVW);
    planes.setEnabled(is3D);

    // A safe height is a Z height: it means nothing on another plane or
    // with the UVW axes.
    const bool safeAllowed = o.Plane == 0 && !o.UseUVW;
    MyRadioButton* safe = GetCheck(&o.SafeHeightEnabled);
    if (!safeAllowed)
    {
        // Cleared in the record and not just greyed out, so that the import does not see a height
        // the form no longer offers. Returning to the XY plane does not bring the tick back.
        o.SafeHeightEnabled = false;
        safe->SetButtonState(0, false);
    }
    safe->setEnabled(safeAllowed);
    GetSlider(&o.SafeHeight)->setEnabled(o.SafeHeightEnabled && safeAllowed);

    for (double* field : { &o.StartHeight, &o.StepDown, &o.CutHeight }) GetSlider(field)->setEnabled(!is3D);
    GetCheck(&o.TabEnabled)->setEnabled(!is3D);
    GetCheck(&o.TangKnifeEnabled)->setEnabled(!is3D);
    // These two need both conditions, 2D and the tab box ticked, which is why a change of that box
    // must also end in this method.
    for (double* field : { &o.TabDistance, &o.TabSize }) GetSlider(field)->setEnabled(!is3D && o.TabEnabled);
}

void Form_DlgCAD::OnUnits(bool metricTicked)
{
    // Both ticks are set from the one flag, so unticking metric turns imperial on, and neither or
    // both can never remain.
    record->UnitsMM = metricTicked;
    metric.SetButtonState(0, record->UnitsMM);
    imperial.SetButtonState(0, !record->UnitsMM);
}

void Form_DlgCAD::OnExtents(int k, bool state)
{
    // Ticking box 2, the centre, stores 3. Unticking the chosen box stores 0, which means no
    // origin corner.
    record->Extents = state ? k + 1 : 0;
    extents.Show(record->Extents);
}

void Form_DlgCAD::OnPlane(int index, bool state)
{
    ImportCADOptions& o = *record;
    // Outside 3D the record keeps the plane and UVW values that the mode change gave it.
    if (o.Mode != 1) return;
    // Turning UVW on resets the plane, and choosing a plane turns UVW off, so the two never hold
    // together. Unticking a plane falls back to 0, the XY plane.
    if (index == 0)
    {
        o.UseUVW = state;
        if (state) o.Plane = 0;
    }
    else if (state)
    {
        o.Plane = index;
        o.UseUVW = false;
    }
    else
        o.Plane = 0;
}

void Form_DlgCAD::OnRadioChanged(MyBaseComp* sender, int index, bool state, int)
{
    ImportCADOptions& o = *record;
    // The sender's own state is turned into "metric is ticked": imperial switched on therefore
    // passes false.
    if (sender == &metric) OnUnits(state);
    else if (sender == &imperial) OnUnits(!state);
    else if (sender == &mode)
    {
        // The group reports the button switched off first; the one switched
        // on decides.
        if (!state) return;
        o.Mode = index == 0 ? 1 : 0;
        if (o.Mode == 1)
        {
            // The ticks are cleared here along with the flags, because FollowMode only enables or
            // disables these two boxes and does not refresh their state.
            o.TabEnabled = o.TangKnifeEnabled = false;
            GetCheck(&o.TabEnabled)->SetButtonState(0, false);
            GetCheck(&o.TangKnifeEnabled)->SetButtonState(0, false);
        }
        else
        {
            // No ticks need clearing here, as FollowMode sets the plane buttons from these two
            // fields.
            o.UseUVW = false;
            o.Plane = 0;
        }
    }
    else if (sender == &planes) OnPlane(index, state);
    else if (sender == &GetScripts()) StoreScripts(sender, index, state);
    else if (index == 0)
    {
        for (int k = 0; k < 5; ++k)
            if (sender == &extents.GetBox(k)) OnExtents(k, state);
        StoreCheck(sender, state);
    }
    // Runs for plain check boxes too, since the safe height and tab flags decide which sliders are
    // enabled.
    FollowMode();
}
