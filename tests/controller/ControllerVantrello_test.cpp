// The maker's controller against the fake controller on a loopback UDP socket:
// open and configure, moves and batches, lost and malformed replies, silence,
// e-stop and probe signals, data blocks.
#include "ControllerTestSupport.h"
#include "LogCapture.h"
#include "controller/ControllerVantrello.h"
#include "fakes/FakeUdpController.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>

namespace
{
constexpr uint32_t loopback = 0x0100007F;  // 127.0.0.1, first octet lowest

// The engine's control words while a run is in progress.
class RunningCtrl : public MotionCtrl
{
public:
    bool IsEngineActive() const override { return active; }
    bool active = true;
};

class VantrelloTest : public ControllerTest
{
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        MotionCtrlInstance = &running;
        state = std::make_unique<ControllerState>();
    }
    void TearDown() override
    {
        state.reset();
        ControllerTest::TearDown();
    }
    /// `reviveEveryMs` 0: the product's pace of asking a controller given
    /// up whether it answers again.
    bool OpenOn(FakeUdpController& f, int64_t reviveEveryMs = 0)
    {
        auto c = std::make_unique<ControllerVantrello>(*state, -1, loopback, uint16_t(f.Port()));
        if (reviveEveryMs > 0) c->SetReviveEveryMs(reviveEveryMs);
        state->OpenWith(std::move(c));
        return state->IsConnected();
    }
    ControllerDevice* Device() { return state->GetDevice(); }
    /// Another thread holds the state's mutex within 5 s.
    bool MutexTakenSoon()
    {
        return WaitFor([this] {
            if (! state->GetMutex().try_lock()) return true;
            state->GetMutex().unlock();
            return false;
        }, 5000);
    }
    int32_t Move(int slot, std::initializer_list<int32_t> steps, const int16_t* backlash = nullptr, uint8_t flags = 0)
    {
        int32_t p[9] = {};
        std::copy(steps.begin(), steps.end(), p);
        return state->MovePoint(slot, p, backlash, flags, 10.f, 100.f);
    }
    void Begin()
    {
        const int32_t zero[9] = {};
        ASSERT_EQ(state->Begin(0, zero, 0), 1);
    }

    RunningCtrl running;
    std::unique_ptr<ControllerState> state;
};
}

TEST_F(VantrelloTest, OpensConfiguresAndRunsMovesToTheFakesPositionInSteps)
{
    FakeUdpController fake;
    ASSERT_TRUE(fake.Ok());
    ASSERT_TRUE(OpenOn(fake)) << state->GetOpenError();
    const ControllerStatus s = state->Snapshot();
    EXPECT_EQ(s.kind, 258);
    EXPECT_EQ(s.serial, 1234);
    EXPECT_TRUE(s.firmwareAccepted);
    for (int arg = 2; arg <= 13; ++arg) EXPECT_EQ(fake.CountRequests(2, arg), 1) << "configuration block " << arg;
    EXPECT_EQ(fake.CountRequests(69, 1), 1);
    EXPECT_EQ(fake.CycleTicks(), 204000u);

    SettingsDataInstance.deviceMaxPacket = 5;
    HandIn();
    Begin();
    for (int i = 1; i <= 12; ++i) ASSERT_EQ(Move(1, { 10 * i, -3 * i }), 1);
    ASSERT_EQ(Move(1, { 40120, -36 }), 1);  // too far for a batch: the batch goes first
    ASSERT_EQ(Move(2, { 40130, -30 }), 1);
    ASSERT_EQ(state->Flush(3), 1);
    ASSERT_TRUE(WaitFor([&] { return fake.Idle(); }));
    int32_t pos[9];
    fake.Position(pos);
    EXPECT_EQ(pos[0], 40130);
    EXPECT_EQ(pos[1], -30);

    int entries = 0, singles = 0;
    for (const auto& r : fake.Requests())
        if (r.code == 32)
        {
            if (r.layout == 0) ++singles;
            else EXPECT_LE(r.batchEntries, 5);
            entries += r.batchEntries;
        }
    EXPECT_EQ(entries, 13);
    EXPECT_EQ(singles, 1);
}

