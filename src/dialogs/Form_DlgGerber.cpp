#include "dialogs/Form_DlgGerber.h"
#include "settings/widgets/WidgetTheme.h"
#include <cmath>

namespace
{
constexpr int dialogWidth = 750;
constexpr int rowGap = 6;
constexpr int sliderWidth = 140;
constexpr int columnTop = 45;
using G = ImportGerberOptions;
}

Form_DlgGerber::Form_DlgGerber(ImportGerberOptions* r) : record(r)
{
    title.setText("Gerber", juce::dontSendNotification);
    title.setFont(juce::Font(20.0f, juce::Font::bold));
    title.setColour(juce::Label::textColourId, WidgetTheme::LabelText());
    title.setJustificationType(juce::Justification::centredLeft);
    for (juce::Component* c : { (juce::Component*) &title, (juce::Component*) &topRule, (juce::Component*) &bottomRule,
                                (juce::Component*) &columnRules[0], (juce::Component*) &columnRules[1] })
        addAndMakeVisible(c);

    BuildColumn1();
    BuildColumn2();
    BuildColumn3();
    FollowPads();

    scripts.AddButton("Enable Scripts", record->ScriptEnabled, false, 150);
    scripts.SetListener(this);
    addAndMakeVisible(scripts);
    okButton.setButtonText("OK");
    cancelButton.setButtonText("Cancel");
    okButton.addListener(this);
    cancelButton.addListener(this);
    addAndMakeVisible(okButton);
    addAndMakeVisible(cancelButton);
    setSize(dialogWidth, Layout(false));
}

Form_DlgGerber::~Form_DlgGerber() = default;

void Form_DlgGerber::BuildColumn1()
{
    AddDoubleSlider(0, 100, "Feed Speed:", 0, 1000000, 0.1, 10, 500, 1500, &G::FeedSpeed);
    AddDoubleSlider(0, 100, "Plunge Speed:", 0, 1000000, 0.1, 10, 500, 100, &G::PlungeSpeed);
    AddDoubleSlider(0, 100, "Safe Height:", -1000000, 1000000, 0.001, 1, 100, 5, &G::SafeHeight);
    AddDoubleSlider(0, 100, "Start Height:", -1000000, 1000000, 0.001, 1, 100, 0, &G::StartHeight);
    AddCheck(0, 100, "Tool Change:", "", 200, &G::UseToolChange);
    AddCheck(0, 100, "Mirror:", "", 200, &G::Mirror);
    AddDoubleSlider(0, 100, "Size X:", 0, 1000000, 0.01, 1, 200, 0, &G::PCBSizeX);
    AddDoubleSlider(0, 100, "Size Y:", 0, 1000000, 0.01, 1, 200, 0, &G::PCBSizeY);
    AddRule(0, 15);
    AddCheck(0, 100, "Outputs:", "Spindle", 200, &G::UseSpindle);
    AddDoubleSlider(0, 100, "", 0, 1000000, 0.1, 100, 10000, 24000, &G::SpindleSpeed);
    AddCheck(0, 100, "", "Flood", 200, &G::UseFlood);
    AddCheck(0, 100, "", "Mist", 200, &G::UseMist);
    AddRule(0, 15);
    AddCheck(0, 100, "Use:", "Polygons", 200, &G::UsePolygons);
    AddCheck(0, 100, "", "Tracks", 200, &G::UseTracks);
    AddCheck(0, 100, "", "Pads", 75, &G::UsePads);
    AddCheck(0, 175, "", "Holes", 75, &G::UsePadsWithHoles, true);
}

