// The device's life and its exchanges over USB and the network.
#include "controller/ControllerDevice.h"
#include "controller/SocketTransport.h"
#include "controller/UsbTransport.h"
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace
{
// Adds the seven header bytes, sequence number included, and keeps the low eight bits. A first
// request with code 1, argument 255 and sequence 1 gives 187 + 1 + 255 + 1 = 444, stored as 188.
// Bytes from 8 on do not enter the sum.
uint8_t Sum7(const uint8_t* p)
{
    unsigned s = 0;
    for (int i = 0; i < 7; ++i) s += p[i];
    return uint8_t(s);
}
// Each byte is widened before its shift, so a top byte of 0x80 or more never lands in the sign bit
// of an int.
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
}

ControllerDevice::ReplyCheck ControllerDevice::CheckReply(const uint8_t* p, int length, int expectedLength, uint8_t seq)
{
    // The length test comes first because bytes 0, 6 and 7 are read below. The read loop passes a
    // timed-out result in here as the length, so that value must fail this test.
    if (p == nullptr || length < 8 || length != expectedLength) return ReplyCheck::Malformed;
    if (p[6] != seq || p[7] != Sum7(p)) return ReplyCheck::Malformed;
    switch (p[0])
    {
        case 0xAA: return ReplyCheck::Accepted;
        case 0xCE: return ReplyCheck::Duplicate;
        case 0xCC: case 0xCD: return ReplyCheck::Busy;
        default: return ReplyCheck::Foreign;
    }
}

// Takes over the transport, and every failure after that goes through Close, which frees it with
// the device. The caller gets either an identified device or null.
ControllerDevice* ControllerDevice::OpenOver(std::unique_ptr<ControllerTransport> transport, int32_t type,
                                             int32_t serial, int32_t subType, const std::atomic<bool>* cancel)
{
    if (transport == nullptr) return nullptr;
    auto* d = new ControllerDevice();
    d->transport = std::move(transport);
    d->Type = type;
    d->SubType = subType;
    d->Serial = serial;
    d->cancel = cancel;
    // A duplicate answer to the first identify carries no identity: ask once more.
    int32_t r = Identify(d);
    if (r == Duplicate) r = Identify(d);
    // The flag belongs to the open: the device outlives it.
    d->cancel = nullptr;
    // A second Duplicate fails the open as well, because the identity copied next can come only
    // from an accepted reply.
    if (r != Accepted)
    {
        Close(d);
        return nullptr;
    }
    // The copy starts at reply byte 8, and IdentityI32 takes reply offsets: offset 12 reads
    // identity[4].
    std::memcpy(d->identity, d->reply + 8, sizeof d->identity);
    const int32_t idSerial = d->IdentityI32(12);
    if (serial != -1 && idSerial != serial)
    {
        Close(d);
        return nullptr;
    }
    d->Serial = idSerial;
    // Replaces the model the caller passed in. Over the network ExchangeNet checks this value, so
    // from here on a reported model outside 5..9 makes each ordinary exchange return BadCode.
    d->SubType = d->IdentityI32(8);
    d->VersionMain = d->IdentityI32(16);
    d->VersionBoot = 0;
    ReadStatus(d);  // a failure here shows at the first poll
    return d;
}

ControllerDevice* ControllerDevice::Open(int32_t type, int32_t serial, uint32_t ipAddress, uint16_t port,
                                         const std::atomic<bool>* cancel)
{
    if (type == TypeUsb)
    {
        int32_t model = 0, foundSerial = serial;
        auto t = UsbTransport::OpenController(serial, model, foundSerial);
        if (t == nullptr) return nullptr;
        // Hands on the requested serial rather than the found one, so -1 still accepts whatever
        // serial the controller reports.
        return OpenOver(std::move(t), TypeUsb, serial, model);
    }
    if (type != TypeUdp && type != TypeTcp) return nullptr;
    auto t = SocketTransport::Create(type == TypeUdp, ipAddress, port);
    // The 5 is provisional: ExchangeNet refuses models outside 5..9, so the identify needs a valid
    // one before the real model is known. A null transport is turned into a null device by
    // OpenOver.
    return OpenOver(std::move(t), type, serial, 5, cancel);
}

