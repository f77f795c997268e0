/*
 * Builds three columns of check boxes and sliders, each tied to one field of the opener's record,
 * so an edit lands in the record at once. The Build methods name fields by member pointer, and the
 * small Add helpers turn these into addresses inside the record. The same addresses later serve to
 * find a widget again, so the record must stay where it is while the form lives. Check box changes
 * come in through OnRadioChanged, which stores them and keeps the Holes box in step with Pads.
 */
#include "dialogs/Form_DlgGerber.h"

namespace
{
constexpr int dialogWidth = 750;
constexpr int sliderWidth = 140;
using G = ImportGerberOptions;
}

// The columns must exist before FollowPads runs, because it looks up the Holes box and uses it
// without a null test. Layout comes last, when all rows are known, and its result is the form's
// height.
Form_DlgGerber::Form_DlgGerber(ImportGerberOptions* r)
    : ImportOptionsForm("Gerber", dialogWidth, 3, &r->ScriptEnabled), record(r)
{
    BuildColumn1();
    BuildColumn2();
    BuildColumn3();
    FollowPads();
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
    // An empty caption marks a row that continues the group named above it, here the outputs.
    AddDoubleSlider(0, 100, "", 0, 1000000, 0.1, 100, 10000, 24000, &G::SpindleSpeed);
    AddCheck(0, 100, "", "Flood", 200, &G::UseFlood);
    AddCheck(0, 100, "", "Mist", 200, &G::UseMist);
    AddRule(0, 15);
    AddCheck(0, 100, "Use:", "Polygons", 200, &G::UsePolygons);
    AddCheck(0, 100, "", "Tracks", 200, &G::UseTracks);
    AddCheck(0, 100, "", "Pads", 75, &G::UsePads);
    // Holes shares the row of Pads: it starts at 175, which is the x of Pads, 100, plus its width
    // of 75.
    AddCheck(0, 175, "", "Holes", 75, &G::UsePadsWithHoles, true);
}

void Form_DlgGerber::BuildColumn2()
{
    // The order must match the texts in AddPadKinds, which pairs the two tables by index.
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
    // Passes is added directly instead of through AddIntSlider because it needs a minimum of 1, a
    // large step of 99 and a handle to the widget for switching off its default menu.
    MySlider& passes = AddSlider(1, 328, sliderWidth, "Passes:", 1, 100, 1, 1, 99, 1);
    passes.SetDefaultMenuEnabled(false);  // the passes have no default to go back to
    BindSlider(passes, &record->CutModePasses);
    AddDoubleSlider(1, 328, "Cut Height:", -1000000, 1000000, 0.001, 1, 100, -0.15, &G::CutModeCutHeight);
    AddCheck(1, 328, "Pause:", "", 120, &G::CutModePause);
    AddIntSlider(1, 328, "Tool:", 0, 10000, 3, &G::CutModeToolNumber);
    AddDoubleSlider(1, 328, "Diameter:", 0, 1000000, 0.001, 0.1, 10, 0.2, &G::CutModeToolDiameter);
}

void Form_DlgGerber::BuildColumn3()
{
    // Same order as the marking table: circle, rectangle, oval, polygon, other.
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

// Lays five boxes out in two columns: even indexes start a row at x, odd ones join that row at
// secondX. With x 328 and secondX 400, Circle is 72 wide and Rectangle sits beside it; Oval and
// Polygon follow, and Other has the third row to itself.
void Form_DlgGerber::AddPadKinds(int column, int x, int secondX, bool G::*const fields[5])
{
    static const char* const texts[5] = { "Circle", "Rectangle", "Oval", "Polygon", "Other" };
    for (int k = 0; k < 5; ++k)
        AddCheck(column, k % 2 == 0 ? x : secondX, "", texts[k], k % 2 == 0 ? secondX - x : 90, fields[k], k % 2 == 1);
}

void Form_DlgGerber::AddCheck(int column, int x, const char* caption, const char* text, int width,
                              bool G::*field, bool sameRow)
{
    // The base class works with plain bool addresses, so the member pointer is resolved against
    // the record here.
    ImportOptionsForm::AddCheck(column, x, caption, text, width, &(record->*field), sameRow);
}

void Form_DlgGerber::AddDoubleSlider(int column, int x, const char* caption, double minimum, double maximum,
                                     double interval, double step, double largeStep, double defaultValue,
                                     double G::*field)
{
    MySlider& w = AddSlider(column, x, sliderWidth, caption, minimum, maximum, interval, step, largeStep,
                            defaultValue);
    BindSlider(w, &(record->*field));
}

void Form_DlgGerber::AddIntSlider(int column, int x, const char* caption, double minimum, double maximum,
                                  double defaultValue, int G::*field)
{
    // Whole-number fields share an interval and step of 1 and a large step of 100.
    MySlider& w = AddSlider(column, x, sliderWidth, caption, minimum, maximum, 1, 1, 100, defaultValue);
    BindSlider(w, &(record->*field));
}

MyRadioButton* Form_DlgGerber::GetCheck(bool G::*field) const
{
    // The lookup goes by address, so it finds a box only if that field was given to AddCheck
    // before.
    return FindCheck(&(record->*field));
}

MySlider* Form_DlgGerber::GetSlider(double G::*field) const
{
    return FindSlider(&(record->*field));
}

MySlider* Form_DlgGerber::GetSlider(int G::*field) const
{
    return FindSlider(&(record->*field));
}

// Also called by the constructor, so a record that arrives with holes but no pads is corrected
// before it is shown. Ticking Pads again enables Holes but does not bring back its earlier tick.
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

void Form_DlgGerber::OnRadioChanged(MyBaseComp* sender, int index, bool state, int)
{
    if (index != 0) return;
    // The script list gets the first look at a change; when it takes the change, no field of the
    // record is to be stored here.
    if (StoreScripts(sender, index, state)) return;
    // Storing must come before FollowPads, which reads the new UsePads value from the record and
    // not from the box.
    StoreCheck(sender, state);
    if (sender == GetCheck(&G::UsePads)) FollowPads();
}
