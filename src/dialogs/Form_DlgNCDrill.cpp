#include "dialogs/Form_DlgNCDrill.h"
#include "import/drill/NCDrill2GCode.h"
#include "settings/widgets/WidgetTheme.h"

namespace
{
constexpr int dialogWidth = 500;
constexpr int rowGap = 6;
constexpr int formatDigits[2][3][2] = { { { 2, 3 }, { 2, 4 }, { 2, 5 } }, { { 4, 2 }, { 4, 3 }, { 4, 4 } } };

struct SliderSpec
{
    const char* caption;
    double minimum, maximum, interval, step, largeStep, defaultValue;
};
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

void Form_DlgNCDrill::DetectFormat(ImportNCDrillOptions& r)
{
    NCDrill2GCode reader;
    reader.SetDetectOnly(true);
    // An unreadable file keeps the stored format: nothing was detected.
    if (!reader.Convert(r)) return;
    r.Metric = reader.IsMetric();
    r.KeepLeadingZeros = reader.GetKeepLeadingZeros();
    r.KeepTrailingZeros = reader.GetKeepTrailingZeros();
    r.IntegerDigits = reader.GetIntegerDigits();
    r.DecimalDigits = reader.GetDecimalDigits();
}

Form_DlgNCDrill::Form_DlgNCDrill(ImportNCDrillOptions* r) : record(r)
{
    DetectFormat(*record);
    Build();
}

Form_DlgNCDrill::~Form_DlgNCDrill() = default;

double* Form_DlgNCDrill::SliderField(int index)
{
    double* fields[sliderCount] = { &record->FeedSpeed, &record->PlungeSpeed, &record->SafeHeight,
                                    &record->StartHeight, &record->CutHeight, &record->PCBSizeX,
                                    &record->PCBSizeY };
    return index >= 0 && index < sliderCount ? fields[index] : nullptr;
}

void Form_DlgNCDrill::Build()
{
    title.setText("NCDrill", juce::dontSendNotification);
    title.setFont(juce::Font(20.0f, juce::Font::bold));
    title.setColour(juce::Label::textColourId, WidgetTheme::LabelText());
    title.setJustificationType(juce::Justification::centredLeft);
    for (juce::Component* c : { (juce::Component*) &title, (juce::Component*) &topRule,
                                (juce::Component*) &bottomRule, (juce::Component*) &columnRule })
        addAndMakeVisible(c);

    for (int i = 0; i < sliderCount; ++i)
    {
        const SliderSpec& s = sliderSpecs[i];
        MySlider& w = sliders[(size_t) i];
        w.SetRange(s.minimum, s.maximum, s.interval, s.step, s.largeStep, s.defaultValue);
        w.SetValue(*SliderField(i));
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
    units.AddButton("Millimeters", record->Metric, true, 110);
    formatLabel.SetText("Format:");
    for (int row = 0; row < 2; ++row)
        for (int k = 0; k < 3; ++k)
        {
            const int* d = formatDigits[row][k];
            formats[(size_t) row].AddButton(juce::String(d[0]) + ":" + juce::String(d[1]),
                                            record->IntegerDigits == d[0] && record->DecimalDigits == d[1], true, 70);
        }
    zerosLabel.SetText("Leading/Trailing Zeroes:");
    zeros[KeepBoth].AddButton("Keep leading and trailing zeroes", false, false, 250);
    zeros[SuppressLeading].AddButton("Suppress leading zeroes", false, false, 250);
    zeros[SuppressTrailing].AddButton("Suppress trailing zeroes", false, false, 250);
    ShowZeros();
    scripts.AddButton("Enable Scripts", record->ScriptEnabled, false, 150);

    for (MyRadioButton* w : { &toolChange, &mirror, &units, &formats[0], &formats[1], &zeros[0], &zeros[1],
                              &zeros[2], &scripts })
    {
        w->SetListener(this);
        addAndMakeVisible(*w);
    }
    for (MyLabel* l : { &unitsLabel, &formatLabel, &zerosLabel }) addAndMakeVisible(*l);

    okButton.setButtonText("OK");
    cancelButton.setButtonText("Cancel");
    okButton.addListener(this);
    cancelButton.addListener(this);
    addAndMakeVisible(okButton);
    addAndMakeVisible(cancelButton);
    setSize(dialogWidth, 350);
}

void Form_DlgNCDrill::ShowZeros()
{
    const bool lead = record->KeepLeadingZeros, trail = record->KeepTrailingZeros;
    zeros[KeepBoth].SetButtonState(0, lead && trail);
    zeros[SuppressLeading].SetButtonState(0, !lead);
    zeros[SuppressTrailing].SetButtonState(0, !trail);
}

void Form_DlgNCDrill::OnDoubleChanged(MyBaseComp* sender, double value)
{
    for (int i = 0; i < sliderCount; ++i)
        if (sender == &sliders[(size_t) i]) *SliderField(i) = value;
}

void Form_DlgNCDrill::OnRadioChanged(MyBaseComp* sender, int index, bool state, int)
{
    if (sender == &toolChange && index == 0) record->UseToolChange = state;
    else if (sender == &mirror && index == 0) record->Mirror = state;
    else if (sender == &scripts && index == 0) record->ScriptEnabled = state;
    else if (sender == &units && state) record->Metric = index == 1;
    else if ((sender == &formats[0] || sender == &formats[1]) && state && index >= 0 && index < 3)
    {
        const int row = sender == &formats[0] ? 0 : 1;
        for (int k = 0; k < 3; ++k) formats[(size_t) (1 - row)].SetButtonState(k, false);
        record->IntegerDigits = formatDigits[row][index][0];
        record->DecimalDigits = formatDigits[row][index][1];
    }
    else if (state)
    {
        for (int z = 0; z < 3; ++z)
        {
            if (sender != &zeros[(size_t) z]) continue;
            record->KeepLeadingZeros = z != SuppressLeading;
            record->KeepTrailingZeros = z != SuppressTrailing;
            for (int other = 0; other < 3; ++other)
                if (other != z) zeros[(size_t) other].SetButtonState(0, false);
        }
    }
}

void Form_DlgNCDrill::buttonClicked(juce::Button* button)
{
    if (button == &okButton) CloseWindow(2);
    else if (button == &cancelButton) CloseWindow(1);
}

void Form_DlgNCDrill::CloseWindow(int result)
{
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>()) window->exitModalState(result);
}

void Form_DlgNCDrill::resized()
{
    title.setBounds(100, 0, 400, 22);
    topRule.setBounds(15, 33, 470, 4);
    int y1 = 45;
    auto row1 = [&y1](juce::Component& c, int width, int height) {
        c.setBounds(100, y1, width, height);
        y1 += height + rowGap;
    };
    for (int i = 0; i < Cut + 1; ++i) row1(sliders[(size_t) i], 140, sliders[(size_t) i].preferredHeight);
    row1(toolChange, 140, 22);
    row1(mirror, 140, 22);
    row1(sliders[SizeX], 140, sliders[SizeX].preferredHeight);
    row1(sliders[SizeY], 140, sliders[SizeY].preferredHeight);

    int y2 = 45;
    auto row2 = [&y2](juce::Component& c, int height) {
        c.setBounds(265, y2, 235, height);
        y2 += height + rowGap;
    };
    row2(unitsLabel, 20);
    row2(units, 22);
    row2(formatLabel, 20);
    row2(formats[0], 22);
    row2(formats[1], 22);
    row2(zerosLabel, 20);
    for (auto& z : zeros) row2(z, 22);

    const int bottom = juce::jmax(y1, y2) + 4;
    columnRule.setBounds(250, 40, 4, bottom - 40);
    bottomRule.setBounds(15, bottom + 2, 470, 4);
    scripts.setBounds(30, bottom + 12, 150, 26);
    okButton.setBounds(320, bottom + 12, 70, 26);
    cancelButton.setBounds(400, bottom + 12, 70, 26);
}