ControllerDevice* ControllerDevice::OpenUsb(uint16_t vendorId, uint16_t productId, uint8_t bus,
                                           const uint8_t portPath[8], int32_t* model)
{
    UsbTransport::Found found;
    auto t = UsbTransport::OpenMatching(vendorId, productId, bus, portPath, found);
    // Stored before the transport is tested, so the caller learns the model even when the device
    // could not be opened.
    if (model != nullptr && found.model != 0) *model = found.model;
    if (t == nullptr) return nullptr;
    // Must be asked before the move below, which leaves `t` empty.
    const bool bootloader = t->IsBootloader();
    ControllerDevice* d = OpenUsbOver(std::move(t), found.model, found.serial);
    if (d != nullptr) d->BootloaderFlag = bootloader ? 1 : 0;
    return d;
}

// Runs one of two opening exchanges, chosen by `model`. Both compare the serial exactly, so -1 is
// no wildcard here as it is in OpenOver, and both treat a Duplicate as failure.
ControllerDevice* ControllerDevice::OpenUsbOver(std::unique_ptr<ControllerTransport> transport, int32_t model, int32_t serial)
{
    if (transport == nullptr) return nullptr;
    auto* d = new ControllerDevice();
    d->transport = std::move(transport);
    d->Type = TypeUsb;
    d->SubType = model;
    d->Serial = serial;
    if (model == 4)
    {
        // The oldest bootloader answers with a short reply and takes its time.
        d->replyLength = 128;
        d->ResponseTimeout = 100;
        BeginRequest(d, 242, 0, 0);
        if (Exchange(d) != Accepted || int32_t(Le32(d->reply + 8)) != serial)
        {
            Close(d);
            return nullptr;
        }
        d->VersionMain = (int32_t) Le32(d->reply + 12);
        return d;
    }
    BeginRequest(d, 1, 0, 255);
    // Besides the serial, the word at reply offset 72 must repeat the main version at 16, or the
    // device is closed.
    if (Exchange(d) != Accepted || int32_t(Le32(d->reply + 12)) != serial
        || Le32(d->reply + 72) != Le32(d->reply + 16))
    {
        Close(d);
        return nullptr;
    }
    std::memcpy(d->identity, d->reply + 8, sizeof d->identity);
    d->SubType = (int32_t) Le32(d->reply + 8);
    d->VersionMain = (int32_t) Le32(d->reply + 16);
    // Offset 76 lies beyond the kept identity (bytes 8..47), so it has to be taken from the reply
    // now, before the next accepted exchange overwrites it.
    d->VersionBoot = (int32_t) Le32(d->reply + 76);
    ReadStatus(d);
    return d;
}

void ControllerDevice::Close(ControllerDevice* d)
{
    delete d;  // the transport closes its handle or socket
}

// Clears the whole packet, so payload bytes must be put in after this call. Bytes 6 and 7 stay
// zero until SendAndReceive stamps them. On an error the previous request is left untouched.
int32_t ControllerDevice::BeginRequest(ControllerDevice* d, int code, uint16_t value, uint16_t argument)
{
    if (d == nullptr) return NullRequest;
    if (code < 0 || code >= 256) return BadCode;
    std::memset(d->request, 0, sizeof d->request);
    d->request[0] = 0xBB;
    d->request[1] = uint8_t(code);
    d->Put16(2, value);
    d->Put16(4, argument);
    return 0;
}

int32_t ControllerDevice::Exchange(ControllerDevice* d)
{
    if (d == nullptr) return NoDevice;
    if (d->Type == TypeUsb) return ExchangeUsb(d, true);
    if (d->Type == TypeUdp || d->Type == TypeTcp) return ExchangeNet(d);
    return NoDevice;
}

// Over USB, Accepted means only that the full request went out; `reply` and the communication
// count are unchanged.
int32_t ControllerDevice::Send(ControllerDevice* d)
{
    if (d == nullptr) return NoDevice;
    if (d->Type == TypeUsb) return ExchangeUsb(d, false);
    return Exchange(d);
}

