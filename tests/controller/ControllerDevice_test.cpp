// The request library on its own: reply checks, header and payload limits,
// through a transport that records what is sent and answers as scripted.
#include <gtest/gtest.h>
#include "controller/ControllerDevice.h"
#include "controller/UsbTransport.h"
#include <atomic>
#include <chrono>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace
{
uint8_t Sum7(const uint8_t* p) { unsigned s = 0; for (int i = 0; i < 7; ++i) s += p[i]; return uint8_t(s); }

// A controller behind the transport seam: answers every request with an
// identity (model 6) and otherwise with `status` at its sequence, unless a
// scripted reply is queued.
class ScriptedTransport : public ControllerTransport
{
public:
    std::vector<std::vector<uint8_t>> sent;
    std::deque<std::vector<uint8_t>> script;  // empty vector: time out
    uint8_t status = 0xAA;

    int Send(const uint8_t* data, int length, int) override
    {
        sent.emplace_back(data, data + length);
        return length;
    }
    int Receive(uint8_t* data, int capacity, int) override
    {
        if (!script.empty())
        {
            std::vector<uint8_t> r = script.front();
            script.pop_front();
            if (r.empty()) return TimedOut;
            const int n = std::min<int>(capacity, (int) r.size());
            std::memcpy(data, r.data(), (size_t) n);
            return n;
        }
        uint8_t r[512] = {};
        r[0] = status;
        r[6] = sent.back()[6];
        r[8] = 6;
        r[12] = 42;
        r[7] = Sum7(r);
        std::memcpy(data, r, 512);
        return 512;
    }
};

std::vector<uint8_t> Reply(uint8_t status, uint8_t seq, bool goodSum = true)
{
    std::vector<uint8_t> r(512, 0);
    r[0] = status;
    r[6] = seq;
    r[7] = uint8_t(Sum7(r.data()) + (goodSum ? 0 : 1));
    return r;
}
}

TEST(ControllerDevice, CheckReplyAcceptsOnlyWholeMatchingReplies)
{
    struct Case { std::vector<uint8_t> bytes; int length; ControllerDevice::ReplyCheck want; };
    const auto ok = Reply(0xAA, 9);
    std::vector<Case> cases = {
        { ok, 512, ControllerDevice::ReplyCheck::Accepted },
        { Reply(0xCE, 9), 512, ControllerDevice::ReplyCheck::Duplicate },
        { Reply(0xCC, 9), 512, ControllerDevice::ReplyCheck::Busy },
        { Reply(0xCD, 9), 512, ControllerDevice::ReplyCheck::Busy },
        { Reply(0x11, 9), 512, ControllerDevice::ReplyCheck::Foreign },
        { Reply(0xAA, 8), 512, ControllerDevice::ReplyCheck::Malformed },
        { Reply(0xAA, 9, false), 512, ControllerDevice::ReplyCheck::Malformed },
        { ok, 511, ControllerDevice::ReplyCheck::Malformed },
        { ok, 7, ControllerDevice::ReplyCheck::Malformed },
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ControllerDevice::CheckReply(cases[i].bytes.data(), cases[i].length, 512, 9), cases[i].want) << i;
}

TEST(ControllerDevice, UsbExchangeSkipsBadRepliesSendsAgainWhenBusyAndGivesUpAfterThreeSends)
{
    auto t = std::make_unique<ScriptedTransport>();
    ScriptedTransport* raw = t.get();
    ControllerDevice* d = ControllerDevice::OpenOver(std::move(t), ControllerDevice::TypeUsb, -1, 6);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Serial, 42);
    const uint8_t next = uint8_t(d->sequence + 1);

    raw->script = { Reply(0xAA, uint8_t(next + 1)), Reply(0xAA, next, false), {}, Reply(0xCC, next) };
    const size_t sends = raw->sent.size();
    EXPECT_EQ(ControllerDevice::ReadStatus(d), ControllerDevice::Accepted);
    EXPECT_EQ(raw->sent.size(), sends + 2) << "busy sends again";

    raw->script.assign(3 * 12, std::vector<uint8_t>());
    EXPECT_EQ(ControllerDevice::ReadStatus(d), ControllerDevice::NoReply);
    EXPECT_EQ(d->ErrorTransferCnt, 1u);
    ControllerDevice::Close(d);
}