// A controller made while another is current (as a tool does before handing
// it to the state) and one that never opened leave the current one's status
// alone: they do not hold the state's mutex.
TEST_F(VantrelloTest, AControllerThatIsNotOpenLeavesTheCurrentStatusAlone)
{
    state->Open(ControllerState::Simulation, 0, 0, "", 0, 0);
    ASSERT_TRUE(state->IsConnected());
    const int64_t opened = state->GetOpenTime();
    {
        ControllerVantrello idle(*state, -1, loopback, 1);
    }
    state->UpdateNow();
    EXPECT_TRUE(state->IsConnected());
    EXPECT_EQ(state->GetOpenTime(), opened);
    EXPECT_TRUE(state->Snapshot().firmwareAccepted);
}

TEST_F(VantrelloTest, BatchesHoldOneSlotAndAtMostTheLimitOfEntries)
{
    struct Case { int maxPacket; bool backlash; int expectedLargest; };
    for (const Case c : { Case { 1, false, 0 }, Case { 5, false, 5 }, Case { 20, false, 20 }, Case { 20, true, 11 } })
    {
        FakeUdpController fake;
        ASSERT_TRUE(OpenOn(fake));
        SettingsDataInstance.deviceMaxPacket = c.maxPacket;
        HandIn();
        Begin();
        const int16_t b[9] = {};
        for (int i = 1; i <= 30; ++i) ASSERT_EQ(Move(7, { i }, c.backlash ? b : nullptr), 1);
        ASSERT_EQ(Move(8, { 31 }, c.backlash ? b : nullptr), 1);
        ASSERT_EQ(state->Flush(9), 1);
        int largest = 0, singles = 0;
        for (const auto& r : fake.Requests())
            if (r.code == 32)
            {
                largest = std::max(largest, r.batchEntries);
                if (r.layout == 0) ++singles;
                else EXPECT_EQ(r.layout, c.backlash ? 1 : 2);
            }
        EXPECT_EQ(largest, c.expectedLargest) << "deviceMaxPacket " << c.maxPacket;
        if (c.maxPacket == 1) { EXPECT_EQ(singles, 31); }
        ASSERT_TRUE(WaitFor([&] { return fake.Idle(); }));
        int32_t pos[9];
        fake.Position(pos);
        EXPECT_EQ(pos[0], 31);
        state->Close();
    }
}

TEST_F(VantrelloTest, StepPeriodFollowsTheLargestDelta)
{
    struct Case { uint32_t largest, period; };
    for (const Case c : { Case { 0, 204000 }, Case { 1, 204000 }, Case { 500, 408 }, Case { 2000, 100 }, Case { 20000, 20 } })
        EXPECT_EQ(ControllerVantrello::StepPeriod(204000, c.largest), c.period) << c.largest;
}

TEST_F(VantrelloTest, LostWrongAndBusyRepliesAreRetriedAndCounted)
{
    FakeUdpController fake;
    ASSERT_TRUE(OpenOn(fake));
    std::lock_guard<std::recursive_mutex> g(state->GetMutex());
    ControllerDevice* d = Device();
    ASSERT_NE(d, nullptr);
    d->netWaitMs = 20;  // an ignored reply costs the rest of the waits
    ASSERT_EQ(ControllerDevice::ReadStatus(d), ControllerDevice::Accepted);
    const uint16_t freePlaces = d->StatusU16(8);
    ASSERT_GT(freePlaces, 0);
    const auto before = fake.Requests().size();
    fake.DropReplies(1);  // executed, but the reply is lost: the resend is a duplicate
    EXPECT_EQ(ControllerDevice::ReadStatus(d), ControllerDevice::Duplicate);
    EXPECT_EQ(d->DuplicateCnt, 1u);
    // The duplicate carries no status (its block is all zero): a link that
    // took it would see a full buffer and wait for room that is there.
    EXPECT_EQ(d->StatusU16(8), freePlaces);
    EXPECT_EQ(fake.Requests().size(), before + 1) << "the controller saw the request once";

    fake.WrongSequence(1);
    EXPECT_EQ(ControllerDevice::ReadStatus(d), ControllerDevice::Duplicate);
    fake.WrongChecksum(1);
    EXPECT_EQ(ControllerDevice::ReadStatus(d), ControllerDevice::Duplicate);
    fake.Busy(2);
    EXPECT_EQ(ControllerDevice::ReadStatus(d), ControllerDevice::Accepted);
    EXPECT_GE(d->RetriesSendCnt, 5u);
    EXPECT_TRUE(state->IsConnected());
}

