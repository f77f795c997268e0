// The sample programs stay beside the program; a fresh profile holds no copy
// of them and knows no subroutine folder, so a program calling the sample
// subroutine o<square> is refused until its folder is listed in "G-Code
// Folders:" on the settings' "Program Options" page. Done through the
// settings dialog as the user manual says, the program then runs its square
// in the window, and vtrun finds it from the same profile. Set VT_SHOT_DIR to
// keep screenshots.
#include "WindowDriving.h"
#include "ProcessOutput.h"
#include "command/dispatch/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/CommandIds.h"
#include "core/SettingsData.h"
#include "gui/MainForm.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "settings/Form_Settings.h"
#include "settings/widgets/MyTextMulti.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace
{
class SampleSubroutinesApp : public WindowDriving
{
protected:
    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }
    static double At(int axis) { return ControllerStateInstance->Snapshot().machinePos[axis]; }

    /// The sample subroutines' folder beside the program, as installed.
    static juce::File SampleSubs() { return juce::File(VT_APP_DIR).getChildFile("Samples/Sub"); }

    /// Starts the loaded program from the toolbar and follows the machine
    /// until it rests: the largest X and Y and the lowest Z it reached.
    struct Reach { double maxX = -1e9, maxY = -1e9, minZ = 1e9; };
    static Reach RunAndFollow()
    {
        Reach r;
        ClickToolbar(CommandId::ProgramStart);
        PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 3000);
        PumpUntil([&r] {
            r.maxX = std::max(r.maxX, At(0));
            r.maxY = std::max(r.maxY, At(1));
            r.minZ = std::min(r.minZ, At(2));
            return AtRest() || OpenAlert() != nullptr;
        }, 30000);
        return r;
    }

    std::string Vtrun(const juce::File& program, const juce::File& profile, int& status) const
    {
        return TestProcess::Output(std::string(VT_BIN_DIR) + "/vtrun run '" + program.getFullPathName().toStdString()
                                       + "' --profile '" + profile.getFullPathName().toStdString()
                                       + "' --controller record --points '"
                                       + dir.getChildFile("square.csv").getFullPathName().toStdString() + "' 2>&1",
                                   status);
    }
};
}

TEST_F(SampleSubroutinesApp, TheSampleSquareIsCalledOnceItsFolderIsListedInTheSettings)
{
    ASSERT_TRUE(SampleSubs().getChildFile("square.sub").existsAsFile()) << "the samples are not laid out";
    const juce::File profile = Command::GetProfileFolder();
    // Nothing of the samples is copied into the profile.
    EXPECT_EQ(profile.findChildFiles(juce::File::findFilesAndDirectories, true, "*.nc;*.sub;*.dxf").size(), 0);
    EXPECT_FALSE(profile.getChildFile("Samples").exists());

    const char* text = "G21 G90\nG0 X10 Y10 Z0\no<square> call [5] [-1]\nM30\n";
    const juce::File program = Program("square-call.nc", text);

    // A fresh profile: opening the program names the subroutine that is not
    // found, and the program cannot be started.
    ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady() && !Command::IsMachineBusy(); }));
    Cmd().Files().OpenFile(program);
    ASSERT_TRUE(PumpUntil([] { return OpenAlert() != nullptr; }, 10000)) << "the refusal was not shown";
    const juce::String why = OpenAlert()->getDescription();
    EXPECT_TRUE(why.contains("can not find 'sub' 'square'")) << why;
    Shot("square-not-found.png");
    ClickAlertButton("OK");
    Pump(500);
    EXPECT_FALSE(Cmd().GetItem(CommandId::ProgramStart)->enabled.load()) << "a program that cannot run may be started";
    EXPECT_NEAR(At(0), 0.0, 1e-6);

    // As the manual says: File > Settings ..., Program Options, the folder's
    // full path in "G-Code Folders:", OK.
    Form_Settings* form = OpenSettings();
    ASSERT_NE(form, nullptr);
    ASSERT_NE(OpenSettingsPage(*form, "50 Program Options"), nullptr);
    MyTextMulti* folders = nullptr;
    std::function<void(juce::Component&)> look = [&](juce::Component& c) {
        if (auto* t = dynamic_cast<MyTextMulti*>(&c); t != nullptr && t->GetCaptionLabel()->getText() == "G-Code Folders:")
            folders = t;
        for (juce::Component* child : c.getChildren())
            if (folders == nullptr) look(*child);
    };
    look(*form);
    ASSERT_NE(folders, nullptr) << "no G-Code Folders:";
    ClickToType(*folders);
    Type(*folders, SampleSubs().getFullPathName());
    EXPECT_EQ(folders->getText(), SampleSubs().getFullPathName());
    Shot("square-folder-listed.png");
    ClickCentre(form->GetOkButton());
    ASSERT_TRUE(PumpUntil([] { return !MainFormInstance->IsSettingsOpen(); }, 5000));

    // A program opened afterwards finds the subroutine and cuts its square.
    Open(program);
    const Reach cut = RunAndFollow();
    EXPECT_EQ(OpenAlert(), nullptr) << (OpenAlert() != nullptr ? OpenAlert()->getDescription() : "");
    ASSERT_TRUE(PumpUntil(AtRest, 10000));
    EXPECT_NEAR(cut.maxX, 15.0, 1e-6);
    EXPECT_NEAR(cut.maxY, 15.0, 1e-6);
    EXPECT_NEAR(cut.minZ, -1.0, 1e-6);
    EXPECT_NEAR(At(0), 10.0, 1e-6);
    EXPECT_NEAR(At(1), 10.0, 1e-6);
    EXPECT_NEAR(At(2), 0.0, 1e-6);
    Shot("square-cut.png");

    // vtrun with the same profile finds it too; with a fresh profile it does not.
    int status = 0;
    std::string out = Vtrun(program, profile, status);
    EXPECT_EQ(status, 0) << out;
    juce::StringArray rows;
    rows.addLines(dir.getChildFile("square.csv").loadFileAsString());
    Reach recorded;
    for (int i = 1; i < rows.size(); ++i)
    {
        juce::StringArray cells;
        cells.addTokens(rows[i], ",", "");
        if (cells.size() < 6) continue;
        recorded.maxX = std::max(recorded.maxX, cells[3].getDoubleValue());
        recorded.maxY = std::max(recorded.maxY, cells[4].getDoubleValue());
        recorded.minZ = std::min(recorded.minZ, cells[5].getDoubleValue());
    }
    EXPECT_NEAR(recorded.maxX, 15.0, 1e-6);
    EXPECT_NEAR(recorded.maxY, 15.0, 1e-6);
    EXPECT_NEAR(recorded.minZ, -1.0, 1e-6);
    const juce::File fresh = dir.getChildFile("fresh-profile");
    ASSERT_TRUE(fresh.createDirectory());
    out = Vtrun(program, fresh, status);
    EXPECT_NE(status, 0) << out;
    EXPECT_NE(out.find("'square'"), std::string::npos) << out;
}
