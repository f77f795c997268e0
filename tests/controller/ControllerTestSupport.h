#pragma once
// Shared set-up of the controller tests: default settings, the trivial
// kinematics and a control-word holder standing where the engine will be, as
// the start-up sequence would install them.
#include <gtest/gtest.h>
#include "controller/ControllerInstances.h"
#include "controller/ControllerSettings.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "kinematics/KinematicsInstances.h"
#include "kinematics/Kinematics_Trivial.h"
#include "record/MotionCtrl.h"
#include <algorithm>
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
        HandIn();
        ControllerSettings::Reports::Set(&report);
        KinematicsInstanceReplace(new Kinematics_Trivial());
        MotionCtrlInstance = &ctrl;
    }
    void TearDown() override
    {
        MotionCtrlInstance = nullptr;
        KinematicsInstanceReplace(nullptr);
        ControllerSettings::Reports::Set(nullptr);
    }

    /// Hands the record's settings to the controller link, as the
    /// application does after every change of them.
    static void HandIn() { ControllerSettings::HandIn(ControllerSettings::From(SettingsDataInstance)); }

    /// What the link reports goes into the record, as the application's does.
    struct RecordReport : ControllerSettingsReport
    {
        void ControllerOpened(int32_t firmware, int32_t serial) override
        {
            SettingsDataInstance.firmware = firmware;
            SettingsDataInstance.serial = serial;
        }
        void SimulatorPosition(const double (&position)[9], const double (&backlash)[9]) override
        {
            std::copy(std::begin(position), std::end(position), SettingsDataInstance.simPosition);
            std::copy(std::begin(backlash), std::end(backlash), SettingsDataInstance.simBacklash);
            HandIn();
        }
    } report;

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