TEST_F(VantrelloTest, ASilentControllerIsGivenUpWithinTheBoundAndClosed)
{
    FakeUdpController fake;
    ASSERT_TRUE(OpenOn(fake));
    {
        std::lock_guard<std::recursive_mutex> g(state->GetMutex());
        Device()->netWaitMs = 10;  // 12 x 12 x 10 ms
    }
    fake.SetSilent(true);
    const auto t0 = std::chrono::steady_clock::now();
    state->UpdateNow();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_FALSE(state->IsConnected());
    EXPECT_EQ(state->GetOpenTime(), 0);
    EXPECT_LT(ms, 3000);
    EXPECT_GE(ms, 12 * 12 * 10 - 50);
    EXPECT_EQ(state->SendMarker(1), 0) << "a closed controller sends nothing";
}

TEST_F(VantrelloTest, EStopRaisesAndReleasesOnlyItsOwnHardStop)
{
    FakeUdpController fake;
    ASSERT_TRUE(OpenOn(fake));
    fake.SetEStop(true);
    state->UpdateNow();
    EXPECT_EQ(running.GetCtrl(), MotionCmd::CtrlStopHardBegin);
    fake.SetEStop(false);
    state->UpdateNow();
    EXPECT_EQ(running.GetCtrl(), MotionCmd::CtrlNone);

    // A hard stop asked for by software survives the next poll.
    running.SetCtrlStopHardBegin();
    state->UpdateNow();
    EXPECT_EQ(running.GetCtrl(), MotionCmd::CtrlStopHardBegin);
}

TEST_F(VantrelloTest, AProbeTripCapturesPositionsAndSignalsTheEngineOnce)
{
    FakeUdpController fake;
    ASSERT_TRUE(OpenOn(fake));
    const int32_t at[9] = { 150, -250, 300 };
    fake.ArmProbe(at);
    Begin();
    ASSERT_EQ(state->Probe(4, 1), 1);
    ASSERT_TRUE(WaitFor([&] { state->UpdateNow(); return running.GetCtrlAbort() != 0; }));
    EXPECT_EQ(running.GetCtrlAbort(), 201u);
    const ControllerStatus s = state->Snapshot();
    EXPECT_TRUE(s.probed);
    EXPECT_DOUBLE_EQ(s.probePos[0], 150 / SettingsDataInstance.motorStepsPerUnit[0]);
    EXPECT_DOUBLE_EQ(s.probePos[1], -250 / SettingsDataInstance.motorStepsPerUnit[1]);

    // Idle engine: the flag changes nothing.
    running.TakeCtrlAbort();
    running.active = false;
    fake.ArmProbe(at);
    ASSERT_EQ(state->Probe(5, 1), 1);
    ASSERT_TRUE(WaitFor([&] { state->UpdateNow(); return fake.Idle(); }));
    state->UpdateNow();
    EXPECT_EQ(running.GetCtrlAbort(), 0u);
}

TEST_F(VantrelloTest, DataBlocksFillParametersUpToTheLastElement)
{
    auto interp = std::make_unique<Interpreter::InterpCls>();
    Interpreter::InterpreterInstance = interp.get();
    FakeUdpController fake;
    ASSERT_TRUE(OpenOn(fake));
    auto& params = interp->GetState().params;

    fake.OfferData(4999, 2, { 0x34, 0x12, 0xff, 0xff, 7, 0 });
    state->UpdateNow();
    EXPECT_EQ(params[4999], 0x1234);
    EXPECT_EQ(params[5000], 0xffff);

    // A full element area of 120 four-byte values arrives whole.
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < 120; ++i) for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t((i + 1000) >> (8 * k)));
    fake.OfferData(100, 4, bytes);
    state->UpdateNow();
    EXPECT_EQ(params[100], 1000);
    EXPECT_EQ(params[219], 1119) << "the last element of a full block is kept";
    Interpreter::InterpreterInstance = nullptr;
    state.reset();
}