int32_t ControllerDevice::ExchangeUsb(ControllerDevice* d, bool expectReply)
{
    if (d->transport == nullptr) return NoTransport;
    // Values are matched to WireRule by position, so the order of its fields matters. A failed USB
    // transfer does not end the exchange; it moves on to the next of the 3 sends.
    WireRule rule { 3, 12, d->requestLength, d->replyLength, d->RequestTimeout, d->ResponseTimeout, false, expectReply };
    rule.busyPauseMs = d->busyPauseMs;
    rule.busyBoundMs = d->busyBoundMs;
    return SendAndReceive(d, rule);
}

int32_t ControllerDevice::ExchangeNet(ControllerDevice* d)
{
    if (d->transport == nullptr) return NoTransport;
    if (d->SubType < 5 || d->SubType > 9) return BadCode;
    WireRule rule { d->netSends, d->netWaits, packetSize, packetSize, d->netWaitMs, d->netWaitMs, true, true };
    // Held at 1 or more because 0 would switch off the doubling and give every send the full
    // `netWaits`.
    rule.firstReads = std::max(1, d->netFirstWaits);
    rule.busyPauseMs = d->busyPauseMs;
    rule.busyBoundMs = d->busyBoundMs;
    return SendAndReceive(d, rule);
}

// With the default fields this gives 3 * (10 + 12 * 10) = 390 ms for USB and 12 * 12 * 100 = 14400
// ms for the network. Time spent on busy answers is not included.
int64_t ControllerDevice::GiveUpMs() const
{
    if (Type == TypeUsb) return 3 * (int64_t(RequestTimeout) + 12 * int64_t(ResponseTimeout));
    return int64_t(netSends) * netWaits * netWaitMs;
}

int ControllerDevice::ReceiveWithin(ControllerDevice* d, uint8_t* in, int capacity, int timeoutMs, bool interruptible)
{
    // With neither flag attached nothing could interrupt the wait, so it is done in one piece.
    if (!interruptible || (d->urgent == nullptr && d->giveWay == nullptr)) return d->transport->Receive(in, capacity, timeoutMs);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        // Reported as a plain time-out; SendAndReceive finds the real reason by checking the flags
        // itself.
        if (d->Urgent()) return ControllerTransport::TimedOut;
        // Rounded up, so a remainder of 0.4 ms still gets a 1 ms wait instead of ending early. A
        // 25 ms wait runs as slices of about 10, 10 and 5 ms.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return ControllerTransport::TimedOut;
        const int n = d->transport->Receive(in, capacity, (int) std::min<int64_t>(left, sliceMs));
        if (n != ControllerTransport::TimedOut) return n;
    }
}

// Returns nothing about why it ended: the send loop checks both flags again before the next send.
void ControllerDevice::PauseWithin(ControllerDevice* d, int ms, bool interruptible)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    for (;;)
    {
        if (d->cancel != nullptr && d->cancel->load(std::memory_order_acquire)) return;
        if (interruptible && d->Urgent()) return;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
        if (left <= 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(left, sliceMs)));
    }
}

