/*
 * Edits how the machine is drawn: camera rotation and mirroring, axis linking, and which axes are
 * shown with what origin and orientation. The copy holds the values and the widgets follow it.
 * Single edits go through the bindings, except the mirror toggles, which OnRadioChanged handles
 * itself. A preset takes the other direction: ApplyPreset overwrites the whole group of fields and
 * ShowAll then reloads the widgets from them. Angles are radians in the copy and degrees on the
 * page.
 */
#include "settings/pages/Form_Settings_02UserInterfaceGeometry.h"
#include "core/Axis.h"
#include "core/MathUtil.h"
#include "core/SettingsData.h"
#include "core/Units.h"
#include "settings/SettingsPageList.h"

namespace
{
SettingsPageListStore<Form_Settings_02UserInterfaceGeometry> registration("022 User interface: Geometry");

// A full set of geometry values. The nine-element arrays are indexed as 3 * group + column, like
// the fields they are copied to.
struct Preset
{
    double rotation[3];  // degrees
    double scale[3];
    int link;
    int enabled[9];
    double origin[9];
    double orientation[9];  // degrees
};

// Indexed by the preset box's item id minus 1, so the order must match the item texts in the
// constructor. Empty braces mean nine zeros. The fourth entry enables elements 0, 1, 6 and 7 and
// sets origins 300 and -300 at elements 2 and 8, the third column of the first and last groups.
const Preset kPresets[4] = {
    { { 0, 0, 0 }, { 1, 1, 1 }, 0, { 1, 1, 1, 0, 0, 0, 0, 0, 0 }, {}, {} },
    { { 0, 0, 0 }, { -1, -1, 1 }, 0, { 1, 1, 1, 0, 0, 0, 0, 0, 0 }, {}, {} },
    { { 90, 180, 90 }, { 1, 1, 1 }, 0, { 1, 0, 1, 0, 0, 0, 0, 0, 0 }, {}, { 0, 90, 0, 0, 0, 0, 0, 0, 0 } },
    { { 0, 0, 0 }, { 1, 1, 1 }, 1, { 1, 1, 0, 0, 0, 0, 1, 1, 0 }, { 0, 0, 300, 0, 0, 0, 0, 0, -300 },
      { 0, 0, 0, 0, 0, 0, 0, 180, 0 } },
};

// The preset angles become exact radians: 90 gives pi/2 and 180 gives pi.
static_assert(Units::DegToRad(90.0) == MathUtil::Pi / 2 && Units::DegToRad(180.0) == MathUtil::Pi);
}

Form_Settings_02UserInterfaceGeometry::MySliderWithRadioButton3::MySliderWithRadioButton3(const juce::String& caption,
                                                                                          MyBaseComp::Listener* l)
{
    captionLabel.attachToComponent(this, true);
    SetCaption(caption);
    preferredWidth = 402;
    const char* const letters[3] = { "X:", "Y:", "Z:" };
    for (int c = 0; c < 3; ++c)
    {
        rotation[c].SetCaption(letters[c]);
        // The range is set here because the page binds these sliders right after construction, and
        // binding sets their value.
        rotation[c].SetRange(-360, 360, 1, 1, 180, 0);
        rotation[c].SetListener(l);
        mirror[c].AddButton("", false, false, 25);
        mirror[c].SetListener(l);
        addAndMakeVisible(rotation[c]);
        addAndMakeVisible(mirror[c]);
    }
}

void Form_Settings_02UserInterfaceGeometry::MySliderWithRadioButton3::resized()
{
    for (int c = 0; c < 3; ++c)
    {
        // Columns repeat every 134 pixels, and a mirror toggle starts where its slider ends: the
        // second slider covers 158 to 248 and its toggle begins at 248.
        rotation[c].setBounds(24 + 134 * c, 0, 90, 22);
        mirror[c].setBounds(114 + 134 * c, 0, 25, 22);
    }
}