TEST_F(VantrelloTest, ACycleAboveHalfASecondLeavesTheControllerClosed)
{
    FakeUdpController fake;
    SettingsDataInstance.cycleTime = 0.6;
    HandIn();
    EXPECT_FALSE(OpenOn(fake));
    EXPECT_EQ(fake.CountRequests(2, 2), 0);
    SettingsDataInstance.cycleTime = 0.001;
    HandIn();
}

TEST_F(VantrelloTest, ReopeningStartsWithAnEmptyBatch)
{
    FakeUdpController fake;
    ASSERT_TRUE(OpenOn(fake));
    SettingsDataInstance.deviceMaxPacket = 20;
    HandIn();
    Begin();
    ASSERT_EQ(Move(3, { 5 }), 1);  // pending in the batch
    ASSERT_TRUE(OpenOn(fake));
    Begin();
    ASSERT_EQ(Move(3, { 9 }), 1);
    ASSERT_EQ(state->Flush(4), 1);
    ASSERT_TRUE(WaitFor([&] { return fake.Idle(); }));
    int32_t pos[9];
    fake.Position(pos);
    EXPECT_EQ(pos[0], 9) << "nothing of the first connection's batch reached the controller";
}

TEST_F(VantrelloTest, AFullBufferIsWaitedForOnlyWithinABoundAndNeverAcrossAHardStop)
{
    FakeUdpController fake;
    auto c = std::make_unique<ControllerVantrello>(*state, -1, loopback, uint16_t(fake.Port()));
    c->SetSpaceTimeoutMs(300);
    state->OpenWith(std::move(c));
    ASSERT_TRUE(state->IsConnected());
    fake.SetStuck(true);
    state->UpdateNow();

    running.SetCtrlStopHardBegin();
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(state->SendMarker(1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(100));
    EXPECT_TRUE(state->IsConnected()) << "a stop is no lost connection";

    running.SetCtrlStopHardNone();
    t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(state->SendMarker(1), 0);
    const auto waited = std::chrono::steady_clock::now() - t0;
    EXPECT_GE(waited, std::chrono::milliseconds(300));
    EXPECT_LT(waited, std::chrono::milliseconds(2000));
    EXPECT_FALSE(state->IsConnected());
}

TEST_F(VantrelloTest, AnEmergencyStopDoesNotWaitBehindASlowExchange)
{
    FakeUdpController fake;
    ASSERT_TRUE(OpenOn(fake));
    {
        std::lock_guard<std::recursive_mutex> g(state->GetMutex());
        Device()->netWaitMs = 10;  // the silent exchange below lasts about 1.4 s
    }
    fake.SetSilent(true);
    std::atomic<bool> polled { false };
    std::thread poller([&] { state->UpdateNow(); polled = true; });
    // The poller holds the state's mutex for its whole exchange.
    ASSERT_TRUE(MutexTakenSoon());
    EXPECT_EQ(state->EmergencyStop(true), 1) << "handed to the exchange in progress";
    EXPECT_FALSE(polled) << "the stop waited for the exchange to end";
    EXPECT_EQ(running.GetCtrl(), MotionCmd::CtrlStopHardBegin);
    poller.join();
}

// A close, an open or a service caller that wants the mutex while the
// engine's status request waits out a silent controller (12 x 12 x 100 ms,
// 14.4 s) has it within one slice of that exchange; the request gives way
// without giving the controller up, and the next poll asks again.
TEST_F(VantrelloTest, ACloseOrAServiceRequestDoesNotWaitBehindASilentControllersRetries)
{
    FakeUdpController other;   // the controller a reopen chooses instead
    struct Case { const char* name; std::function<void(ControllerState&)> act; bool connectedAfter; };
    const Case cases[] = {
        { "close", [](ControllerState& s) { s.Close(); }, false },
        { "reopen", [&other](ControllerState& s) {
              s.OpenWith(std::make_unique<ControllerVantrello>(s, -1, loopback, uint16_t(other.Port())));
          }, true },
        { "service", [](ControllerState& s) { const auto hold = s.LockGivingWayFor(); }, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        FakeUdpController fake;
        ASSERT_TRUE(OpenOn(fake));
        fake.SetSilent(true);
        std::atomic<bool> polled { false };
        std::thread poller([&] { state->UpdateNow(); polled = true; });
        ASSERT_TRUE(MutexTakenSoon());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // into its retries
        const auto t0 = std::chrono::steady_clock::now();
        c.act(*state);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        std::printf("[ measured ] %s: had the controller %lld ms after asking\n", c.name, (long long) ms);
        EXPECT_LT(ms, 500) << "waited for the silent controller's retries";
        ASSERT_TRUE(WaitFor([&] { return polled.load(); }, 2000));
        poller.join();
        // Given way is not given up: the controller is kept where nobody
        // closed it.
        EXPECT_EQ(state->IsConnected(), c.connectedAfter);
        state->Close();
    }
}

// The search for the controller is made aside, without the state's mutex:
// found, the open takes the device it found and identifies it no second
// time; not found, the open fails at once; and a search that waits for a
// controller that does not answer is given up as soon as it is cancelled.
TEST_F(VantrelloTest, APreparedSearchIsTakenOverByTheOpenAndCanBeGivenUp)
{
    FakeUdpController fake;
    ASSERT_TRUE(fake.Ok());
    std::atomic<bool> cancel { false };
    auto found = std::make_unique<ControllerVantrello>(*state, -1, loopback, uint16_t(fake.Port()));
    ASSERT_TRUE(found->Prepare(cancel));
    EXPECT_FALSE(state->IsConnected()) << "the search leaves the state alone";
    const int identified = fake.CountRequests(1, 0);
    state->OpenWith(std::move(found));
    EXPECT_TRUE(state->IsConnected()) << state->GetOpenError();
    EXPECT_EQ(fake.CountRequests(1, 0), identified) << "identified a second time";
    state->Close();

    fake.SetSilent(true);
    auto silent = std::make_unique<ControllerVantrello>(*state, -1, loopback, uint16_t(fake.Port()));
    std::thread canceller([&cancel] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        cancel = true;
    });
    const auto began = std::chrono::steady_clock::now();
    EXPECT_FALSE(silent->Prepare(cancel));
    const auto took = std::chrono::steady_clock::now() - began;
    canceller.join();
    EXPECT_LT(took, std::chrono::seconds(2)) << "the search went on after it was given up";
    const auto opening = std::chrono::steady_clock::now();
    state->OpenWith(std::move(silent));
    EXPECT_FALSE(state->IsConnected());
    EXPECT_LT(std::chrono::steady_clock::now() - opening, std::chrono::milliseconds(500)) << "searched again under the mutex";
}

namespace
{
// Stands in for the engine: feeds one point per step of X while the
// controller has room, polls otherwise, every turn, until a hard stop or
// `stop`; each call takes the state's mutex as the engine's do.
class Feeder
{
public:
    Feeder(ControllerState& s, MotionCtrl& c) : state(s), ctrl(c), thread([this] { Run(); }) {}
    ~Feeder()
    {
        stop = true;
        thread.join();
    }
    std::atomic<bool> stop { false };

private:
    void Run()
    {
        int32_t x = 0;
        while (! stop)
        {
            if (ctrl.GetCtrl() < MotionCmd::CtrlStopHardBegin && state.GetBufferAvail() > 0)
            {
                int32_t p[9] = { x + 1 };
                if (state.MovePoint(1, p, nullptr, 0, 10.f, 100.f) != 0) ++x;
                else std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            else
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                state.Update();
            }
        }
    }
    ControllerState& state;
    MotionCtrl& ctrl;
    std::thread thread;
};

// The fake's position in X, sampled every millisecond for `ms`: when it last
// changed.
std::chrono::steady_clock::time_point LastMoved(FakeUdpController& fake, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int32_t last[9] = {};
    fake.Position(last);
    auto moved = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < end)
    {
        int32_t now[9] = {};
        fake.Position(now);
        if (now[0] != last[0]) moved = std::chrono::steady_clock::now();
        last[0] = now[0];
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return moved;
}
}

// Lost packets or busy answers while the machine moves: the stop goes out at once, ahead of
// the request the engine was repeating, and again every few milliseconds, so
// the machine stands still within 0.2 s; it counts as engaged only once the
// controller has reported it, also when every reply comes later than the
// next repetition. The exchanges keep the product's waits (0.1 s before the
// first repetition, up to 1.2 s).
TEST_F(VantrelloTest, AnEmergencyStopStandsTheMachineStillWhateverTheNetworkLoses)
{
    // Busy answers come 50 ms ahead of the stop, as the report had them: the
    // exchange in progress meets them first.
    struct Case { const char* fault; int count; int aheadMs = 0; };
    for (const Case c : { Case { "replies", 3 }, Case { "replies", 8 }, Case { "requests", 3 }, Case { "requests", 8 },
                          Case { "late", 30 }, Case { "busy", 3, 50 }, Case { "busy", 12, 50 }, Case { "busy", 50, 50 },
                          Case { "busy and lost", 12, 50 } })
    {
        SCOPED_TRACE(std::string(c.fault) + " " + std::to_string(c.count));
        running.SetCtrlStopHardNone();
        FakeUdpController fake;
        ASSERT_TRUE(OpenOn(fake));
        Begin();
        ASSERT_EQ(state->EmergencyStop(false), 1);
        Feeder feeder(*state, running);
        ASSERT_TRUE(WaitFor([&fake] {
            int32_t p[9] = {};
            fake.Position(p);
            return p[0] > 300;
        }, 5000)) << "the machine did not move";
        const std::string fault = c.fault;
        if (fault == "replies") fake.DropReplies(c.count);
        else if (fault == "requests") fake.DropRequests(c.count);
        else if (fault == "late") fake.DelayReplies(c.count);
        else fake.Busy(c.count);
        if (fault == "busy and lost") fake.DropReplies(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(c.aheadMs));
        const auto asked = std::chrono::steady_clock::now();
        state->EmergencyStop(true);
        const auto moved = LastMoved(fake, 1500);
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(moved - asked).count(), 200);
        EXPECT_TRUE(fake.EStop());
        EXPECT_TRUE(WaitFor([&] { return state->IsEStopEngaged(); }, 2000)) << "never confirmed";
        EXPECT_FALSE(state->IsEStopWaiting());
        EXPECT_TRUE(state->IsConnected()) << "a lost packet or a busy answer is no lost controller";
    }
}

