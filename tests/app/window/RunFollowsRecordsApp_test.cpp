// Programs written the way post-processors write them, run through the window
// on the simulator: Cycle Start clicked on the toolbar, the machine's position
// sampled while it runs. Every sample lies on the path of the program's
// records ("vtrun gcode" of the same file with the same tool table), in order,
// and the run ends where they end. Work offsets set by G10 and chosen on the
// line of a rapid, a tool length offset on the line of its first Z, a dwell on
// the line of each plunge in inches: each of these lost its line's move in a
// run once, and the machine cut at the wrong place.
#include "AppWindowTest.h"
#include "ProcessOutput.h"
#include "../../motion/RunTraceCheck.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "gui/GuiInstances.h"
#include "gui/gcodelist/Comp_GCode.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr const char* toolTable = "T1 D8.0 Z5.0\nT2 D6.0 Z12.0\nT3 D3.0 Z-4.0\n";
constexpr double blendTolerance = 0.01;
constexpr double slack = 0.001;

class RunFollowsRecordsApp : public AppWindowTest
{
protected:
    static constexpr int startId = 228;

    void PrepareProfile() override
    {
        const juce::File profile = Command::GetProfileFolder();
        ASSERT_TRUE(profile.createDirectory());
        ASSERT_TRUE(profile.getChildFile("ToolTable.txt").replaceWithText(toolTable));
        SettingsData& s = SettingsDataInstance;
        for (double& b : s.motionBlendTolerance) b = blendTolerance;
        // Steps this fine do not round the positions off the path.
        for (double& steps : s.motorStepsPerUnit) steps = 10000;
        // The second fixture lies beyond the default travel.
        for (int i = 0; i < 9; ++i)
        {
            s.motionLimitNeg[i] = s.motorLimitNeg[i] = -1000;
            s.motionLimitPos[i] = s.motorLimitPos[i] = 1000;
        }
    }

    static bool AtRest() { return MotionEngineInstance->GetState() == 0 && !Command::IsMachineBusy(); }

    static RunTraceCheck::Vec Position()
    {
        const ControllerStatus s = ControllerStateInstance->Snapshot();
        RunTraceCheck::Vec v;
        for (int i = 0; i < 9; ++i) v.v[i] = s.machinePos[i];
        return v;
    }

    /// The records of `program` as "vtrun gcode" writes them, with a profile
    /// holding the same tool table.
    RunTraceCheck::Path Records(const juce::File& program)
    {
        const juce::File profile = dir.getChildFile("records");
        EXPECT_TRUE(profile.createDirectory());
        EXPECT_TRUE(profile.getChildFile("ToolTable.txt").replaceWithText(toolTable));
        int status = 0;
        const std::string out = TestProcess::Output(std::string(VT_BIN_DIR) + "/vtrun gcode --profile '"
                                                        + profile.getFullPathName().toStdString() + "' '"
                                                        + program.getFullPathName().toStdString() + "' 2>&1",
                                                    status);
        EXPECT_EQ(status, 0) << out;
        return RunTraceCheck::ParseRecords(out);
    }

    /// Positions sampled from the click on Cycle Start until the machine is
    /// at rest again; each may lie as far along the path from the one before
    /// as the machine travels in between at its fastest. A message box on the
    /// way (the tool change's) is read into `boxes` and answered with OK, as
    /// the operator does.
    static std::vector<RunTraceCheck::Point> SampleRun(std::vector<juce::String>& boxes)
    {
        const double fastest = std::max(SettingsDataInstance.speedTraverse, SettingsDataInstance.speedTraverseABC) / 60.0;
        std::vector<RunTraceCheck::Point> out;
        const double t0 = juce::Time::getMillisecondCounterHiRes();
        double last = t0;
        EXPECT_TRUE(PumpUntil([] { return MotionEngineInstance->GetState() != 0; }, 3000)) << "no run started";
        while (juce::Time::getMillisecondCounterHiRes() - t0 < 120000)
        {
            RunTraceCheck::Point p;
            const double now = juce::Time::getMillisecondCounterHiRes();
            p.cycle = (long long) (now - t0);
            p.p = Position();
            p.reach = 1.5 * fastest * (now - last) / 1000.0 + 0.2;
            last = now;
            out.push_back(p);
            if (AtRest()) break;
            if (juce::AlertWindow* box = OpenAlert())
            {
                boxes.push_back(box->getName() + " " + box->getDescription());
                ClickAlertButton("OK");
                if (::testing::Test::HasFatalFailure()) break;
                PumpUntil([box] { return OpenAlert() != box; }, 3000);
            }
            Pump(10);
        }
        EXPECT_TRUE(AtRest()) << "the run did not end";
        return out;
    }
};

TEST_F(RunFollowsRecordsApp, PostProcessorProgramsRunWhereTheirRecordsSay)
{
    const juce::File folder = juce::File(VT_SHARED_DATA_DIR).getChildFile("gcode/post-style");
    for (const char* name : { "two-fixtures.nc", "engrave-dwell.ngc" })
    {
        SCOPED_TRACE(name);
        const juce::File program = folder.getChildFile(name);
        if (!program.existsAsFile()) GTEST_SKIP() << "no shared data at " << folder.getFullPathName();
        const RunTraceCheck::Path path = Records(program);
        ASSERT_TRUE(path.ended) << "the records end in an error: " << path.error;

        // The records begin at the machine's origin: so does the run.
        ASSERT_TRUE(PumpUntil(AtRest));
        TypeLine(CompGCodeInstance->GetMDI(), "G53 G0 Z0");
        ASSERT_TRUE(PumpUntil(AtRest));
        TypeLine(CompGCodeInstance->GetMDI(), "G53 G0 X0 Y0");
        ASSERT_TRUE(PumpUntil([] { return AtRest() && Position().Distance(RunTraceCheck::Vec()) < 1e-6; }, 30000));

        Open(program);
        ClickToolbar(startId);
        std::vector<juce::String> boxes;
        const std::vector<RunTraceCheck::Point> trace = SampleRun(boxes);
        Shot((juce::String("run-follows-records-") + name + ".png").toRawUTF8());
        ASSERT_GT(trace.size(), 50u);
        EXPECT_EQ(OpenAlert(), nullptr) << "the run ended in a message box";
        // Only the tool change asks anything of the operator.
        for (const juce::String& box : boxes) EXPECT_TRUE(box.contains("Change tool")) << box;

        const double tolerance = std::max(blendTolerance, path.largestBlend) + slack;
        const RunTraceCheck::Result r = RunTraceCheck::Follow(trace, path, tolerance, slack, true);
        EXPECT_TRUE(r.ok) << r.why << "\n(" << trace.size() << " samples, largest distance " << r.worst << " mm)";
    }
}
}