Form_Settings_02UserInterfaceGeometry::Form_Settings_02UserInterfaceGeometry(Form_Settings* owner)
    : SimplePage(owner, "Geometry")
{
    SettingsData& d = *settings;
    preset = &Row(std::make_unique<MyComboBox>());
    preset->SetCaption("Select Preset:");
    preset->preferredWidth = 150;
    // Ids start at 1 because a JUCE combo box uses 0 for no selection; OnDoubleChanged and
    // OnRadioChanged select 0 to clear the box.
    int id = 1;
    for (const char* t : { "Normal", "Mirror", "Lathe", "Foam Cutter" }) preset->addItem(t, id++);
    rotate = &Row(std::make_unique<MySliderWithRadioButton3>("Rotate & Mirror", this));
    double* rot[3] = { &d.displayCameraRotationX, &d.displayCameraRotationY, &d.displayCameraRotationZ };
    const char* const rotKeys[3] = { "displayCameraRotationX", "displayCameraRotationY", "displayCameraRotationZ" };
    // The scale shows a stored pi/2 as 90. The mirror toggles get no binding, because they stand
    // for the sign of a scale and not for a 0 or 1 field.
    for (int c = 0; c < 3; ++c) bindings.Slider(rotate->rotation[c], rotKeys[c], *rot[c], Units::DegPerRad);
    SeparatorRow();
    link = &ToggleRow("Axis System:", { "Link" }, 110, { &d.displayAxisLink }, true);
    SeparatorRow();
    for (int g = 0; g < 3; ++g)
    {
        HeadingRow(Axis::GroupText(g));
        axes[g] = &Row(std::make_unique<MyRadioButton>());
        axes[g]->SetCaption("Axis:");
        // The buttons must exist before Toggles runs, since it sets states only up to the row's
        // button count.
        for (int c = 0; c < 3; ++c) axes[g]->AddButton(Axis::LetterText(3 * g + c), false, false, 40);
        bindings.Toggles(*axes[g], { &d.displayAxisEnabled[3 * g], &d.displayAxisEnabled[3 * g + 1],
                                     &d.displayAxisEnabled[3 * g + 2] }, true);
        origin[g] = &Row(std::make_unique<TripleRow<MySlider>>("Origin:", 0, this));
        orientation[g] = &Row(std::make_unique<TripleRow<MySlider>>("Orientation:", 0, this));
        for (int c = 0; c < 3; ++c)
        {
            origin[g]->item[c].SetRange(-1000000, 1000000, 1, 10, 500, 0);
            // No scale is passed, so origins appear as stored, in inch mode too.
            bindings.Slider(origin[g]->item[c], "displayAxisOrigin", d.displayAxisOrigin[3 * g + c]);
            orientation[g]->item[c].SetRange(-360, 360, 1, 1, 180, 0);
            bindings.Slider(orientation[g]->item[c], "displayAxisOrientation", d.displayAxisOrientation[3 * g + c],
                            Units::DegPerRad);
        }
        if (g < 2) SeparatorRow();
    }
    HeadingRow("");
    // The bindings have already filled their widgets, but the mirror toggles get their state only
    // from this call. It comes last because ShowAll uses all the row pointers.
    ShowAll();
}

void Form_Settings_02UserInterfaceGeometry::ShowAll()
{
    const SettingsData& d = *settings;
    const double rot[3] = { d.displayCameraRotationX, d.displayCameraRotationY, d.displayCameraRotationZ };
    const double scale[3] = { d.displayCameraScaleX, d.displayCameraScaleY, d.displayCameraScaleZ };
    for (int c = 0; c < 3; ++c)
    {
        rotate->rotation[c].SetValue(rot[c] * Units::DegPerRad);
        // Only the sign is shown: -1 and -2 both appear as mirrored.
        rotate->mirror[c].SetButtonState(0, scale[c] < 0);
    }
    link->SetButtonState(0, d.displayAxisLink != 0);
    for (int g = 0; g < 3; ++g)
        for (int c = 0; c < 3; ++c)
        {
            axes[g]->SetButtonState(c, d.displayAxisEnabled[3 * g + c] != 0);
            origin[g]->item[c].SetValue(d.displayAxisOrigin[3 * g + c]);
            orientation[g]->item[c].SetValue(d.displayAxisOrientation[3 * g + c] * Units::DegPerRad);
        }
}

void Form_Settings_02UserInterfaceGeometry::ApplyPreset(int id)
{
    // Ignores id 0, the cleared selection, which would otherwise index before the table.
    if (id < 1 || id > 4) return;
    const Preset& p = kPresets[id - 1];
    SettingsData& d = *settings;
    d.displayCameraRotationX = Units::DegToRad(p.rotation[0]);
    d.displayCameraRotationY = Units::DegToRad(p.rotation[1]);
    d.displayCameraRotationZ = Units::DegToRad(p.rotation[2]);
    d.displayCameraScaleX = p.scale[0];
    d.displayCameraScaleY = p.scale[1];
    d.displayCameraScaleZ = p.scale[2];
    d.displayAxisLink = p.link;
    // Writes all nine elements, zeros included, so nothing of an earlier preset or a manual edit
    // remains in these fields.
    for (int i = 0; i < 9; ++i)
    {
        d.displayAxisEnabled[i] = p.enabled[i];
        d.displayAxisOrigin[i] = p.origin[i];
        d.displayAxisOrientation[i] = Units::DegToRad(p.orientation[i]);
    }
    // The fields were written directly, past the widgets, so the page has to be reloaded.
    ShowAll();
}

void Form_Settings_02UserInterfaceGeometry::OnIntChanged(MyBaseComp* source, int id)
{
    if (source == preset) ApplyPreset(id);
}

void Form_Settings_02UserInterfaceGeometry::OnDoubleChanged(MyBaseComp* source, double value)
{
    bindings.OnDouble(source, value);
    // A rotation changed by hand no longer matches the chosen preset, so the selection is cleared.
    // Changes to origins and orientations leave it as it is.
    for (auto& s : rotate->rotation)
        if (source == &s) preset->SetSelectedId(0);
}

void Form_Settings_02UserInterfaceGeometry::OnRadioChanged(MyBaseComp* source, int index, bool state, int count)
{
    // Handled before the base class because these toggles have no binding. The store replaces the
    // size of the scale as well as its sign: a scale of 2 becomes -1 when mirrored and 1 when
    // turned back.
    double* scale[3] = { &settings->displayCameraScaleX, &settings->displayCameraScaleY, &settings->displayCameraScaleZ };
    for (int c = 0; c < 3; ++c)
        if (source == &rotate->mirror[c])
        {
            *scale[c] = state ? -1.0 : 1.0;
            preset->SetSelectedId(0);
            return;
        }
    SimplePage::OnRadioChanged(source, index, state, count);
}
