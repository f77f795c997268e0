/*
 * Shows the interface settings in sliders and buttons and writes changes straight back to the
 * copy. The constructor fills the widgets first and connects the listener at the end. From then on
 * the two change handlers compare the source with the member widgets and store the value, either
 * through the VT_STORE macros, which look up the range by the field's name, or as a plain 1 or 0
 * for toggles. Button indexes tie both halves together: the caption order in the constructor must
 * match the fields picked in OnRadioChanged.
 */
#include "settings/pages/Form_Settings_02UserInterface.h"
#include "core/SettingsData.h"
#include "core/Units.h"
#include "settings/SettingsKeyLimits.h"
#include "settings/SettingsPageList.h"
#include "settings/pages/PageHelpers.h"
#include <algorithm>

namespace
{
// Registers the page during static initialisation. Captions sort by bytes and a space comes before
// a digit, so this page stands ahead of one whose caption starts with "022".
SettingsPageListStore<Form_Settings_02UserInterface> registration("02 User Interface");
}

Form_Settings_02UserInterface::Form_Settings_02UserInterface(Form_Settings* owner)
    : Form_SettingsBase(owner, "User Interface")
{
    using namespace PageHelpers;
    const SettingsData& d = *settings;
    // The inch branch converts the 100 and the last 0.1 of the other branch, to 3.937 and 0.0039,
    // but uses round inch steps of its own: 0.001, 0.01 and 0.2. Both branches hand over the
    // stored resolution unconverted.
    if (Units::IsInch(d.units))
        InitLength(*this, resolution, "Display Resolution:", UnitText(), 0, Units::MmToInch(100), 0.001, 0.01, 0.2,
                   Units::MmToInch(0.1), d.displayResolution);
    else
        InitLength(*this, resolution, "Display Resolution:", UnitText(), 0, 100, 0.01, 0.1, 2.0, 0.1,
                   d.displayResolution);
    InitSlider(refresh, "Display Refresh:", "ms", 50, 1000, 1, 10, 1000, 150, d.displayRefresh);
    InitSlider(refresh3D, "Display 3D Refresh:", "ms", 50, 2500, 1, 10, 1000, 250, d.display3DRefresh);
    // The slider counts thousands. Integer division drops the remainder, so 2500999 shows as 2500.
    // The top of 2000000 stands for 2000000000, which still fits an int.
    InitSlider(lineLimit, "Line Limit:", "x1000", 0, 2000000, 1, 100, 10000, 2500, d.displayLineLimit / 1000);
    InitSlider(timeLimit, "Time Limit:", "s", 0, 3600, 1, 60, 3600, 60, d.displayTimeLimit);
    InitSlider(loopLimit, "Loop Limit:", "", 0, 1000000, 1, 10, 1000, 100, d.displayLoopLimit);
    InitSlider(menuSize, "Menu Size:", "pt", 16, 64, 1, 1, 64, 24, d.displayMenuSize);
    InitSlider(toolbarSize, "Toolbar Size:", "pt", 16, 128, 1, 1, 128, 42, d.displayToolbarSize);
    InitGroup(hints, "Toolbar Hints:", { "Hide", "Show" }, d.displayHint);
    InitGroup(spindleRPM, "Spindle RPM:", { "As Set", "From Index", "From Encoder" }, d.displaySpindleRPM);
    InitGroup(spindleCmd, "Spindle Command:", { "Native", "Uses M-Code" }, d.displaySpindleCmd);
    InitGroup(coolantCmd, "Coolant Command:", { "Native", "Uses M-Code" }, d.displayCoolantCmd);
    // Same order as the captions and as the fields array in OnRadioChanged. A flag shows as on
    // only when it equals 1; another value shows as off and stays in the copy until the button is
    // used.
    const int activeFlags[] = { d.displayStateGCodes, d.displayStateMCodes, d.displayStateOtherCodes };
    InitButtons(active, "Active:", { "G-Codes", "M-Codes", "Other" }, false,
                [&](int i) { return activeFlags[i] == 1; });
    InitButtons(jogPanel, "Jog Panel:", { "Fixed" }, false, [&](int) { return d.displayJogPanel == 1; });
    const int cross[] = { d.displayJogCrossXY, d.displayJogCrossUV };
    InitButtons(jogCross, "", { "XY Cross", "UV Cross" }, false, [&](int i) { return cross[i] == 1; });
    InitButtons(nativeDialogs, "Native File Dialogs:", { "Enable" }, false,
                [&](int) { return d.displayDialogNative == 1; });
    InitGroup(dialogApply, "Dialog Options:", { "OK/Cancel", "Apply/Close" }, d.displayDialogOptionApply);
    InitGroup(dialogModal, "", { "Non Modal", "Modal" }, d.displayDialogOptionModal);
    InitSlider(gcodeTextSize, "G-Code Text Size:", "pt", 15, 100, 1, 1, 100, 15, d.displayGCodeTextSize);
    InitSlider(handleSize, "Handle Size:", "", 1, 20, 1, 1, 20, 1, d.displayHandleSize);
    InitButtons(commandHistory, "Command History:", { "Enable" }, false,
                [&](int) { return d.displayCommandHistory == 1; });
    const int reload[] = { d.displayAutoReload1, d.displayAutoReload2 };
    // The first button has no caption: index 0 stands for displayAutoReload1, index 1 for
    // displayAutoReload2.
    InitButtons(autoReload, "Auto Reload:", { "", "Enable" }, false, [&](int i) { return reload[i] == 1; }, 40);
    autoReload.preferredWidth = 200;

    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &resolution, &refresh, &refresh3D, &lineLimit, &timeLimit, &loopLimit, &rule1, &menuSize, &toolbarSize,
             &hints, &rule2, &spindleRPM, &spindleCmd, &coolantCmd, &active, &jogPanel, &jogCross, &rule3,
             &nativeDialogs, &dialogApply, &dialogModal, &rule4, &gcodeTextSize, &handleSize, &rule5,
             &commandHistory, &autoReload })
    {
        addAndMakeVisible(c);
        // Comes after the values are set, so filling the widgets does not report to this page as a
        // user change. The cast crosses from the juce::Component base to the MyBaseComp base and
        // gives null for a component without one.
        if (auto* w = dynamic_cast<MyBaseComp*>(c)) w->SetListener(this);
    }
}

