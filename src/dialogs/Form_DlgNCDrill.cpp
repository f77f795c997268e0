/*
 * Shows the drill options with the format found in the file already filled in, and writes each
 * change straight into the record. Construction has a fixed order: detection updates the record,
 * Build creates the widgets from it, and PlaceRows stacks them in two columns. Sliders are bound
 * to their fields, while the buttons report to OnRadioChanged. The digit format and the zero
 * handling are each spread over several button widgets, so that method also clears the ones that
 * were not chosen.
 */
#include "dialogs/Form_DlgNCDrill.h"
#include "import/drill/NCDrill2GCode.h"

namespace
{
constexpr int dialogWidth = 500;
constexpr int rowGap = 6;   // as the form's rows are placed
// Indexed by row, then button; each pair holds the integer and the decimal digits. Row 1, button 0
// is 4:2. Build makes the buttons in this order and OnRadioChanged reads the digits back by the
// same indexes.
constexpr int formatDigits[2][3][2] = { { { 2, 3 }, { 2, 4 }, { 2, 5 } }, { { 4, 2 }, { 4, 3 }, { 4, 4 } } };

struct SliderSpec
{
    const char* caption;
    double minimum, maximum, interval, step, largeStep, defaultValue;
};
// The rows follow the Slider enum, as do the addresses in SliderField; a new slider needs its
// place in all three.
const SliderSpec sliderSpecs[] = {
    { "Feed Speed:", 0, 1000000, 0.1, 100, 2000, 1500 },
    { "Plunge Speed:", 0, 1000000, 0.1, 10, 1000, 100 },
    { "Safe Height:", -1000000, 1000000, 0.001, 0.1, 10, 5 },
    { "Start Height:", -1000000, 1000000, 0.001, 0.1, 10, 0 },
    { "Cut Height:", -1000000, 1000000, 0.001, 0.1, 10, -3 },
    { "Size X:", 0, 100000, 0.01, 1, 200, 0 },
    { "Size Y:", 0, 100000, 0.01, 1, 200, 0 },
};
}

Form_DlgNCDrill::Form_DlgNCDrill(ImportNCDrillOptions* r)
    : ImportOptionsForm("NCDrill", dialogWidth, 2, &r->ScriptEnabled), record(r)
{
    // Must run before Build, which takes the initial button states from the record.
    NCDrill2GCode::DetectFormat(*record);
    Build();
}

Form_DlgNCDrill::~Form_DlgNCDrill() = default;

double* Form_DlgNCDrill::SliderField(int index)
{
    double* fields[sliderCount] = { &record->FeedSpeed, &record->PlungeSpeed, &record->SafeHeight,
                                    &record->StartHeight, &record->CutHeight, &record->PCBSizeX,
                                    &record->PCBSizeY };
    // An index outside the enum gives null, not an address beyond the table.
    return index >= 0 && index < sliderCount ? fields[index] : nullptr;
}

void Form_DlgNCDrill::Build()
{
    for (int i = 0; i < sliderCount; ++i)
    {
        const SliderSpec& s = sliderSpecs[i];
        MySlider& w = sliders[(size_t) i];
        w.SetRange(s.minimum, s.maximum, s.interval, s.step, s.largeStep, s.defaultValue);
        BindSlider(w, SliderField(i));
        w.SetCaption(s.caption);
        w.SetListener(this);
        addAndMakeVisible(w);
    }
    toolChange.AddButton({}, record->UseToolChange, false, 200);
    toolChange.SetCaption("Tool Change:");
    mirror.AddButton({}, record->Mirror, false, 200);
    mirror.SetCaption("Mirror:");

    unitsLabel.SetText("Units:");
    units.AddButton("Inches", !record->Metric, true, 110);
    // Millimeters has to stay the second button, because the handler sets Metric from index 1.
    units.AddButton("Millimeters", record->Metric, true, 110);
    formatLabel.SetText("Format:");
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 3; ++k)
        {
            const int* d = formatDigits[row][k];
            formats[(size_t) row].AddButton(juce::String(d[0]) + ":" + juce::String(d[1]),
                                            record->IntegerDigits == d[0] && record->DecimalDigits == d[1], true, 70);
        }
    // The reader takes any format a file states ("3:3", "2:6"): one outside
    // the six gets a row of its own, so that it is shown chosen and can be
    // chosen again after trying another.
    bool known = false;
    for (const auto& row : formatDigits)
        for (const int* d : row) known = known || (record->IntegerDigits == d[0] && record->DecimalDigits == d[1]);
    if (!known)
    {
        otherDigits[0] = record->IntegerDigits;
        otherDigits[1] = record->DecimalDigits;
        otherFormat.AddButton(juce::String(otherDigits[0]) + ":" + juce::String(otherDigits[1]), true, true, 70);
    }
    zerosLabel.SetText("Leading/Trailing Zeroes:");
    zeros[KeepBoth].AddButton("Keep leading and trailing zeroes", false, false, 250);
    zeros[SuppressLeading].AddButton("Suppress leading zeroes", false, false, 250);
    zeros[SuppressTrailing].AddButton("Suppress trailing zeroes", false, false, 250);
    // The three boxes are created unticked and get their states from the record here.
    ShowZeros();

    for (MyRadioButton* w : { &toolChange, &mirror, &units, &formats[0], &formats[1], &zeros[0], &zeros[1],
                              &zeros[2] })
    {
        // The listener is attached after the initial states are set, so building these buttons
        // cannot write back into the record.
        w->SetListener(this);
        addAndMakeVisible(*w);
    }
    // The extra row counts as present once it has a button, so this test has to follow the format
    // check above.
    if (HasOtherFormat())
    {
        otherFormat.SetListener(this);
        addAndMakeVisible(otherFormat);
    }
    for (MyLabel* l : { &unitsLabel, &formatLabel, &zerosLabel }) addAndMakeVisible(*l);

    PlaceRows();
    // The drill form keeps a little more room under its columns than the
    // other import forms, and a fixed height.
    columnFoot = 4;
    // The extra format row adds its height of 22 and a gap of 6, giving 378 instead of 350.
    setSize(dialogWidth, 350 + (HasOtherFormat() ? 22 + rowGap : 0));
}

