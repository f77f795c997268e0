// The request library on its own: reply checks, header and payload limits,
// through a transport that records what is sent and answers as scripted.
#include <gtest/gtest.h>
#include "controller/ControllerDevice.h"
#include "controller/UsbTransport.h"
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

namespace
{
// A controller that has gone silent: every wait for its reply runs out.
class SilentTransport final : public ControllerTransport
{
public:
    int sends = 0, waits = 0, waitedMs = 0;
    int Send(const uint8_t*, int length, int) override
    {
        ++sends;
        return length;
    }
    int Receive(uint8_t*, int, int timeoutMs) override
    {
        ++waits;
        waitedMs += timeoutMs;
        return TimedOut;
    }
};
}

// How long a silent controller holds an exchange before it counts as lost:
// USB 3 sends x 12 reads x 10 ms; the network 12 sends x 12 waits x 100 ms,
// so a silent network controller is noticed 14.4 s after it fell silent.
TEST(ControllerDevice, ASilentControllerIsGivenUpAfterTheExchangeTimeOuts)
{
    struct Case { int32_t type; int sends, waits, waitedMs; };
    const Case cases[] = {
        { ControllerDevice::TypeUsb, 3, 36, 360 },
        { ControllerDevice::TypeUdp, 12, 144, 14400 },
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
        ControllerDevice::Close(d);
    }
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
