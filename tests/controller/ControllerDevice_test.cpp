// The request library on its own: reply checks, header and payload limits,
// through a transport that records what is sent and answers as scripted.
#include <gtest/gtest.h>
#include "controller/ControllerDevice.h"
#include <cstring>
#include <deque>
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
    EXPECT_EQ(raw->sent.size(), sends + 2) << "busy sends again at once";

    raw->script.assign(3 * 12, std::vector<uint8_t>());
    EXPECT_EQ(ControllerDevice::ReadStatus(d), ControllerDevice::NoReply);
    EXPECT_EQ(d->ErrorTransferCnt, 1u);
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