namespace
{
// A controller that has gone silent: every wait for its reply runs out.
class SilentTransport final : public ControllerTransport
{
public:
    int sends = 0, waits = 0, waitedMs = 0;
    std::vector<int> waitsAfterSend;
    int Send(const uint8_t*, int length, int) override
    {
        ++sends;
        waitsAfterSend.push_back(0);
        return length;
    }
    int Receive(uint8_t*, int, int timeoutMs) override
    {
        ++waits;
        ++waitsAfterSend.back();
        waitedMs += timeoutMs;
        return TimedOut;
    }
};
}

// How long a silent controller holds an exchange before it counts as lost:
// USB 3 sends x 12 reads x 10 ms; the network 12 x 12 waits of 100 ms, so a
// silent network controller is noticed 14.4 s after it fell silent. The
// network asks again soon after a first unanswered send (a lost reply must
// not leave the machine without motion), then ever more slowly: 15 sends in
// those 14.4 s.
TEST(ControllerDevice, ASilentControllerIsGivenUpAfterTheExchangeTimeOuts)
{
    struct Case { int32_t type; int sends, waits, waitedMs; std::vector<int> waitsAfterSend; };
    const Case cases[] = {
        { ControllerDevice::TypeUsb, 3, 36, 360, { 12, 12, 12 } },
        { ControllerDevice::TypeUdp, 15, 144, 14400, { 1, 2, 4, 8, 12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 9 } },
    };
    for (const Case& c : cases)
    {
        auto t = std::make_unique<ScriptedTransport>();
        ControllerDevice* d = ControllerDevice::OpenOver(std::move(t), c.type, -1, 6);
        ASSERT_NE(d, nullptr) << c.type;
        auto silent = std::make_unique<SilentTransport>();
        SilentTransport* raw = silent.get();
        d->transport = std::move(silent);
        EXPECT_EQ(ControllerDevice::ReadStatus(d), ControllerDevice::NoReply) << c.type;
        EXPECT_EQ(raw->sends, c.sends) << c.type;
        EXPECT_EQ(raw->waits, c.waits) << c.type;
        EXPECT_EQ(raw->waitedMs, c.waitedMs) << c.type;
        EXPECT_EQ(raw->waitsAfterSend, c.waitsAfterSend) << c.type;
        ControllerDevice::Close(d);
    }
}

namespace
{
using Clock = std::chrono::steady_clock;

// A controller that answers each send as its plan says: 'B' "not accepted
// now", 'L' nothing (every wait for the reply runs out at once), 'A'
// accepted; busy once the plan is used up. Each send's time is kept.
class PlannedTransport final : public ControllerTransport
{
public:
    std::string plan;
    std::vector<Clock::time_point> sentAt;
    /// Set with the first busy reply when not null (an emergency stop asked for).
    std::atomic<bool>* raiseOnBusy = nullptr;

    int Send(const uint8_t* data, int length, int) override
    {
        sentAt.push_back(Clock::now());
        seq = data[6];
        answer = sentAt.size() <= plan.size() ? plan[sentAt.size() - 1] : 'B';
        return length;
    }
    int Receive(uint8_t* data, int capacity, int) override
    {
        if (answer == 'L' || answer == 0) return TimedOut;
        uint8_t r[512] = {};
        r[0] = answer == 'A' ? 0xAA : 0xCC;
        if (answer == 'B' && raiseOnBusy != nullptr) raiseOnBusy->store(true);
        answer = 0;  // one reply a send
        r[6] = seq;
        r[7] = Sum7(r);
        std::memcpy(data, r, (size_t) std::min(capacity, 512));
        return std::min(capacity, 512);
    }

private:
    uint8_t seq = 0;
    char answer = 0;
};

// A device over a planned transport, opened by a controller that answers.
ControllerDevice* DeviceWithPlan(int32_t type, const std::string& plan, PlannedTransport*& raw)
{
    ControllerDevice* d = ControllerDevice::OpenOver(std::make_unique<ScriptedTransport>(), type, -1, 6);
    if (d == nullptr) return nullptr;
    auto t = std::make_unique<PlannedTransport>();
    t->plan = plan;
    raw = t.get();
    d->transport = std::move(t);
    return d;
}

int64_t ShortestGapMs(const std::vector<Clock::time_point>& times)
{
    int64_t shortest = INT64_MAX;
    for (size_t i = 1; i < times.size(); ++i)
        shortest = std::min<int64_t>(shortest, std::chrono::duration_cast<std::chrono::microseconds>(times[i] - times[i - 1]).count());
    return shortest / 1000;
}
}