// The order of the calls is the order of the rows in a column. Feed to Cut come first, then the
// two check boxes, then the board sizes, which is why the sliders are placed in two loops.
void Form_DlgNCDrill::PlaceRows()
{
    for (int i = 0; i < Cut + 1; ++i) PlaceIn(0, sliders[(size_t) i], 100, 140, sliders[(size_t) i].preferredHeight);
    PlaceIn(0, toolChange, 100, 140, 22);
    PlaceIn(0, mirror, 100, 140, 22);
    for (Slider s : { SizeX, SizeY }) PlaceIn(0, sliders[(size_t) s], 100, 140, sliders[(size_t) s].preferredHeight);

    PlaceIn(1, unitsLabel, 265, 235, 20);
    PlaceIn(1, units, 265, 235, 22);
    PlaceIn(1, formatLabel, 265, 235, 20);
    PlaceIn(1, formats[0], 265, 235, 22);
    PlaceIn(1, formats[1], 265, 235, 22);
    if (HasOtherFormat()) PlaceIn(1, otherFormat, 265, 235, 22);
    PlaceIn(1, zerosLabel, 265, 235, 20);
    for (auto& z : zeros) PlaceIn(1, z, 265, 235, 22);
}

void Form_DlgNCDrill::ShowZeros()
{
    const bool lead = record->KeepLeadingZeros, trail = record->KeepTrailingZeros;
    // A record that keeps neither kind of zero shows both Suppress boxes ticked, since each
    // follows its own flag.
    zeros[KeepBoth].SetButtonState(0, lead && trail);
    zeros[SuppressLeading].SetButtonState(0, !lead);
    zeros[SuppressTrailing].SetButtonState(0, !trail);
}

void Form_DlgNCDrill::OnRadioChanged(MyBaseComp* sender, int index, bool state, int)
{
    if (sender == &toolChange && index == 0) record->UseToolChange = state;
    else if (sender == &mirror && index == 0) record->Mirror = state;
    else if (sender == &GetScripts()) StoreScripts(sender, index, state);
    else if (sender == &units && state) record->Metric = index == 1;
    else if ((sender == &formats[0] || sender == &formats[1]) && state && index >= 0 && index < 3)
    {
        const int row = sender == &formats[0] ? 0 : 1;
        // The two rows are separate widgets, so the other row is cleared by hand; otherwise two
        // formats would appear chosen.
        for (int k = 0; k < 3; ++k) formats[(size_t) (1 - row)].SetButtonState(k, false);
        otherFormat.SetButtonState(0, false);
        record->IntegerDigits = formatDigits[row][index][0];
        record->DecimalDigits = formatDigits[row][index][1];
    }
    else if (sender == &otherFormat)
    {
        // A lone button is a check box: a second click would leave no format
        // shown although the record keeps one.
        otherFormat.SetButtonState(0, true);
        for (auto& row : formats)
            for (int k = 0; k < 3; ++k) row.SetButtonState(k, false);
        // These are the digits saved in Build, since the record may have held one of the six
        // formats in between.
        record->IntegerDigits = otherDigits[0];
        record->DecimalDigits = otherDigits[1];
    }
    else if (state)
    {
        for (int z = 0; z < 3; ++z)
        {
            if (sender != &zeros[(size_t) z]) continue;
            // Suppress leading clears KeepLeadingZeros and sets KeepTrailingZeros; Keep both
            // differs from each Suppress index and so sets the two flags.
            record->KeepLeadingZeros = z != SuppressLeading;
            record->KeepTrailingZeros = z != SuppressTrailing;
            for (int other = 0; other < 3; ++other)
                if (other != z) zeros[(size_t) other].SetButtonState(0, false);
        }
    }
}