int32_t ControllerDevice::SendAndReceive(ControllerDevice* d, const WireRule& rule)
{
    using Clock = std::chrono::steady_clock;
    // The sum covers byte 6, so the sequence number must be written first. The count stops at 128,
    // half the range of the eight-bit sequence, which wraps from 255 to 0.
    auto stamp = [d, &rule] {
        d->request[6] = ++d->sequence;
        d->request[7] = Sum7(d->request);
        if (rule.freshSequence && d->repeatsSent < 128) ++d->repeatsSent;
    };
    uint8_t in[packetSize];
    auto cancelled = [d] { return d->cancel != nullptr && d->cancel->load(std::memory_order_acquire); };
    auto interrupted = [d, &rule] { return rule.interruptible && d->Urgent(); };
    // Nothing sent, no sequence number used.
    if (interrupted()) return Interrupted;
    // Without `freshSequence` this is the only stamp: all repetitions carry one number, and a late
    // reply to an earlier send still matches.
    stamp();
    // `send` counts the sends that went unanswered or were lost, `spent` the
    // reads they were given; a send answered "not accepted now" is neither:
    // that controller is there, and its answers are bounded in time instead.
    const int64_t budget = int64_t(rule.sends) * rule.reads;
    int64_t spent = 0;
    // Shares out the reads. With 12 sends, 12 reads and one first read the budget is 144: the
    // sends get 1, 2, 4, 8, then ten times 12, and the last gets the remaining 9, 15 sends in all.
    // The limit of 30 keeps the shift within range.
    auto readsAfter = [&rule, budget, &spent](int send) {
        int64_t n = rule.reads;
        if (rule.firstReads > 0 && send < 30) n = std::min<int64_t>(n, int64_t(rule.firstReads) << send);
        return (int) std::max<int64_t>(1, std::min(n, budget - spent));
    };
    Clock::time_point busySince;
    bool busyBefore = false;
    // `attempt` counts every pass, busy ones included, while `send` and `spent` grow only for
    // unanswered or failed sends. Busy passes therefore leave the budget alone and are ended by
    // `busyBoundMs`.
    for (int send = 0, attempt = 0; spent < budget; ++attempt)
    {
        if (cancelled()) return NoDevice;
        if (interrupted()) return Interrupted;
        if (attempt > 0)
        {
            ++d->RetriesSendCnt;
            if (rule.freshSequence) stamp();
        }
        const int reads = readsAfter(send);
        if (d->transport->Send(d->request, rule.requestLength, rule.sendTimeoutMs) != rule.requestLength)
        {
            if (rule.failureEnds) return NoDevice;
            ++send;
            // A failed send is charged its full share although nothing was read, so a wire that
            // keeps failing still reaches the end of the budget.
            spent += reads;
            continue;
        }
        if (!rule.expectReply) return Accepted;
        bool busy = false;
        for (int read = 0; read < reads; ++read)
        {
            if (cancelled()) return NoDevice;
            if (interrupted()) return Interrupted;
            if (read > 0) ++d->RetriesReadCnt;
            const int n = ReceiveWithin(d, in, rule.replyLength, rule.readTimeoutMs, rule.interruptible);
            if (n == ControllerTransport::Failed)
            {
                if (rule.failureEnds) return NoDevice;
                // Gives up the remaining reads of this send, which then counts as unanswered.
                break;
            }
            // A repeated request's reply may come after the next repetition
            // went out: it answers the same request.
            uint8_t seq = d->sequence;
            // The subtraction wraps at eight bits. With sequence 2 and 5 repeats sent, the numbers
            // 254, 255, 0, 1 and 2 are accepted: 2 - 254 becomes 4, which is below 5.
            if (rule.freshSequence && n >= 8 && uint8_t(d->sequence - in[6]) < d->repeatsSent) seq = in[6];
            const ReplyCheck c = CheckReply(in, n, rule.replyLength, seq);
            // A busy controller has dropped the request: send it again.
            if (c == ReplyCheck::Busy)
            {
                busy = true;
                break;
            }
            // Time-outs, foreign packets and malformed ones each use up one read, and the loop
            // listens on without sending again.
            if (c != ReplyCheck::Accepted && c != ReplyCheck::Duplicate) continue;
            std::memcpy(d->reply, in, (size_t) n);
            d->replyReceived = n;
            // Closes the window of older sequence numbers, so leftover replies to this request
            // cannot answer the next one.
            d->repeatsSent = 0;
            ++d->CommCnt;
            if (c == ReplyCheck::Duplicate) { ++d->DuplicateCnt; return Duplicate; }
            return Accepted;
        }
        if (!busy)
        {
            ++send;
            spent += reads;
            continue;
        }
        ++d->BusyCnt;
        const Clock::time_point now = Clock::now();
        if (!busyBefore)
        {
            busyBefore = true;
            busySince = now;
        }
        else if (now - busySince >= std::chrono::milliseconds(rule.busyBoundMs))
        {
            ++d->ErrorTransferCnt;
            return StayedBusy;
        }
        // Asked again at once, a busy controller would answer the same in
        // the same moment.
        PauseWithin(d, rule.busyPauseMs, rule.interruptible);
    }
    // The last wait may have been cut short by the flag. Without this check that would count as a
    // transfer error and be reported as NoReply, a lost controller.
    if (interrupted()) return Interrupted;
    ++d->ErrorTransferCnt;
    return NoReply;
}