void Form_DlgGerber::BuildColumn2()
{
    static bool G::*const mark[5] = { &G::MarkPadsCircle, &G::MarkPadsRectangle, &G::MarkPadsOval,
                                      &G::MarkPadsPolygon, &G::MarkPadsOther };
    AddLabel(1, 265, "Mark Pads:");
    AddPadKinds(1, 328, 400, mark);
    AddDoubleSlider(1, 328, "Cut Height:", -1000000, 1000000, 0.001, 1, 100, -0.15, &G::MarkPadsCutHeight);
    AddCheck(1, 328, "Pause:", "", 90, &G::MarkPadsPause);
    AddIntSlider(1, 328, "Tool:", 0, 10000, 1, &G::MarkPadsToolNumber);
    AddRule(1, 265);
    AddLabel(1, 265, "Cutting Path:");
    AddCheck(1, 328, "", "Isolation", 80, &G::CutModeIsolation);
    AddCheck(1, 408, "", "Centerline", 90, &G::CutModeCenterline, true);
    MySlider& passes = AddSlider(1, 328, "Passes:", 1, 100, 1, 1, 99, 1);
    passes.SetDefaultMenuEnabled(false);  // the passes have no default to go back to
    intSliders.push_back({ &passes, &G::CutModePasses });
    passes.SetValue(record->CutModePasses);
    AddDoubleSlider(1, 328, "Cut Height:", -1000000, 1000000, 0.001, 1, 100, -0.15, &G::CutModeCutHeight);
    AddCheck(1, 328, "Pause:", "", 120, &G::CutModePause);
    AddIntSlider(1, 328, "Tool:", 0, 10000, 3, &G::CutModeToolNumber);
    AddDoubleSlider(1, 328, "Diameter:", 0, 1000000, 0.001, 0.1, 10, 0.2, &G::CutModeToolDiameter);
}

void Form_DlgGerber::BuildColumn3()
{
    static bool G::*const drill[5] = { &G::DrillPadsCircle, &G::DrillPadsRectangle, &G::DrillPadsOval,
                                       &G::DrillPadsPolygon, &G::DrillPadsOther };
    AddLabel(2, 515, "Drill Pads:");
    AddPadKinds(2, 578, 650, drill);
    AddDoubleSlider(2, 578, "Cut Height:", -1000000, 1000000, 0.001, 1, 100, -3, &G::DrillPadsCutHeight);
    AddCheck(2, 578, "Pause:", "", 120, &G::DrillPadsPause);
    AddIntSlider(2, 578, "Tool:", 0, 10000, 2, &G::DrillPadsToolNumber);
    AddRule(2, 515);
    AddLabel(2, 515, "Clear Copper:");
    AddCheck(2, 578, "Enable:", "", 120, &G::ClearCopperEnabled);
    AddCheck(2, 578, "Outline:", "", 120, &G::ClearCopperOutline);
    AddDoubleSlider(2, 578, "Border:", 0, 100, 0.01, 1, 50, 0, &G::ClearCopperBorder);
    AddDoubleSlider(2, 578, "Cut Height:", -1000000, 1000000, 0.001, 1, 100, -0.15, &G::ClearCopperCutHeight);
    AddCheck(2, 578, "Pause:", "", 120, &G::ClearCopperPause);
    AddIntSlider(2, 578, "Tool:", 0, 10000, 4, &G::ClearCopperToolNumber);
    AddDoubleSlider(2, 578, "Diameter:", 0, 1000000, 0.001, 0.1, 10, 0.2, &G::ClearCopperToolDiameter);
}

void Form_DlgGerber::AddPadKinds(int column, int x, int secondX, bool G::*const fields[5])
{
    static const char* const texts[5] = { "Circle", "Rectangle", "Oval", "Polygon", "Other" };
    for (int k = 0; k < 5; ++k)
        AddCheck(column, k % 2 == 0 ? x : secondX, "", texts[k], k % 2 == 0 ? secondX - x : 90, fields[k], k % 2 == 1);
}

void Form_DlgGerber::AddCheck(int column, int x, const char* caption, const char* text, int width,
                              bool G::*field, bool sameRow)
{
    auto* w = new MyRadioButton();
    owned.add(w);
    w->AddButton(text, record->*field, false, width);
    w->SetCaption(caption);
    w->SetListener(this);
    addAndMakeVisible(*w);
    checks.push_back({ w, field });
    columns[column].push_back({ w, x, width, 22, sameRow });
}

MySlider& Form_DlgGerber::AddSlider(int column, int x, const char* caption, double minimum, double maximum,
                                    double interval, double step, double largeStep, double defaultValue)
{
    auto* w = new MySlider();
    owned.add(w);
    w->SetRange(minimum, maximum, interval, step, largeStep, defaultValue);
    w->SetCaption(caption);
    w->SetListener(this);
    addAndMakeVisible(*w);
    columns[column].push_back({ w, x, sliderWidth, w->preferredHeight, false });
    return *w;
}

