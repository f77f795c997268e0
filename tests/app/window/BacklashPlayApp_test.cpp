// A run started from the window begins from the backlash play the connected
// controller reports: the recording controller stands in for the machine,
// reports a play on X, and the run's first move towards plus takes it up
// before its first point; with no play reported it needs no compensation.
// Set VT_SHOT_DIR to keep screenshots.
#include "AppWindowTest.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "fakes/RecordingController.h"
#include <memory>
#include <mutex>
#include <vector>

namespace
{
/// Counts, per run (from its Begin), the compensation moves that came before
/// the run's first point, and all of them.
class PlayWatch final : public RecordingController
{
public:
    using RecordingController::RecordingController;

    struct Run
    {
        int begins = 0, points = 0, compensations = 0;
        std::vector<int> xBeforeFirstPoint;   ///< X of each compensation before the first point (steps)
    };
    Run Seen() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return run;
    }

    int32_t Begin(int32_t slot, const int32_t steps[axes], int32_t mode) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            run = Run();
            run.begins = 1;
        }
        return RecordingController::Begin(slot, steps, mode);
    }
    int32_t MovePoint(int32_t slot, const int32_t steps[axes], const int16_t* backlash, uint8_t flags, float velocity,
                      float acceleration) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++run.points;
        }
        return RecordingController::MovePoint(slot, steps, backlash, flags, velocity, acceleration);
    }
    int32_t MoveBacklash(int32_t slot, const int16_t backlash[axes]) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            ++run.compensations;
            if (run.points == 0) run.xBeforeFirstPoint.push_back(backlash[0]);
        }
        return RecordingController::MoveBacklash(slot, backlash);
    }

private:
    mutable std::mutex mutex;
    Run run;
};

class BacklashPlayApp : public AppWindowTest
{
protected:
    // X has 0.1 mm of backlash, compensated by the controller's moves.
    void PrepareProfile() override
    {
        SettingsDataInstance.motorBacklash[0] = 0.1;
        SettingsDataInstance.motorBacklashType = 1;
    }

    /// The program run from the toolbar to its end, as the watch saw it.
    PlayWatch::Run RunThroughTheWindow(PlayWatch& watch)
    {
        OpenProgram("there-and-back.nc", "G21 G90\nG1 X5 F600\nG1 X0\nM30\n");
        ClickToolbar(228);   // Run
        EXPECT_TRUE(PumpUntil([&watch] { return watch.Seen().begins > 0 && watch.Seen().points > 0; }, 10000))
            << "the run did not start";
        EXPECT_TRUE(PumpUntil([] { return Engine().GetState() == 0 && !Command::IsMachineBusy(); }, 20000))
            << "the run did not end";
        Pump(200);
        return watch.Seen();
    }
};
}

TEST_F(BacklashPlayApp, TheRunBeginsFromThePlayTheControllerReports)
{
    auto owned = std::make_unique<PlayWatch>(*ControllerStateInstance, std::string(), std::string());
    PlayWatch& watch = *owned;
    ControllerStateInstance->OpenWith(std::move(owned));
    ASSERT_TRUE(PumpUntil([] { return Command::IsControllerReady(); })) << "the recording controller did not open";

    // The play of X open, as a move towards minus leaves it: the first move
    // towards plus takes it up before its first point.
    watch.SetBacklashPlay(0, 0.1);
    ASSERT_TRUE(PumpUntil([] { return ControllerStateInstance->Snapshot().backlashPos[0] == 0.1; }));
    const PlayWatch::Run taken = RunThroughTheWindow(watch);
    Shot("backlash-play-run.png");
    ASSERT_EQ(taken.xBeforeFirstPoint.size(), 1u) << "the play reported was not taken up";
    EXPECT_EQ(taken.xBeforeFirstPoint[0], 0);

    // No play reported: nothing to take up, and one compensation fewer.
    watch.SetBacklashPlay(0, 0.0);
    ASSERT_TRUE(PumpUntil([] { return ControllerStateInstance->Snapshot().backlashPos[0] == 0.0; }));
    const PlayWatch::Run none = RunThroughTheWindow(watch);
    EXPECT_TRUE(none.xBeforeFirstPoint.empty()) << none.xBeforeFirstPoint.size();
    EXPECT_EQ(taken.compensations, none.compensations + 1);
    EXPECT_GT(none.points, 0);
}