int32_t ControllerDevice::ExchangeUrgent(ControllerDevice* d)
{
    if (d == nullptr) return NoDevice;
    if (d->Type == TypeUsb)
    {
        if (d->transport == nullptr) return NoTransport;
        // The fifth value from the end of the fixed part turns interruption off, since the flag
        // this exchange serves is itself set. The busy bound is 3 * 12 * 10 = 360 ms by default.
        return SendAndReceive(d, { 3, 12, d->requestLength, d->replyLength, d->RequestTimeout, d->ResponseTimeout, false,
                                   true, false, false, d->estopBusyPauseMs, 3 * 12 * d->ResponseTimeout });
    }
    if (d->Type != TypeUdp && d->Type != TypeTcp) return NoDevice;
    if (d->transport == nullptr) return NoTransport;
    if (d->SubType < 5 || d->SubType > 9) return BadCode;
    // A stream keeps every byte in order: a new request would only queue
    // behind the one lost, so TCP repeats the same one.
    const bool udp = d->Type == TypeUdp;
    // Replies to the repetitions of this same request, also those of earlier
    // attempts, count; a different request starts anew.
    if (std::memcmp(d->repeated, d->request, sizeof d->repeated) != 0)
    {
        std::memcpy(d->repeated, d->request, sizeof d->repeated);
        d->repeatsSent = 0;
    }
    // Busy answers are taken for as long as the sends would wait for
    // replies, then the state sends the stop again: it never gives up.
    return SendAndReceive(d, { d->estopSends, 1, packetSize, packetSize, d->estopWaitMs, d->estopWaitMs, true, true,
                               false, udp, d->estopBusyPauseMs, d->estopSends * d->estopWaitMs });
}

void ControllerDevice::Put16(int offset, uint32_t v)
{
    request[offset] = uint8_t(v);
    request[offset + 1] = uint8_t(v >> 8);
}

void ControllerDevice::Put32(int offset, uint32_t v)
{
    for (int i = 0; i < 4; ++i) request[offset + i] = uint8_t(v >> (8 * i));
}

// Copies the bit pattern without converting the value: 1.0f is 0x3F800000 and goes out as 00 00 80
// 3F.
void ControllerDevice::PutF(int offset, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Put32(offset, bits);
}


// The status block holds reply bytes 8..211: offsets are reply offsets, and
// anything outside the block reads 0.
int32_t ControllerDevice::StatusI32(int off) const
{
    // The whole value must fit, so the last offset that reads is 208; 209 gives 0.
    return off >= 8 && off + 4 <= 212 ? (int32_t) Le32(status + off - 8) : 0;
}
uint16_t ControllerDevice::StatusU16(int off) const
{
    return off >= 8 && off + 2 <= 212 ? uint16_t(status[off - 8] | status[off - 7] << 8) : 0;
}
int16_t ControllerDevice::StatusI16(int off) const { return (int16_t) StatusU16(off); }
uint8_t ControllerDevice::StatusU8(int off) const { return off >= 8 && off < 212 ? status[off - 8] : 0; }
float ControllerDevice::StatusF32(int off) const
{
    // Goes through StatusI32 for its range check; zero bits outside the block become 0.0f.
    const uint32_t bits = (uint32_t) StatusI32(off);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
uint32_t ControllerDevice::CycleTicks() const { return Le32(config); }
int32_t ControllerDevice::IdentityI32(int off) const
{
    // The 40 kept bytes are reply bytes 8..47, so 44 is the last offset that reads.
    return off >= 8 && off + 4 <= 48 ? (int32_t) Le32(identity + off - 8) : 0;
}
