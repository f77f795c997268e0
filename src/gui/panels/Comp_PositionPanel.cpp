/*
 * Shows one axis value with a limit marker and starts the zero and to-value commands for that
 * axis. On a refresh, UpdateState picks the source by mode, converts it to display units and fills
 * the base panel. A typed value runs the other way: OpenEditor starts with the shown number, the
 * editor's change message arrives in changeListenerCallback, and ApplyEditor checks the text,
 * converts it back to millimetres and executes the command. Commands go through CommandInstance,
 * which may be null.
 */
#include "gui/panels/Comp_PositionPanel.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandInstances.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/Axis.h"
#include "core/AxisVec.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "core/ThemeColourTable.h"
#include "core/Units.h"
#include "gui/panels/Comp_Panel_Editor.h"
#include "gui/panels/PanelIcons.h"
#include "interpreter/ports/GCodePanelView.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "motion/engine/WorkReadout.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "core/Tolerance.h"
#include <cmath>

namespace
{
int TextRole(int mode)
{
    switch (mode)
    {
        case Comp_PositionPanel::Work: return 3;
        case Comp_PositionPanel::Machine: return 2;
        case Comp_PositionPanel::Motors: return 1;
        case Comp_PositionPanel::GCode: return 0;
        default: return 4;
    }
}

using Translation::Tr;

bool CommandEnabled(int id)
{
    if (CommandInstance == nullptr) return false;
    // The enabled flag is stored in the item, so it is refreshed for this id before it is read.
    CommandInstance->RefreshStates(id, id);
    const CommandItem* item = CommandInstance->GetItem(id);
    return item != nullptr && item->enabled;
}

bool MachineMoving()
{
    double speed = 0;
    // A jog counts as moving even when the engine is not active; only the direction is tested, the
    // speed is not read.
    const bool engine = MotionEngineInstance != nullptr
                        && (MotionEngineInstance->IsEngineActive() || MotionEngineInstance->GetJogDir(&speed) != 0);
    return engine || Command::IsMachineBusy();
}
}

// The axis is clamped because it indexes the nine-entry position and limit arrays without further
// checks.
Comp_PositionPanel::Comp_PositionPanel(int axisIndex, int panelMode) : axis(juce::jlimit(0, 8, axisIndex)), mode(panelMode)
{
    SetTextColour(ThemeColourTable::Current(TextRole(mode)));
    const juce::MemoryBlock& letter = PanelIcons::AxisLetter(axis);
    SetIcon(38, static_cast<const char*>(letter.getData()), (int) letter.getSize(), ThemeColourTable::Current(4), 0.7f);
    SetDecimals(juce::jmax(0, SettingsDataInstance.displayNumberOfDecimals));
    SetMarkerShown(true);
}

juce::Colour Comp_PositionPanel::LimitColour(double position, double minimum, double maximum)
{
    // Equal limits leave no range to warn about. Otherwise the tolerance moves each end inwards:
    // with 0 to 100, a position at or below 0 plus the tolerance is red, and one at or above 100
    // minus it is crimson.
    if (minimum == maximum) return ThemeColourTable::Current(4);
    if (position <= minimum + Tolerance::SamePosition) return juce::Colour(0xFFFF0000u);
    if (position >= maximum - Tolerance::SamePosition) return juce::Colour(0xFFDC143Cu);
    return ThemeColourTable::Current(4);
}

void Comp_PositionPanel::ShowPosition(double shown, double markerValue, double minimum, double maximum)
{
    SetValue(shown);
    SetMarkerShown(true);
    SetMarkerValue(markerValue);
    SetMarkerMinimum(minimum);
    SetMarkerMaximum(maximum);
    // The accent follows markerValue, which is in the same units as the limits; the shown number
    // may be in inches or work coordinates.
    const juce::Colour accent = LimitColour(markerValue, minimum, maximum);
    if (accent != accentColour.colour) SetAccentColour(accent);
    repaint();
}