void Form_DlgGerber::AddDoubleSlider(int column, int x, const char* caption, double minimum, double maximum,
                                     double interval, double step, double largeStep, double defaultValue,
                                     double G::*field)
{
    MySlider& w = AddSlider(column, x, caption, minimum, maximum, interval, step, largeStep, defaultValue);
    w.SetValue(record->*field);
    doubleSliders.push_back({ &w, field });
}

void Form_DlgGerber::AddIntSlider(int column, int x, const char* caption, double minimum, double maximum,
                                  double defaultValue, int G::*field)
{
    MySlider& w = AddSlider(column, x, caption, minimum, maximum, 1, 1, 100, defaultValue);
    w.SetValue(record->*field);
    intSliders.push_back({ &w, field });
}

void Form_DlgGerber::AddLabel(int column, int x, const char* text)
{
    auto* l = new MyLabel();
    owned.add(l);
    l->SetText(text);
    l->setFont(juce::Font(16.0f, juce::Font::bold));
    addAndMakeVisible(*l);
    columns[column].push_back({ l, x, 220, 20, false });
}

void Form_DlgGerber::AddRule(int column, int x)
{
    auto* r = new MySeparatorH();
    owned.add(r);
    addAndMakeVisible(*r);
    columns[column].push_back({ r, x, 220, 4, false });
}

MyRadioButton* Form_DlgGerber::GetCheck(bool G::*field) const
{
    for (const Check& c : checks)
        if (c.field == field) return c.widget;
    return nullptr;
}

MySlider* Form_DlgGerber::GetSlider(double G::*field) const
{
    for (const DoubleSlider& s : doubleSliders)
        if (s.field == field) return s.widget;
    return nullptr;
}

MySlider* Form_DlgGerber::GetSlider(int G::*field) const
{
    for (const IntSlider& s : intSliders)
        if (s.field == field) return s.widget;
    return nullptr;
}

void Form_DlgGerber::FollowPads()
{
    MyRadioButton* holes = GetCheck(&G::UsePadsWithHoles);
    if (!record->UsePads)
    {
        record->UsePadsWithHoles = false;
        holes->SetButtonState(0, false);
    }
    holes->setEnabled(record->UsePads);
}

void Form_DlgGerber::OnDoubleChanged(MyBaseComp* sender, double value)
{
    for (const DoubleSlider& s : doubleSliders)
        if (s.widget == sender) record->*s.field = value;
    for (const IntSlider& s : intSliders)
        if (s.widget == sender) record->*s.field = int(std::trunc(value));
}

void Form_DlgGerber::OnRadioChanged(MyBaseComp* sender, int index, bool state, int)
{
    if (index != 0) return;
    if (sender == &scripts) record->ScriptEnabled = state;
    for (const Check& c : checks)
        if (c.widget == sender) record->*c.field = state;
    if (sender == GetCheck(&G::UsePads)) FollowPads();
}

void Form_DlgGerber::buttonClicked(juce::Button* button)
{
    if (button == &okButton) CloseWindow(2);
    else if (button == &cancelButton) CloseWindow(1);
}

void Form_DlgGerber::CloseWindow(int result)
{
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>()) window->exitModalState(result);
}

int Form_DlgGerber::Layout(bool apply)
{
    int bottom = columnTop;
    for (auto& column : columns)
    {
        int y = columnTop, rowHeight = 0;
        for (const Place& p : column)
        {
            if (!p.sameRow)
            {
                y += rowHeight > 0 ? rowHeight + rowGap : 0;
                rowHeight = 0;
            }
            if (apply) p.component->setBounds(p.x, y, p.width, p.height);
            rowHeight = juce::jmax(rowHeight, p.height);
        }
        bottom = juce::jmax(bottom, y + rowHeight + rowGap);
    }
    if (apply)
    {
        title.setBounds(100, 0, 650, 22);
        topRule.setBounds(15, 33, 720, 4);
        columnRules[0].setBounds(250, 40, 4, bottom - 40);
        columnRules[1].setBounds(500, 40, 4, bottom - 40);
        bottomRule.setBounds(15, bottom + 2, 720, 4);
        scripts.setBounds(30, bottom + 12, 150, 26);
        okButton.setBounds(570, bottom + 12, 70, 26);
        cancelButton.setBounds(650, bottom + 12, 70, 26);
    }
    return bottom + 48;
}

void Form_DlgGerber::resized()
{
    Layout(true);
}
