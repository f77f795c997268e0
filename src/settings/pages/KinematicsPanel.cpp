/*
 * Builds the parameter panel of a kinematics from one static table and moves its values between
 * millimetres and the shown unit. Create looks an id up in the table and passes the entry to the
 * constructor, which lays out the description and a slider per row. SetValues keeps the
 * millimetres in `given` and shows them scaled; GetValues compares the sliders with `given` to
 * tell edited fields from untouched ones. Sliders, `given` and the caller's vector share one
 * index, the row's place in the table.
 */
#include "settings/pages/KinematicsPanel.h"
#include <cmath>

// The table is built on the first call and shared afterwards. Row order matters: row k shows and
// returns element k of the value vector, so reordering rows changes which parameter a field edits.
const std::vector<KinematicsPanel::Layout>& KinematicsPanel::Layouts()
{
    const double big = 1000000;
    static const std::vector<Layout> layouts = {
        { 1, nullptr, {} },
        { 100, nullptr, {} },
        { 200,
          "Bipod is a device that consists of two motors placed on a wall. Wires attach each motor to effector and "
          "are always perpendicular to each other.",
          { { "Distance between motors", "Distance:", 0.001, big, 0.001, 100 } } },
        { 800, "4th axis A rotates around X axis.",
          { { "Distance from center of rotation to zero height", "Distance:", 0, big, 0.0001, 0 } } },
        { 810, "4th axis B rotates around Y axis.",
          { { "Distance from center of rotation to zero height", "Distance:", 0, big, 0.0001, 0 } } },
        { 500, "Rotary table with rotation around axis Z. Table center is at position X0 Y0.", {} },
        { 1020, "Dual rotary table with rotation around axis A and B.", {} },
        { 1000, "Dual totary table with rotation around axis A and C.", {} },
        { 1010, "Dual rotary table with rotation around axis B and C.", {} },
        { 1100, "Dual rotary head with rotation around axis C and A.", {} },
        { 1110, "Dual rotary head with rotation around axis C and B.", {} },
        { 1120, "Dual rotary head with rotation around axis B and A.", {} },
        { 1200, "Rotary head B with rotary table C.", {} },
        { 1210, "Rotary head B with rotary table A.", {} },
        { 300,
          "A delta robot with rotational joints is a type of parallel robot. It consists of three arms connected to "
          "universal joints at the base. The key design feature is the use of parallelograms in the arms, which "
          "maintains the orientation of the end effector.This kinematics is often used in pick and place machines, "
          "packaging, medical and pharmaceutical industry.",
          { { "Length of push rods", "Arm Length:", 0.001, big, 0.001, 150 },
            { "Distance from effector center to push rods", "Effector Offset:", 0.001, big, 0.001, 70 },
            { "Distance from center to motor axis", "Fixed Offset:", 0.001, big, 0.001, 170 },
            { "Motor hinge length", "Hinge Length:", 0.001, big, 0.001, 40 } } },
        { 310,
          "A delta robot with linear joints is a type of parallel robot. It consists of three arms connected to "
          "universal joints at the base. The key design feature is the use of parallelograms in the arms, which "
          "maintains the orientation of the end effector.\nThis kinematic is used on Rostock and Kossel type 3D "
          "printers.",
          { { "Length of push rods", "Arm Length:", 0.001, big, 0.001, 269 },
            { "Distance from effector center to push rods", "Effector Offset:", 0.001, big, 0.001, 33 },
            { "Distance from carriage to efector", "Radius:", 0.001, big, 0.001, 110 },
            { "Height of first carriage above table", "Offset 1:", -big, big, 0.001, 0 },
            { "Height of second carriage above table", "Offset 2:", -big, big, 0.001, 0 },
            { "Height of third carriage above table", "Offset 3:", -big, big, 0.001, 0 } } },
    };
    return layouts;
}

// Searches the same table as Create, so it is true exactly when Create returns a panel.
bool KinematicsPanel::Has(int id)
{
    for (const auto& l : Layouts())
        if (l.id == id) return true;
    return false;
}

