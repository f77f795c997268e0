#pragma once
// Shared by the machine-dialog tests: the settings defaults, a global
// interpreter published for the dialogs to change, and user-style input to
// the widgets (the notifications a user change makes).
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "settings/widgets/MySlider.h"
#include "core/SettingsData.h"
#include "core/CoreInstances.h"
#include <gtest/gtest.h>
#include <memory>

namespace DialogTest
{
struct GlobalInterpreter : ::testing::Test
{
    std::unique_ptr<Interpreter::InterpCls> interp;
    Interpreter::InterpCls* saved = nullptr;
    SettingsData savedSettings{};

    void SetUp() override
    {
        static const bool loaded = (SettingsData::Load(), true);
        (void)loaded;
        savedSettings = SettingsDataInstance;
        InitCodeTables();
        interp = std::make_unique<Interpreter::InterpCls>();
        interp->Init(nullptr, nullptr, nullptr);
        saved = Interpreter::InterpreterInstance;
        Interpreter::InterpreterInstance = interp.get();
    }
    void TearDown() override
    {
        Interpreter::InterpreterInstance = saved;
        SettingsDataInstance = savedSettings;
    }
    ProgramTransform& Transform() { return interp->transform; }
};

/// Types `value` into the slider as a user would (the form hears it).
inline void UserSets(MySlider& slider, double value)
{
    slider.MySliderBase::SetValue(value, juce::sendNotificationSync);
}

/// X and Y of the point (x, y, 0) after the matrix `t` applies.
inline std::pair<double, double> Map(const ProgramTransform& t, double x, double y)
{
    AxisVec p;
    p.SetXYZ(x, y, 0);
    const AxisVec q = t.Forward(p);
    return {q.Get(0), q.Get(1)};
}
}
