/*
 * Shows the jog speed setting and changes it through a command, so the panel keeps no speed of its
 * own. A double click opens an editor that reports back through changeListenerCallback; there the
 * text is converted, the command is run, and the header is refreshed from the setting. The icon
 * click deals with the pad instead, stopping any running jog before it opens one.
 */
#include "gui/panels/Comp_JogPanel.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandInstances.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "core/Units.h"
#include "gui/panels/Comp_Jog.h"
#include "gui/panels/Comp_Panel_Editor.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <cmath>
#include <limits>

namespace
{
const juce::MemoryBlock& CrossIcon()
{
    // Four arrows leave the centre of a 40 x 40 square, one towards each side. The data is built
    // once, so the pointer and size taken from separate calls belong to the same block.
    static const juce::MemoryBlock data = [] {
        juce::Path p;
        p.addArrow({ 20.0f, 20.0f, 20.0f, 0.0f }, 4.0f, 10.0f, 8.0f);
        p.addArrow({ 20.0f, 20.0f, 20.0f, 40.0f }, 4.0f, 10.0f, 8.0f);
        p.addArrow({ 20.0f, 20.0f, 0.0f, 20.0f }, 4.0f, 10.0f, 8.0f);
        p.addArrow({ 20.0f, 20.0f, 40.0f, 20.0f }, 4.0f, 10.0f, 8.0f);
        juce::MemoryOutputStream out;
        p.writePathToStream(out);
        return out.getMemoryBlock();
    }();
    return data;
}
}

Comp_JogPanel::Comp_JogPanel()
{
    SetIcon(42, static_cast<const char*>(CrossIcon().getData()), (int) CrossIcon().getSize(), GetTextColour(), 1.0f);
    SetDecimals(juce::jmax(SettingsDataInstance.displayNumberOfDecimals - 1, 0));
    SetValue(0.0);
    SetListener(this);
}

void Comp_JogPanel::UpdateState()
{
    Comp_BasePanel::UpdateState();
    // The setting is per second and the header per minute: 25 is shown as 1500 in millimetres.
    const double perMinute = 60.0 * SettingsDataInstance.jogSpeed;
    SetValue(Units::ToShown(perMinute, Units::IsInch(SettingsDataInstance.units)));
}

void Comp_JogPanel::PanelIconClicked(Comp_BasePanel*)
{
    double speed = 0;
    // Only the direction bits matter here; the speed is fetched because the call asks for a place
    // to put it.
    if (MotionEngineInstance != nullptr && MotionEngineInstance->GetJogDir(&speed) != 0)
        MotionEngineInstance->Jog(0, 0);
    if (SettingsDataInstance.displayJogPanel != 0) return;
    // The box owns the pad; the panel does not listen to it, so the panel
    // may go away while the box is open.
    auto pad = std::make_unique<Comp_Jog>();
    pad->setName("Jog");
    // The height decides the layout: 120 gives buttons of (120 - 20) / 3 = 33. The width is only a
    // start, as the pad sets its own to fit its groups.
    pad->setSize(500, 120);
    juce::CallOutBox::launchAsynchronously(std::move(pad), getScreenBounds(), nullptr);
}

void Comp_JogPanel::PanelDoubleClicked(Comp_BasePanel*)
{
    const int places = juce::jmax(SettingsDataInstance.displayNumberOfDecimals - 1, 0);
    // The editor opens with the speed as the header shows it, to the same number of decimals.
    auto editor = std::make_unique<Comp_Panel_Editor>(-1, CommandId::JogSpeedValue, FormatNumber(GetValue(), places));
    editor->addChangeListener(this);
    juce::CallOutBox::launchAsynchronously(std::move(editor), getScreenBounds(), nullptr);
}

double Comp_JogPanel::SpeedFromText(const juce::String& text, bool inch)
{
    double v = 0;
    // NaN marks unreadable text, because any number returned here would pass for a speed.
    if (!Comp_Panel_Editor::ReadNumber(text, false, v)) return std::numeric_limits<double>::quiet_NaN();
    double speed = Units::FromShown(v, inch) / 60.0;
    // Cuts rather than rounds: 1000 mm per minute is 16.66666... per second and becomes 16.6666.
    // Larger speeds skip the cut and go straight to the limits. A typed 0.5 gives 0.0083, which
    // the lower limit raises to 0.01.
    if (std::fabs(speed) < 200000.0) speed = std::trunc(speed * 10000.0) / 10000.0;
    // A speed at or below the smallest one is taken as the smallest one, not
    // as some default far faster than asked for.
    return juce::jlimit(0.01, 1000000.0, speed);
}

void Comp_JogPanel::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    auto* editor = dynamic_cast<Comp_Panel_Editor*>(source);
    if (editor == nullptr || editor->GetCommandId() != CommandId::JogSpeedValue) return;
    const bool inch = Units::IsInch(SettingsDataInstance.units);
    double speed = SpeedFromText(editor->GetText(), inch);
    if (!std::isfinite(speed))
    {
        // The editor stays open with the refusal, so the text can be corrected.
        editor->ShowRefusal(Translation::Tr("Not a number"));
        return;
    }
    if (CommandInstance != nullptr) CommandInstance->ExecuteCommand(CommandId::JogSpeedValue, &speed);
    // The command keeps it within the machine's maximum: show what it kept.
    SetValue(Units::ToShown(60.0 * SettingsDataInstance.jogSpeed, inch));
    editor->Close();
}