// A controller that answers the stop but never reports it: not engaged, the
// stop goes out again and again, and the log and the status line say so once
// the bound has passed, not before; a late confirmation is said too.
TEST_F(VantrelloTest, AnEmergencyStopTheControllerDoesNotConfirmIsSentAgainAndSaidSo)
{
    LogCapture log("", "status: ");
    FakeUdpController fake;
    ASSERT_TRUE(OpenOn(fake));
    fake.SetEStopIgnored(true);
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(state->EmergencyStop(true), 0);
    Feeder feeder(*state, running);
    EXPECT_FALSE(state->IsEStopEngaged());
    EXPECT_TRUE(state->EStopAskedByProgram());
    const std::string late = "The controller has not confirmed the emergency stop within 0.5 s";
    auto said = [&log](const std::string& text) {
        for (const std::string& line : log.Lines())
            if (line.find(text) != std::string::npos) return true;
        return false;
    };
    ASSERT_TRUE(WaitFor([&] { return said(late); }, 3000));
    const auto after = std::chrono::steady_clock::now() - asked;
    EXPECT_GE(after, std::chrono::milliseconds(ControllerState::estopConfirmBoundMs - 2));  // the state counts whole ms
    EXPECT_LT(after, std::chrono::milliseconds(ControllerState::estopConfirmBoundMs + 300));
    EXPECT_TRUE(said("status: " + late)) << "not on the status line";
    EXPECT_FALSE(state->IsEStopEngaged());
    EXPECT_GE(fake.CountRequests(3, 1), 10) << "not sent again";
    EXPECT_TRUE(state->IsConnected());

    fake.SetEStopIgnored(false);
    EXPECT_TRUE(WaitFor([&] { return state->IsEStopEngaged(); }, 1000));
    EXPECT_TRUE(WaitFor([&] { return said("The controller confirmed the emergency stop."); }, 1000));
    const int sent = fake.CountRequests(3, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(fake.CountRequests(3, 1), sent) << "sent again once confirmed";
}

// A controller that answers nothing: the stop is sent again for as long as
// any exchange waits for an answer, then the controller is given up. It may
// still be moving, so the stop is not called engaged, and it still goes out
// over the link given up until the controller takes it.
TEST_F(VantrelloTest, AnEmergencyStopToASilentControllerEndsWithTheConnectionAndStillGoesOut)
{
    LogCapture log("", "status: ");
    FakeUdpController fake;
    // Not taken back within the test: what goes out over the link given up
    // is what is looked at here.
    ASSERT_TRUE(OpenOn(fake, 60000));
    {
        std::lock_guard<std::recursive_mutex> g(state->GetMutex());
        Device()->netWaitMs = 5;  // gives up after 12 x 12 x 5 ms
    }
    fake.SetSilent(true);
    EXPECT_EQ(state->EmergencyStop(true), 0);
    EXPECT_TRUE(WaitFor([&] {
        state->Update();
        return ! state->IsConnected();
    }, 3000));
    EXPECT_FALSE(state->IsEStopEngaged()) << "a controller given up may still move";
    EXPECT_TRUE(state->IsEStopWaiting());
    // It answered nothing: the log says so (it once said it "answered no
    // emergency stop", as if an answer had come).
    const std::string silent = "The controller did not answer the emergency stop; the connection is closed.";
    EXPECT_TRUE(WaitFor([&] {
        for (const std::string& line : log.Lines())
            if (line.find(silent) != std::string::npos) return true;
        return false;
    }, 2000));
    const std::string late = "The controller has not confirmed the emergency stop within 0.5 s: the machine may still move.";
    EXPECT_TRUE(WaitFor([&] {
        state->Update();
        for (const std::string& line : log.Lines())
            if (line.find(late) != std::string::npos) return true;
        return false;
    }, 2000));

    fake.SetSilent(false);
    EXPECT_TRUE(WaitFor([&] {
        state->Update();
        return fake.EStop();
    }, 2000)) << "the stop did not go out over the link given up";
    EXPECT_TRUE(WaitFor([&] {
        state->Update();
        return state->IsEStopEngaged();
    }, 1000));
    EXPECT_FALSE(state->IsConnected()) << "given up is given up";
    EXPECT_EQ(fake.CountRequests(3, 2), 0);
    const int stops = fake.CountRequests(3, 1);
    for (int i = 0; i < 20; ++i)
    {
        state->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(fake.CountRequests(3, 1), stops) << "sent again once confirmed";

    // A release is not sent to a controller given up.
    EXPECT_EQ(state->EmergencyStop(false), 0);
    state->Update();
    EXPECT_EQ(fake.CountRequests(3, 2), 0);
    EXPECT_FALSE(state->IsEStopWaiting());
}

// How long a controller that answers "not accepted now" is kept: one that
// does so 200 times, or for 3 s, is kept (it used to be given up after 12
// such answers, within milliseconds); one that never stops is given up once
// the bound (5 s) has passed, and the log says why. The product's pause and
// bound.
TEST_F(VantrelloTest, ABusyControllerIsKeptWithinTheBoundAndGivenUpAfterIt)
{
    LogCapture log("", "status: ");
    struct Case { const char* name; int count, forMs; bool kept; };
    for (const Case c : { Case { "200 answers", 200, 0, true }, Case { "3 s", 0, 3000, true },
                          Case { "for good", 0, 60000, false } })
    {
        SCOPED_TRACE(c.name);
        FakeUdpController fake;
        ASSERT_TRUE(OpenOn(fake));
        if (c.count > 0) fake.Busy(c.count);
        if (c.forMs > 0) fake.BusyFor(c.forMs);
        const auto t0 = std::chrono::steady_clock::now();
        state->UpdateNow();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
        const std::vector<std::chrono::steady_clock::time_point> busy = fake.BusyAnswered();
        std::printf("[ measured ] busy %s: %s after %lld ms, %zu busy answers\n", c.name,
                    state->IsConnected() ? "kept" : "given up", (long long) ms, busy.size());
        EXPECT_EQ(state->IsConnected(), c.kept);
        for (size_t i = 1; i < busy.size(); ++i)
            ASSERT_GE(busy[i] - busy[i - 1], std::chrono::milliseconds(10)) << "no pause before answer " << i;
        if (c.kept) continue;
        EXPECT_GE(ms, 5000);
        EXPECT_LT(ms, 6500);
        bool said = false;
        for (const std::string& line : log.Lines())
            said = said || line.find("The controller refused every request for 5 s") != std::string::npos;
        EXPECT_TRUE(said);
    }
}

// A controller given up is asked once a second whether it answers again,
// with a single request each time (a controller still silent is not
// flooded); once it answers it is opened again on its own, configured anew,
// and takes moves. The loss and the return are both said (status line and
// log) with how the controller comes back.
TEST_F(VantrelloTest, AControllerGivenUpComesBackOnItsOwnOnceItAnswers)
{
    LogCapture log("", "status: ");
    FakeUdpController fake;
    ASSERT_TRUE(OpenOn(fake));
    {
        std::lock_guard<std::recursive_mutex> g(state->GetMutex());
        Device()->netWaitMs = 5;  // gives up after 12 x 12 x 5 ms
    }
    auto said = [&log](const std::string& text) {
        for (const std::string& line : log.Lines())
            if (line.rfind("status: ", 0) == 0 && line.find(text) != std::string::npos) return true;
        return false;
    };
    const std::string where = "at 127.0.0.1:" + std::to_string(fake.Port());
    fake.SetSilent(true);
    ASSERT_TRUE(WaitFor([&] {
        state->Update();
        return ! state->IsConnected();
    }, 3000));
    EXPECT_TRUE(said("The controller " + where + " stopped answering; the connection is lost. It is connected "
                     "again as soon as it answers."));
    EXPECT_TRUE(state->IsControllerLost());

    // Silent for 3.5 s more, polled as the engine polls: about one question a second.
    const int64_t arrived = fake.RequestsArrived();
    const auto silentUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(3500);
    while (std::chrono::steady_clock::now() < silentUntil)
    {
        state->Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int64_t asked = fake.RequestsArrived() - arrived;
    EXPECT_GE(asked, 3);
    EXPECT_LE(asked, 4);
    EXPECT_FALSE(state->IsConnected());

    const int configured = fake.CountRequests(2, 2);
    fake.SetSilent(false);
    const auto answered = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitFor([&] {
        state->Update();
        return state->IsConnected();
    }, 2000)) << "not taken back";
    std::printf("[ measured ] taken back %lld ms after it answered again\n",
                (long long) std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now()
                                                                                  - answered).count());
    EXPECT_FALSE(state->IsControllerLost());
    EXPECT_EQ(fake.CountRequests(2, 2), configured + 1) << "configured anew";
    EXPECT_TRUE(state->Snapshot().firmwareAccepted);
    EXPECT_TRUE(said("The controller " + where + " answers again and is connected."));
    Begin();
    int32_t before[9];
    fake.Position(before);
    EXPECT_EQ(Move(1, { before[0] + 100 }), 1);
    EXPECT_EQ(state->Flush(2), 1);
    EXPECT_TRUE(WaitFor([&] {
        int32_t p[9];
        fake.Position(p);
        return p[0] == before[0] + 100;
    }, 2000)) << "the controller taken back does not move";
}