void Comp_PositionPanel::ShowGCodePosition(bool inch)
{
    // One factor scales position and extents alike, so the marker keeps its relative place: in
    // inch mode 50.8 mm shows as 2. Axes that are not linear keep factor 1.
    const double f = inch && Axis::IsLinear(axis) ? 1.0 / Units::MmPerInch : 1.0;
    const double shown = GCodePanelView::Current().GetSelectedPosition().axis[axis] * f;
    SetValue(shown);
    const GCode_Loader* loader = GCode_LoaderInstance;
    if (loader != nullptr && loader->IsLoaded())
    {
        SetMarkerShown(true);
        SetMarkerValue(shown);
        SetMarkerMinimum(loader->GetFeedMin().axis[axis] * f);
        SetMarkerMaximum(loader->GetFeedMax().axis[axis] * f);
    }
    else
    {
        SetMarkerShown(false);
        SetMarkerValue(0);
        SetMarkerMinimum(0);
        SetMarkerMaximum(0);
    }
    repaint();
}

void Comp_PositionPanel::UpdateState()
{
    Comp_BasePanel::UpdateState();
    // Four pages of nine panels: only those on screen read the machine.
    if (!isShowing()) return;
    const juce::Colour text = ThemeColourTable::Current(TextRole(mode));
    if (text != textColour.colour) SetTextColour(text);
    const bool inch = Units::IsInch(SettingsDataInstance.units);
    const auto toDisplay = [&](double mm) { return Units::ToShown(mm, inch && Axis::IsLinear(axis)); };
    if (mode == GCode)
    {
        ShowGCodePosition(inch);
        return;
    }
    // Without a controller state, or with an unknown mode, the panel shows zero and no marker
    // instead of an old reading.
    if (ControllerStateInstance == nullptr || (mode != Work && mode != Machine && mode != Motors))
    {
        SetValue(0.0);
        SetMarkerShown(false);
        SetMarkerValue(0);
        SetMarkerMinimum(0);
        SetMarkerMaximum(0);
        return;
    }
    const ControllerStatus s = ControllerStateInstance->Snapshot();
    const SettingsData& set = SettingsDataInstance;
    if (mode == Motors)
    {
        ShowPosition(toDisplay(s.motorPos[axis]), s.motorPos[axis], set.motorLimitNeg[axis], set.motorLimitPos[axis]);
        return;
    }
    double shown = s.machinePos[axis];
    if (mode == Work)
    {
        // The work readout takes the whole machine position, not a single axis, so all nine are
        // copied.
        AxisVec machine;
        for (int i = 0; i < 9; ++i) machine.axis[i] = s.machinePos[i];
        shown = WorkReadout::FromMachine(machine).axis[axis];
    }
    // In work mode too the marker gets the machine position, since the motion limits it is
    // compared with are machine coordinates.
    ShowPosition(toDisplay(shown), s.machinePos[axis], set.motionLimitNeg[axis], set.motionLimitPos[axis]);
}

void Comp_PositionPanel::buttonClicked(juce::Button* b)
{
    Comp_BasePanel::buttonClicked(b);
    if (b != &iconButton || CommandInstance == nullptr) return;
    // The command receives the address of this local copy, which is valid only until the method
    // returns.
    int index = axis;
    if (mode == Work && SettingsDataInstance.displayWorkPosBtnMode == 1)
        CommandInstance->ExecuteCommand(CommandId::WorkAxisToZero, &index);
    else if (mode == Machine && SettingsDataInstance.displayMachinePosBtnMode == 1)
        CommandInstance->ExecuteCommand(CommandId::AbsoluteAxisToZero, &index);
}

int Comp_PositionPanel::ValueCommand() const
{
    if (mode == Work) return CommandId::WorkToValue;
    return mode == Machine ? CommandId::AbsoluteToValue : CommandId::None;
}

Comp_Panel_Editor* Comp_PositionPanel::OpenEditor(int commandId)
{
    if (commandId == 0 || !CommandEnabled(commandId)) return nullptr;
    auto editor = std::make_unique<Comp_Panel_Editor>(axis, commandId, FormatNumber(GetValue(), decimals));
    editor->addChangeListener(this);
    // Taken before the move, which leaves `editor` empty. The box owns the object from then on, so
    // the returned pointer is only good while the box keeps it.
    Comp_Panel_Editor* shown = editor.get();
    juce::CallOutBox::launchAsynchronously(std::move(editor), getScreenBounds(), nullptr);
    return shown;
}

void Comp_PositionPanel::mouseDoubleClick(const juce::MouseEvent& e)
{
    Comp_BasePanel::mouseDoubleClick(e);
    OpenEditor(ValueCommand());
}