// "Not accepted now" is an answer: the request goes again after a pause, for
// as long as such answers come within the bound, however many they are, and
// uses up none of the sends meant for replies that never come (3 over USB,
// 15 over the network). Twelve of them used to give the controller up
// within milliseconds.
TEST(ControllerDevice, BusyRepliesAreRetriedAfterAPauseWithinABoundInTimeApartFromLostOnes)
{
    struct Case { const char* name; int32_t type; std::string plan; int32_t result; uint32_t busy; };
    const std::string b20(20, 'B'), b50(50, 'B');
    const Case cases[] = {
        { "usb busy 5", ControllerDevice::TypeUsb, "BBBBBA", ControllerDevice::Accepted, 5 },
        { "usb busy 20, lost 2", ControllerDevice::TypeUsb, b20 + "LLA", ControllerDevice::Accepted, 20 },
        { "usb busy 20, lost 3", ControllerDevice::TypeUsb, b20 + "LLL", ControllerDevice::NoReply, 20 },
        { "usb lost 1 and busy 20 mixed", ControllerDevice::TypeUsb, "BLB" + b20 + "LA", ControllerDevice::Accepted, 22 },
        { "udp busy 50", ControllerDevice::TypeUdp, b50 + "A", ControllerDevice::Accepted, 50 },
        { "udp busy 20, lost 14", ControllerDevice::TypeUdp, b20 + std::string(14, 'L') + "A", ControllerDevice::Accepted, 20 },
        { "udp busy 20, lost 15", ControllerDevice::TypeUdp, b20 + std::string(15, 'L'), ControllerDevice::NoReply, 20 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlannedTransport* raw = nullptr;
        ControllerDevice* d = DeviceWithPlan(c.type, c.plan, raw);
        ASSERT_NE(d, nullptr);
        d->busyPauseMs = 3;
        const uint32_t lostBefore = d->ErrorTransferCnt;
        EXPECT_EQ(ControllerDevice::ReadStatus(d), c.result);
        EXPECT_EQ(raw->sentAt.size(), c.plan.size());
        EXPECT_EQ(d->BusyCnt, c.busy);
        EXPECT_EQ(d->ErrorTransferCnt - lostBefore, c.result == ControllerDevice::Accepted ? 0u : 1u);
        // The pause: a busy answer is never followed by the next send at once.
        for (size_t i = 0; i + 1 < raw->sentAt.size(); ++i)
        {
            if (c.plan[i] != 'B') continue;
            EXPECT_GE(raw->sentAt[i + 1] - raw->sentAt[i], std::chrono::milliseconds(d->busyPauseMs)) << i;
        }
        ControllerDevice::Close(d);
    }

    // Busy for good: given up once the bound has passed since the first
    // busy answer, with as many sends as the pauses allow, not the three
    // sends a lost reply would have.
    PlannedTransport* raw = nullptr;
    ControllerDevice* d = DeviceWithPlan(ControllerDevice::TypeUsb, "", raw);
    ASSERT_NE(d, nullptr);
    d->busyPauseMs = 10;
    d->busyBoundMs = 300;
    const Clock::time_point began = Clock::now();
    EXPECT_EQ(ControllerDevice::ReadStatus(d), ControllerDevice::StayedBusy);
    EXPECT_GE(Clock::now() - began, std::chrono::milliseconds(d->busyBoundMs));
    EXPECT_GT(raw->sentAt.size(), 3u);
    EXPECT_GE(ShortestGapMs(raw->sentAt), d->busyPauseMs);
    EXPECT_EQ(d->ErrorTransferCnt, 1u);
    ControllerDevice::Close(d);
}

// The emergency stop's own exchange goes through busy answers with a much
// shorter pause; and an emergency stop asked for ends the pause of any other
// request at once.
TEST(ControllerDevice, AnEmergencyStopGoesThroughBusyAnswersAndCutsABusyPauseShort)
{
    PlannedTransport* raw = nullptr;
    ControllerDevice* d = DeviceWithPlan(ControllerDevice::TypeUdp, std::string(20, 'B') + "A", raw);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(ControllerDevice::EmergencyStop(d, true), ControllerDevice::Accepted);
    EXPECT_EQ(raw->sentAt.size(), 21u);
    EXPECT_GE(ShortestGapMs(raw->sentAt), d->estopBusyPauseMs);
    ControllerDevice::Close(d);

    std::atomic<bool> estop { false };
    d = DeviceWithPlan(ControllerDevice::TypeUdp, "", raw);
    ASSERT_NE(d, nullptr);
    d->urgent = &estop;
    d->busyPauseMs = 60000;
    raw->raiseOnBusy = &estop;
    const Clock::time_point began = Clock::now();
    EXPECT_EQ(ControllerDevice::ReadStatus(d), ControllerDevice::Interrupted);
    EXPECT_LT(Clock::now() - began, std::chrono::seconds(5)) << "the pause held the stop back";
    EXPECT_EQ(raw->sentAt.size(), 1u);
    d->urgent = nullptr;
    ControllerDevice::Close(d);
}

TEST(ControllerDevice, LimitsRefuseBeforeAnythingIsSent)
{
    auto t = std::make_unique<ScriptedTransport>();
    ScriptedTransport* raw = t.get();
    ControllerDevice* d = ControllerDevice::OpenOver(std::move(t), ControllerDevice::TypeUsb, -1, 6);
    ASSERT_NE(d, nullptr);
    const size_t sends = raw->sent.size();
    const uint8_t bytes[481] = {};
    EXPECT_EQ(ControllerDevice::BeginRequest(d, 256, 0, 0), ControllerDevice::BadCode);
    EXPECT_EQ(ControllerDevice::BeginRequest(nullptr, 1, 0, 0), ControllerDevice::NullRequest);
    EXPECT_EQ(ControllerDevice::TXOut(d, 0, bytes, 481), ControllerDevice::BadPayload);
    EXPECT_EQ(ControllerDevice::ExtOut(d, 0, 1, 0, nullptr, 4), ControllerDevice::BadPayload);
    EXPECT_EQ(ControllerDevice::ReadInputs(d, 75, 0, 0, 0, 0, 481), ControllerDevice::BadPayload);
    const int32_t zero[9] = {};
    EXPECT_EQ(ControllerDevice::BeginProgram(d, 0, zero, 0), ControllerDevice::BadPayload) << "no cycle read yet";
    EXPECT_EQ(ControllerDevice::Dwell(d, 0, 0.0), ControllerDevice::Accepted);
    EXPECT_EQ(ControllerDevice::Dwell(d, 0, -1.0), ControllerDevice::Accepted);
    EXPECT_EQ(raw->sent.size(), sends);

    EXPECT_EQ(ControllerDevice::Dwell(d, 3, 3000000.0), ControllerDevice::Accepted);
    const std::vector<uint8_t>& dwell = raw->sent.back();
    EXPECT_EQ(dwell[1], 48);
    uint32_t ms;
    std::memcpy(&ms, dwell.data() + 12, 4);
    EXPECT_EQ(ms, 2000000000u);
    ControllerDevice::Close(d);
}

TEST(ControllerDevice, SequenceWrapsAndEveryRequestCarriesItsChecksum)
{
    auto t = std::make_unique<ScriptedTransport>();
    ScriptedTransport* raw = t.get();
    ControllerDevice* d = ControllerDevice::OpenOver(std::move(t), ControllerDevice::TypeUsb, -1, 6);
    ASSERT_NE(d, nullptr);
    for (int i = 0; i < 300; ++i) ASSERT_EQ(ControllerDevice::ReadStatus(d), 0);
    uint8_t previous = raw->sent.front()[6];
    for (size_t i = 1; i < raw->sent.size(); ++i)
    {
        const auto& r = raw->sent[i];
        EXPECT_EQ(r[6], uint8_t(previous + 1));
        EXPECT_EQ(r[7], Sum7(r.data()));
        previous = r[6];
    }
    ControllerDevice::Close(d);
}

TEST(ControllerDevice, UsbSerialTextsNameTheModelAndTheSerial)
{
    struct Case { const char* text; int32_t model; bool bootloader; };
    const Case cases[] = {
        { "0003009.00001234", 6, false }, { "0003004.1", 7, false }, { "000300e.1", 8, false }, { "000300d.1", 9, false },
        { "9003009.00001234", 6, true }, { "900300d.1", 9, true },
        { "0003000.5", 5, false }, { "9003000.5", 5, true },
        { "000000030001", 4, false },
        { "000000010001", 0, false }, { "000000020001xyz", 0, false }, { "0003001.1", 0, false }, { "0003", 0, false },
    };
    for (const Case& c : cases)
    {
        int32_t model = -1;
        bool boot = true;
        UsbTransport::ClassifySerialText(c.text, model, boot);
        EXPECT_EQ(model, c.model) << c.text;
        EXPECT_EQ(boot, c.bootloader) << c.text;
    }
    EXPECT_TRUE(UsbTransport::SerialMatches("0003009.00001234", 1234));
    EXPECT_FALSE(UsbTransport::SerialMatches("0003009.1234", 1234));
    EXPECT_FALSE(UsbTransport::SerialMatches("0003009.00001235", 1234));
    EXPECT_TRUE(UsbTransport::SerialMatches("0003009.00009999", -1));
}

TEST(ControllerDevice, OpenUsbChecksTheSerialAndTheRepeatedVersion)
{
    auto identity = [](uint8_t seq, uint32_t serial, uint32_t version, uint32_t again) {
        std::vector<uint8_t> r(512, 0);
        r[0] = 0xAA;
        r[6] = seq;
        const uint32_t words[][2] = { { 8, 7 }, { 12, serial }, { 16, version }, { 72, again }, { 76, 20170101 } };
        for (const auto& w : words) std::memcpy(r.data() + w[0], &w[1], 4);
        r[7] = Sum7(r.data());
        return r;
    };
    struct Case { uint32_t serial, version, again; bool opens; };
    for (const Case c : { Case { 55, 20180110, 20180110, true }, Case { 56, 20180110, 20180110, false },
                          Case { 55, 20180110, 20170000, false } })
    {
        auto t = std::make_unique<ScriptedTransport>();
        t->script = { identity(1, c.serial, c.version, c.again) };
        ControllerDevice* d = ControllerDevice::OpenUsbOver(std::move(t), 7, 55);
        EXPECT_EQ(d != nullptr, c.opens) << c.serial << " " << c.again;
        if (d != nullptr)
        {
            EXPECT_EQ(d->SubType, 7);
            EXPECT_EQ(d->VersionBoot, 20170101);
        }
        ControllerDevice::Close(d);
    }

    // The oldest bootloader: 128-byte replies that repeat the derived serial.
    const int32_t serial = UsbTransport::SerialOfConfigText("BOOT-CONFIG");
    auto t = std::make_unique<ScriptedTransport>();
    std::vector<uint8_t> r(128, 0);
    r[0] = 0xAA;
    r[6] = 1;
    std::memcpy(r.data() + 8, &serial, 4);
    const uint32_t version = 3;
    std::memcpy(r.data() + 12, &version, 4);
    r[7] = Sum7(r.data());
    t->script = { std::vector<uint8_t>(512, 0), r };  // a full-size packet is no reply here
    ControllerDevice* d = ControllerDevice::OpenUsbOver(std::move(t), 4, serial);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->VersionMain, 3);
    EXPECT_EQ(d->replyLength, 128);
    ControllerDevice::Close(d);
}
