// The recording controller of the test tools writes its points and calls
// files in the documented formats, on a virtual clock, and only whole files.
#include "ControllerTestSupport.h"
#include "fakes/RecordingController.h"
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing recording shows up as a
// mismatch with the expected text.
std::string Read(const fs::path& p)
{
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class RecordingControllerTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        // The process id keeps test programs running side by side apart. Tests within one process
        // reuse the name, which works because TearDown removes the folder.
        dir = fs::temp_directory_path() / ("vt_rec_" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        fs::remove_all(dir);
        ControllerTest::TearDown();
    }
    fs::path dir;
};

TEST_F(RecordingControllerTest, WritesPointsAndCallsOnTheVirtualClock)
{
    SettingsDataInstance.cycleTime = 0.01;
    // At 1000 steps per unit the step counts below read as thousandths: 1500 is written as
    // 1.500000 and -250 as -0.250000.
    for (int i = 0; i < 9; ++i) SettingsDataInstance.motorStepsPerUnit[i] = 1000;
    ControllerState state;
    auto made = std::make_unique<RecordingController>(state, (dir / "p.csv").string(), (dir / "c.txt").string());
    // Taken before the move, because the unique_ptr is empty afterwards. The pointer is used only
    // until state is closed.
    RecordingController* rec = made.get();
    std::vector<int64_t> hooked;
    rec->SetCycleHook([&](int64_t cycle) { hooked.push_back(cycle); });
    rec->SetSlotInfo([](int slot) {
        RecordingController::SlotInfo info;
        info.line = slot * 10;
        if (slot == 3) info.note = "Comment subtype=3";
        return info;
    });
    state.OpenWith(std::move(made));
    ASSERT_TRUE(state.IsConnected());
    EXPECT_GT(state.GetBufferAvail(), 0);

    const int32_t a[9] = { 1500, -250, 0, 90000, 0, 0, 0, 0, 1 };
    const int32_t b[9] = { 2000 };
    // Only points and delays take time here. This point runs in cycle 0 and moves the clock to 1,
    // where Flush and Delay are logged; 0.03 s at 0.01 s per cycle then uses up cycles 1 to 3, the
    // second point runs in cycle 4, and the calls after it are logged at 5.
    state.MovePoint(1, a, nullptr, 18, 1, 1);
    state.Flush(2);
    state.Delay(2, 0.03);          // three cycles of 10 ms
    state.MovePoint(2, b, nullptr, 18, 1, 1);
    state.SendMarker(3);
    state.Spindle(4, -1, false, 12000);
    state.Output(5, 2, 1, true);
    const uint8_t data[2] = { 0xab, 0x01 };
    state.ExtOut(6, 1, 0, data, 2);
    state.End();

    EXPECT_FALSE(fs::exists(dir / "p.csv")) << "visible before it is complete";
    EXPECT_EQ(rec->GetCycle(), 5);
    // The hook fires for the delay's cycles 1, 2 and 3 as well, not just for the two that carry a
    // point.
    EXPECT_EQ(hooked, (std::vector<int64_t> { 0, 1, 2, 3, 4 }));
    state.Close();

    EXPECT_EQ(Read(dir / "p.csv"),
              "cycle,slot,line,X,Y,Z,A,B,C,U,V,W\n"
              "0,1,10,1.500000,-0.250000,0.000000,90.000000,0.000000,0.000000,0.000000,0.000000,0.001000\n"
              "4,2,20,2.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000,0.000000\n");
    EXPECT_EQ(Read(dir / "c.txt"),
              "cycle=1 Flush slot=2 line=20\n"
              "cycle=1 Delay slot=2 line=20 seconds=0.030000\n"
              "cycle=5 SendMarker slot=3 line=30 record=Comment subtype=3\n"
              "cycle=5 Spindle slot=4 line=40 direction=-1 immediate=0 speed=12000.000000\n"
              "cycle=5 Output slot=5 line=50 pin=2 value=1 immediate=1\n"
              "cycle=5 ExtOut slot=6 line=60 port=1 bitMode=0 length=2 data=ab01\n"
              "cycle=5 End\n");
    EXPECT_FALSE(fs::exists(dir / "p.csv.tmp"));
}

TEST_F(RecordingControllerTest, APausedRunStillSeesTimePass)
{
    ControllerState state;
    auto made = std::make_unique<RecordingController>(state, "", "");
    RecordingController* rec = made.get();
    state.OpenWith(std::move(made));
    state.Update();
    EXPECT_EQ(rec->GetCycle(), 0);   // running or idle: polls take no time
    ctrl.SetCtrlPause();
    // Once paused, each of these two polls advances the clock by one cycle, so code that waits by
    // polling sees time move.
    state.Update();
    state.UpdateNow();
    EXPECT_EQ(rec->GetCycle(), 2);
}

TEST_F(RecordingControllerTest, AnUnwritableFolderFailsTheOpen)
{
    ControllerState state;
    // The subfolder is never created, so the points file has nowhere to go. OpenWith still returns
    // normally, and the failure has to be read from state.
    state.OpenWith(std::make_unique<RecordingController>(state, (dir / "missing" / "p.csv").string(), ""));
    EXPECT_FALSE(state.IsConnected());
    EXPECT_FALSE(state.GetOpenError().empty());
}
}