std::unique_ptr<KinematicsPanel> KinematicsPanel::Create(int id)
{
    // The constructor is private, which std::make_unique cannot reach, hence the plain new. The
    // caller owns the panel.
    for (const auto& l : Layouts())
        if (l.id == id) return std::unique_ptr<KinematicsPanel>(new KinematicsPanel(l));
    return nullptr;
}

KinematicsPanel::KinematicsPanel(const Layout& layout)
{
    setSize(kWidth, 2500);
    // Height for an entry without rows; each row built below replaces it.
    int height = 112;
    if (layout.description != nullptr)
    {
        // The box height sets where the rows start: the first label is 11 below it, and each row
        // takes 55. With one row, h is 64, the label is at 75, the slider at 97 and the panel ends
        // at 130. With six rows, h is 96, the last label is at 382 and the panel ends at 437.
        const int h = layout.rows.empty() ? 48 : (layout.rows.size() > 1 ? 96 : 64);
        description.setMultiLine(true, true);
        description.setReadOnly(true);
        description.SetText(layout.description);
        description.setBounds(140, 0, 415, h);
        addAndMakeVisible(description);
        // Rows are built inside the description branch, so a table entry with rows needs a
        // description as well.
        for (size_t k = 0; k < layout.rows.size(); ++k)
        {
            const Row& r = layout.rows[k];
            const int y = h + 11 + 55 * (int) k;
            auto label = std::make_unique<MyLabel>();
            label->SetText(r.label);
            label->setFont(juce::Font(14.0f, juce::Font::bold));
            label->setBounds(140, y, 415, 22);
            addAndMakeVisible(*label);
            auto s = std::make_unique<MySlider>();
            s->SetCaption(juce::translate(r.caption));
            s->SetUnit("mm");
            s->SetRange(r.lo, r.hi, r.interval, 0, 0, std::nan(""));
            s->SetValue(r.initial);
            addAndMakeVisible(*s);
            s->setBounds(140, y + 22, 150, 22);
            s->GetUnitLabel()->setBounds(286, y + 22, 50, 22);
            height = y + 22 + 33;
            // addAndMakeVisible does not take ownership, so these vectors keep the children alive.
            // Moving the pointers leaves the components where they are.
            labels.push_back(std::move(label));
            sliders.push_back(std::move(s));
        }
    }
    if (layout.rows.empty())
    {
        none.SetText("No configuration needed");
        none.setBounds(140, 79, 415, 22);
        addAndMakeVisible(none);
    }
    setSize(kWidth, height);
}

void KinematicsPanel::SetValues(const std::vector<double>& values)
{
    // One element per slider: surplus input values are ignored and missing ones count as 0.
    given.assign(sliders.size(), 0.0);
    for (size_t k = 0; k < sliders.size(); ++k)
    {
        MySlider& s = *sliders[k];
        s.SetUnit(GetUnitText());
        s.GetUnitLabel()->setBounds(s.getX() + 146, s.getY(), s.getWidth(), s.getHeight());
        // The unrounded millimetres are kept here because the slider may hold only a rounded form
        // of them.
        given[k] = k < values.size() ? values[k] : 0.0;
        s.SetValue(given[k] * Scale());
    }
}

void KinematicsPanel::GetValues(std::vector<double>& values) const
{
    for (size_t k = 0; k < sliders.size(); ++k)
    {
        const MySlider& s = *sliders[k];
        // Both sides went through the same scaling and Constrain, so exact comparison works. For
        // example, 100 mm shows as 3.937 inches at interval 0.001, which would convert back to
        // 99.9998; an untouched field returns 100. Before the first SetValues `given` is empty,
        // and the slider's own value is converted.
        const bool untouched = k < given.size() && s.GetValue() == s.Constrain(given[k] * Scale());
        const double v = untouched ? given[k] : s.GetValue() / Scale();
        // k rises by one from 0, so an appended value always lands at index k.
        if (k < values.size()) values[k] = v;
        else values.push_back(v);
    }
}