Form_Settings_02UserInterface::~Form_Settings_02UserInterface() = default;

// Stores the new value of the slider that reports it. The line limit is rounded to whole thousands
// before it is multiplied, so 2.4 stores 2000, not 2400, and shows as 2 when the page is opened
// again.
void Form_Settings_02UserInterface::OnDoubleChanged(MyBaseComp* source, double v)
{
    SettingsData* s = settings;
    if (source == &resolution)
        VT_STORE_DBL(s, displayResolution, PageHelpers::LengthFromDisplay(*this, resolution, s->displayResolution, v));
    else if (source == &refresh) VT_STORE_INT(s, displayRefresh, v);
    else if (source == &refresh3D) VT_STORE_INT(s, display3DRefresh, v);
    else if (source == &lineLimit) VT_STORE_INT(s, displayLineLimit, std::nearbyint(v) * 1000.0);
    else if (source == &timeLimit) VT_STORE_INT(s, displayTimeLimit, v);
    else if (source == &loopLimit) VT_STORE_INT(s, displayLoopLimit, v);
    else if (source == &menuSize)
    {
        VT_STORE_INT(s, displayMenuSize, v);
        // Derived from the size just stored, so it must follow the line that applies the range: 24
        // gives 20, and from 36 upwards the result stays at 32.
        s->displayMenuDlgSize = std::min(s->displayMenuSize - 4, 32);
    }
    else if (source == &toolbarSize) VT_STORE_INT(s, displayToolbarSize, v);
    else if (source == &gcodeTextSize) VT_STORE_INT(s, displayGCodeTextSize, v);
    else if (source == &handleSize) VT_STORE_DBL(s, displayHandleSize, v);
}

void Form_Settings_02UserInterface::OnRadioChanged(MyBaseComp* source, int index, bool state, int)
{
    SettingsData* s = settings;
    const int on = state ? 1 : 0;
    // A negative index names no button; further down it would reach before the fields array or
    // pass for the second button of a pair. The groups below also need state, since a button going
    // off would otherwise store its own index over the new choice.
    if (index < 0) return;
    // Radio groups store the index of the button turned on; toggles their state.
    if (state && source == &hints) VT_STORE_INT(s, displayHint, index);
    else if (state && source == &spindleRPM) VT_STORE_INT(s, displaySpindleRPM, index);
    else if (state && source == &spindleCmd) VT_STORE_INT(s, displaySpindleCmd, index);
    else if (state && source == &coolantCmd) VT_STORE_INT(s, displayCoolantCmd, index);
    else if (state && source == &dialogApply) VT_STORE_INT(s, displayDialogOptionApply, index);
    else if (state && source == &dialogModal) VT_STORE_INT(s, displayDialogOptionModal, index);
    else if (source == &active)
    {
        int* fields[] = { &s->displayStateGCodes, &s->displayStateMCodes, &s->displayStateOtherCodes };
        if (index < 3) *fields[index] = on;
    }
    else if (source == &jogPanel) s->displayJogPanel = on;
    else if (source == &jogCross) (index == 0 ? s->displayJogCrossXY : s->displayJogCrossUV) = on;
    else if (source == &nativeDialogs) s->displayDialogNative = on;
    else if (source == &commandHistory) s->displayCommandHistory = on;
    else if (source == &autoReload) (index == 0 ? s->displayAutoReload1 : s->displayAutoReload2) = on;
}
