#pragma once
// Shared set-up of the controller tests: default settings, the trivial
// kinematics and a control-word holder standing where the engine will be, as
// the start-up sequence would install them.
#include <gtest/gtest.h>
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "kinematics/KinematicsInstances.h"
#include "kinematics/Kinematics_Trivial.h"
#include "record/MotionCtrl.h"
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

class ControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SettingsData::Load();
        KinematicsInstanceReplace(new Kinematics_Trivial());
        MotionCtrlInstance = &ctrl;
    }
    void TearDown() override
    {
        MotionCtrlInstance = nullptr;
        KinematicsInstanceReplace(nullptr);
    }

    /// Polls `done` every millisecond for up to `ms`; true when it held.
    static bool WaitFor(const std::function<bool()>& done, int ms = 2000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end)
        {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    MotionCtrl ctrl;
};
