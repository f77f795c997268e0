#include "gui/panels/Comp_Jog.h"
#include "gui/panels/Comp_JogButtonXY.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "gui/MainForm.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"

namespace
{
// Without a jog time-out the engine would never stop a lost jog itself;
// the pad still watches for the release at this period.
constexpr int WatchPeriodWithoutTimeout = 50;
}

Comp_Jog::Comp_Jog()
{
    Build();
}

Comp_Jog::~Comp_Jog()
{
    // The pad going away while a jog runs must not leave it running.
    if (held != nullptr) StopJog();
}

void Comp_Jog::Build()
{
    crossXY = SettingsDataInstance.displayJogCrossXY != 0;
    crossUV = SettingsDataInstance.displayJogCrossUV != 0;
    if (held != nullptr) StopJog();
    for (auto& g : groups)
        if (g != nullptr)
        {
            removeChildComponent(g.get());
            g.reset();
        }
    for (int axis = 0; axis < 9; ++axis)
    {
        // A cross serves its second axis too: that slot stays empty.
        const bool cross = (axis == 0 && crossXY) || (axis == 6 && crossUV);
        if ((axis == 1 && crossXY) || (axis == 7 && crossUV)) continue;
        if (cross) groups[(size_t) axis] = std::make_unique<Comp_JogButtonXY>();
        else groups[(size_t) axis] = std::make_unique<Comp_JogButtonV>();
        groups[(size_t) axis]->Init(axis, this);
        addAndMakeVisible(*groups[(size_t) axis]);
    }
    resized();
}

Comp_JogButtonV* Comp_Jog::GetGroup(int axis) const
{
    return axis >= 0 && axis < 9 ? groups[(size_t) axis].get() : nullptr;
}

void Comp_Jog::resized()
{
    for (auto& g : groups)
        if (g != nullptr) g->SetDisplayPosition(-1);
    const int s = (getHeight() - 20) / 3;
    const int rows = juce::jlimit(0, 9, SettingsDataInstance.displayNumberOfPosRows);
    int x = 10, used = 0;
    for (int i = 0; i < rows; ++i)
    {
        const int axis = SettingsDataInstance.displayAxisOrder[i];
        Comp_JogButtonV* g = GetGroup(axis);
        if (g != nullptr && g->GetDisplayPosition() < 0)
        {
            g->SetButtonSize(s);
            g->SetDisplayPosition(i);
            const int w = g->GetPreferredWidth();
            g->setBounds(x, 5, w, juce::jmax(0, getHeight() - 5));
            x += w;
            used += w;
        }
        if (rows <= 4 && axis >= 0)
        {
            x += 9;
            used += 9;
        }
    }
    for (auto& g : groups)
        if (g != nullptr) g->setVisible(g->GetDisplayPosition() >= 0);
    if (getWidth() != used + 20) setSize(used + 20, getHeight());
}

int Comp_Jog::RunningBits()
{
    double speed = 0;
    return MotionEngineInstance != nullptr ? MotionEngineInstance->GetJogDir(&speed) : 0;
}

void Comp_Jog::StartJog(const Comp_JogDrawableButton& b)
{
    if (MotionEngineInstance == nullptr) return;
    const SettingsData& s = SettingsDataInstance;
    // A press that cannot jog says why (a hold, a run) rather than nothing.
    if (const char* why = MotionEngineInstance->JogRefusal())
    {
        shownRefusal = Translation::Tr(why);
        MainForm::SetStatusText(shownRefusal);
    }
    if (b.IsStep())
    {
        MotionEngineInstance->JogStep(b.GetJogBits(), s.jogStep, s.jogSpeed);
        MotionEngineInstance->ClearJogStepHold();
        return;
    }
    MotionEngineInstance->Jog(b.GetJogBits(), s.jogSpeed);
    held = const_cast<Comp_JogDrawableButton*>(&b);
    startTimer(s.jogTimeout > 0 ? juce::jmax(1, s.jogTimeout / 4) : WatchPeriodWithoutTimeout);
}

void Comp_Jog::StopJog()
{
    held = nullptr;
    stopTimer();
    if (MotionEngineInstance != nullptr) MotionEngineInstance->Jog(0, 0);
}

void Comp_Jog::buttonStateChanged(juce::Button* button)
{
    auto* b = dynamic_cast<Comp_JogDrawableButton*>(button);
    if (b == nullptr) return;
    const int running = RunningBits();
    if (b->getState() == juce::Button::buttonDown)
    {
        pressed = b;
        if (running != 0 && running == b->GetJogBits() && !b->IsStep())
            StartJog(*b);
        else
        {
            if (running != 0) StopJog();
            StartJog(*b);
        }
    }
    // Released: also when the jog already ended (a hard stop ends it), so a
    // new press can jog again.
    else if (running != 0 || pressed == b)
    {
        if (pressed == b) pressed = nullptr;
        StopJog();
        // The refusal answered the press; let go, it no longer says what the
        // machine does (the log keeps it).
        if (shownRefusal.isNotEmpty()) MainForm::ClearStatusTextIf(shownRefusal);
        shownRefusal.clear();
    }
    sendChangeMessage();
}

void Comp_Jog::buttonClicked(juce::Button*)
{
    sendChangeMessage();
}

void Comp_Jog::WatchTick()
{
    if (RunningBits() == 0)
    {
        held = nullptr;
        stopTimer();
        return;
    }
    const juce::ModifierKeys mods = juce::ModifierKeys::getCurrentModifiersRealtime();
    const bool onlyLeft = mods.isLeftButtonDown() && !mods.isRightButtonDown() && !mods.isMiddleButtonDown();
    const bool stillHeld = held != nullptr && held->isDown() && onlyLeft && juce::Process::isForegroundProcess();
    if (!stillHeld)
    {
        StopJog();
        sendChangeMessage();
        return;
    }
    if (MotionEngineInstance != nullptr) MotionEngineInstance->JogKeepAlive();
}

void Comp_Jog::parentHierarchyChanged()
{
    if (held != nullptr && !isShowing()) StopJog();
}

void Comp_Jog::visibilityChanged()
{
    if (held != nullptr && !isShowing()) StopJog();
}