bool Comp_PositionPanel::ApplyEditor(Comp_Panel_Editor& editor)
{
    // A value set while the machine moves would be taken against a position
    // that is already gone.
    if (MachineMoving())
    {
        editor.ShowRefusal(Tr("Not while the machine runs"));
        return false;
    }
    double value = 0;
    if (!Comp_Panel_Editor::ReadNumber(editor.GetText(), SettingsDataInstance.displayDoEval != 0, value))
    {
        editor.ShowRefusal(Tr("Not a number"));
        return false;
    }
    // The text is in display units but the command gets millimetres, so 2 typed for a linear axis
    // in inch mode becomes 50.8.
    if ((mode == Work || mode == Machine) && Units::IsInch(SettingsDataInstance.units) && Axis::IsLinear(axis))
        value = Units::InchToMm(value);
    // Cuts to four decimals towards zero: 1.23456 becomes 1.2345 and -1.23456 becomes -1.2345.
    // Values of 200000 and more in size pass unchanged.
    if (std::fabs(value) < 200000.0) value = std::trunc(value * 10000.0) / 10000.0;
    Command::AxisValue record { axis, value };
    const int id = editor.GetCommandId();
    // The open call-out box counts as a dialog, which turns the command off:
    // it is closed before the command's rules are asked.
    editor.Close();
    // Asked again here because the command's state may have changed since the editor was opened.
    if ((id == CommandId::AbsoluteToValue || id == CommandId::WorkToValue) && CommandEnabled(id))
        CommandInstance->ExecuteCommand(id, &record);
    return true;
}

void Comp_PositionPanel::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    if (auto* editor = dynamic_cast<Comp_Panel_Editor*>(source)) ApplyEditor(*editor);
}

std::vector<int> Comp_PositionPanel::MenuCommands() const
{
    namespace C = CommandId;
    if (mode == Machine) return { C::AbsoluteAxisToZero, C::AbsoluteToValue };
    // None: a separator.
    if (mode == Work) return { C::WorkAxisToZero, C::WorkToValue, C::None, C::OffsetAxisToZero };
    return {};
}

void Comp_PositionPanel::RunMenuCommand(int id)
{
    if (id == CommandId::AbsoluteToValue || id == CommandId::WorkToValue)
    {
        // These two need a number first, so they go through the editor; the others run at once
        // with the axis index.
        OpenEditor(id);
        return;
    }
    int index = axis;
    if ((id == CommandId::AbsoluteAxisToZero || id == CommandId::WorkAxisToZero || id == CommandId::OffsetAxisToZero)
        && CommandInstance != nullptr)
        CommandInstance->ExecuteCommand(id, &index);
}

juce::PopupMenu Comp_PositionPanel::CreateMenu() const
{
    juce::PopupMenu menu;
    for (int id : MenuCommands())
    {
        const CommandItem* item = CommandInstance != nullptr ? CommandInstance->GetItem(id) : nullptr;
        // Tested before the null check so that a separator does not depend on whether id 0 has an
        // item.
        if (id == CommandId::None)
        {
            menu.addSeparator();
            continue;
        }
        if (item == nullptr) continue;
        const CommandItem* parent = CommandInstance->GetItem(item->parentId);
        const juce::String title = (parent != nullptr ? parent->displayText + "/" : juce::String()) + item->displayText;
        juce::PopupMenu::Item entry(title);
        entry.itemID = id;
        entry.isEnabled = item->enabled;
        entry.isTicked = item->ticked;
        entry.shortcutKeyDescription = item->shortcutText;
        menu.addItem(entry);
    }
    return menu;
}

void Comp_PositionPanel::mouseDown(const juce::MouseEvent& e)
{
    Comp_BasePanel::mouseDown(e);
    if (!e.mods.isRightButtonDown()) return;
    juce::PopupMenu menu = CreateMenu();
    // The menu call returns at once and the choice comes later, when the panel may be gone; the
    // safe pointer is then null. A result of 0 means nothing was chosen.
    juce::Component::SafePointer<Comp_PositionPanel> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withMousePosition(), [self](int chosen) {
        if (self != nullptr && chosen != 0) self->RunMenuCommand(chosen);
    });
}
