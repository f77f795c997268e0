// The simulator's trace: the points and calls of a run on the simulated
// controller, in the cycle that consumed each request and in the order the
// requests were made.
#include "ControllerTestSupport.h"
#include "controller/ControllerSim.h"
#include "fakes/SimTraceRecorder.h"
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
namespace fs = std::filesystem;

std::vector<std::string> Lines(const fs::path& p)
{
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

long long CycleOf(const std::string& line)
{
    return std::atoll(line.c_str() + (line.rfind("cycle=", 0) == 0 ? 6 : 0));
}

class SimTraceRecorderTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        dir = fs::temp_directory_path() / ("vt_simtrace_" + std::to_string(::getpid()));
        fs::create_directories(dir);
        trace = std::make_unique<SimTraceRecorder>((dir / "p.csv").string(), (dir / "c.txt").string(), nullptr);
    }
    void TearDown() override
    {
        state.Close();
        trace.reset();
        fs::remove_all(dir);
        ControllerTest::TearDown();
    }
    void OpenSim(double cycleTime)
    {
        SettingsDataInstance.cycleTime = cycleTime;
        HandIn();
        ASSERT_TRUE(trace->Open());
        auto made = std::make_unique<ControllerSim>(state);
        sim = made.get();
        sim->SetObserver(trace.get());
        state.OpenWith(std::move(made));
        ASSERT_TRUE(state.IsConnected());
    }
    /// Stops the simulator's thread first: nothing reaches the trace after it.
    void Finish()
    {
        state.Close();
        ASSERT_TRUE(trace->Close());
    }

    fs::path dir;
    std::unique_ptr<SimTraceRecorder> trace;   ///< outlives the simulator
    ControllerState state;
    ControllerSim* sim = nullptr;
};

// An End and an immediate output made while points still wait in the queue
// come after those points, in the cycle the last of them ran, as they do on
// the recording controller's clock.
TEST_F(SimTraceRecorderTest, RequestsNotQueuedFollowTheQueuedOnesMadeBeforeThem)
{
    OpenSim(0.004);
    for (int slot = 0; slot < 3; ++slot)
    {
        const int32_t steps[9] = { 100 * (slot + 1) };
        ASSERT_EQ(state.MovePoint(slot, steps, nullptr, 0, 1.0f, 1.0f), 1);
    }
    state.End();
    state.Output(3, 2, 1, true);
    ASSERT_TRUE(WaitFor([&] { return sim->FreePlaces() == 9; }));
    Finish();

    const auto points = Lines(dir / "p.csv");
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0], "cycle,slot,line,X,Y,Z,A,B,C,U,V,W");
    for (size_t k = 2; k < points.size(); ++k) EXPECT_LT(CycleOf(points[k - 1]), CycleOf(points[k]));
    const double stepsPerUnit = SettingsDataInstance.motorStepsPerUnit[0];
    char x[32];
    std::snprintf(x, sizeof x, ",%.6f,", 300 / (stepsPerUnit != 0 ? stepsPerUnit : 1.0));
    EXPECT_NE(points[3].find(x), std::string::npos) << points[3];

    const auto calls = Lines(dir / "c.txt");
    ASSERT_EQ(calls.size(), 2u);
    const std::string last = "cycle=" + std::to_string(CycleOf(points[3]));
    EXPECT_EQ(calls[0], last + " End");
    EXPECT_EQ(calls[1], last + " Output slot=3 line=-1 pin=2 value=1 immediate=1");
}

// An emergency stop empties the queue: what waited there never runs, and a
// request held behind it is written at once, before the stop.
TEST_F(SimTraceRecorderTest, AnEmergencyStopReleasesWhatWaitedBehindTheDiscardedRequests)
{
    OpenSim(0.5);
    for (int slot = 0; slot < 3; ++slot) ASSERT_EQ(state.SendMarker(slot), 1);
    state.Flush(3);
    state.EmergencyStop(true);
    state.EmergencyStop(false);
    Finish();

    const auto calls = Lines(dir / "c.txt");
    ASSERT_EQ(calls.size(), 3u);
    for (const std::string& line : calls) EXPECT_EQ(line.find("SendMarker"), std::string::npos) << line;
    EXPECT_NE(calls[0].find(" Flush slot=3 line=-1"), std::string::npos) << calls[0];
    EXPECT_NE(calls[1].find(" EmergencyStop on=1"), std::string::npos) << calls[1];
    EXPECT_NE(calls[2].find(" EmergencyStop on=0"), std::string::npos) << calls[2];
}
}
