#include "gui/panels/Comp_JogPanel.h"
#include "core/SettingsData.h"
#include "gui/panels/Comp_Jog.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"

namespace
{
const juce::MemoryBlock& CrossIcon()
{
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
    const double perMinute = 60.0 * SettingsDataInstance.jogSpeed;
    SetValue(SettingsDataInstance.units == 1 ? perMinute / 25.4 : perMinute);
}

void Comp_JogPanel::PanelIconClicked(Comp_BasePanel*)
{
    double speed = 0;
    if (MotionEngineInstance != nullptr && MotionEngineInstance->GetJogDir(&speed) != 0)
        MotionEngineInstance->Jog(0, 0);
    if (SettingsDataInstance.displayJogPanel != 0) return;
    // The box owns the pad; the panel does not listen to it, so the panel
    // may go away while the box is open.
    auto pad = std::make_unique<Comp_Jog>();
    pad->setName("Jog");
    pad->setSize(500, 120);
    juce::CallOutBox::launchAsynchronously(std::move(pad), getScreenBounds(), nullptr);
}
