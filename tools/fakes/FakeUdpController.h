#pragma once
// A test tool, not the product: a stand-in for the maker's controller that
// speaks its wire protocol over real UDP sockets on 127.0.0.1. It checks each
// request's header, sequence and checksum, answers identity, status,
// configuration and data requests, queues motion requests in a buffer that
// drains one move per controller cycle into a position in steps (a dwell
// keeps it busy for the dwell's milliseconds), and can be
// told to misbehave (lost, mis-sequenced or mis-summed replies, e-stop, probe
// trips, silence). Optionally it also answers discovery broadcasts on
// 127.255.255.255 at a port of the test's choosing.
//
// Threads: the fake runs its own thread; every public call may come from any
// other thread and takes the fake's lock.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

class FakeUdpController
{
public:
    struct Options
    {
        int32_t model = 6;            ///< identity model word (6..9; 5 another controller)
        int32_t serial = 1234;
        int32_t firmware = 20180110;
        int32_t bufferSize = 128;     ///< places in the motion buffer
        int discoveryPort = 0;        ///< 0: no discovery responder
        uint8_t mac[6] = { 0x02, 0x00, 0x00, 0x00, 0x00, 0x01 };
    };

    explicit FakeUdpController(const Options& options);
    FakeUdpController() : FakeUdpController(Options()) {}
    ~FakeUdpController();
    FakeUdpController(const FakeUdpController&) = delete;
    FakeUdpController& operator=(const FakeUdpController&) = delete;

    /// The UDP port it answers on (127.0.0.1).
    int Port() const { return port; }
    bool Ok() const { return fd >= 0; }

    // ---- faults (each counted one reply at a time)
    void DropReplies(int n);          ///< execute, but send no reply
    /// A lossy link: every `oneIn`-th reply is lost (executed, not sent),
    /// however far apart the replies go out; 0 ends the losses. Unlike
    /// DropReplies re-armed on a clock, a host that waits before it asks
    /// again is not made to lose every repetition.
    void LoseReplies(int oneIn);
    int LostReplies() const;          ///< replies lost by LoseReplies so far
    void DropRequests(int n);         ///< lose the next requests before they arrive: no execution, no reply
    void DelayReplies(int ms);        ///< every reply reaches the host `ms` late (a slow link)
    /// Answer emergency-stop requests without stopping (a controller that
    /// never confirms the stop).
    void SetEStopIgnored(bool ignored);
    void WrongSequence(int n);
    void WrongChecksum(int n);
    void Busy(int n);                 ///< answer 0xCC without executing
    /// Answer 0xCC to every request for the next `ms` (a controller that is
    /// busy for a while, however often it is asked).
    void BusyFor(int ms);
    /// Requests answered 0xCC so far, and the arrival of each of them.
    std::vector<std::chrono::steady_clock::time_point> BusyAnswered() const;
    void SetSilent(bool silent);      ///< answer nothing at all
    void SetEStop(bool on);           ///< the e-stop input (status bit 0)
    bool EStop() const;               ///< engaged, by its input or a request
    /// The next `times` probe requests trip: status bit 1, and a data block
    /// of nine captured positions in steps (index 100001). At once, or with
    /// `afterPoints`, once that many move points of the probing move after it
    /// have run; the rest of the buffer is then dropped, as a controller
    /// stops its probing move where the probe touches.
    void ArmProbe(const int32_t steps[9], int afterPoints = 0, int times = 1);
    /// A data block the controller holds for the host (reply byte 5 set).
    void OfferData(int32_t index, uint16_t elementSize, const std::vector<uint8_t>& elements);
    /// Holds the buffer full (0 free places reported) while set.
    void SetStuck(bool stuck);

    // ---- what happened
    void Position(int32_t out[9]) const;
    /// When the position last changed (by the fake's own clock, however late
    /// its caller looks).
    std::chrono::steady_clock::time_point LastMoved() const;
    bool Idle() const;                ///< nothing queued
    /// Controller cycles that found the buffer empty between two move points:
    /// the gaps in the point stream that a machine feels as stalls (a pause
    /// or a dwell counts too, so measure on programs without them).
    int64_t StarvedCycles() const;
    /// Each such gap, in controller cycles, in the order they came: how many
    /// times the machine stood still and for how long.
    std::vector<int64_t> Stalls() const;
    /// Well-formed requests that reached the fake, answered or not (also
    /// while it is silent): what a host sends a controller that does not
    /// answer.
    int64_t RequestsArrived() const;
    struct Request { uint8_t code; uint16_t argument; int batchEntries; uint8_t layout; };
    std::vector<Request> Requests() const;
    int CountRequests(uint8_t code, int argument = -1) const;
    uint32_t CycleTicks() const;

private:
    struct Queued { int32_t slot; std::vector<std::vector<int32_t>> moves; int cycles; bool probe; };
    void Run();
    void Handle(const uint8_t* req, int length, const void* from, unsigned fromLen);
    void HandleDiscovery(const uint8_t* req, int length, const void* from, unsigned fromLen);
    bool Execute(const uint8_t* req, uint8_t* reply);
    void Enqueue(const uint8_t* req);
    void FillIdentity(uint8_t* reply, bool extended) const;
    void FillStatus(uint8_t* reply) const;
    void Cycle();
    void TripProbe();

    Options opt;
    int fd = -1, discoveryFd = -1, port = 0;
    std::atomic<bool> stop { false };
    std::thread thread;
    mutable std::mutex lock;
    // Everything below is guarded by `lock`.
    int loseOneIn = 0, sinceLoss = 0, lost = 0;
    int drop = 0, dropIn = 0, wrongSeq = 0, wrongSum = 0, busy = 0, replyDelayMs = 0;
    std::chrono::steady_clock::time_point busyUntil {};
    std::vector<std::chrono::steady_clock::time_point> busyAnswered;
    struct Late { std::chrono::steady_clock::time_point due; std::vector<uint8_t> bytes, to; };
    std::deque<Late> late;
    bool estopIgnored = false;
    bool silent = false, estop = false, probeDone = false, stuck = false;
    int probeArms = 0;                ///< probe requests still to trip
    int32_t probeSteps[9] = {};
    int probeAfter = 0;               ///< move points the armed probe waits for; 0: none
    int probeCountdown = 0;           ///< move points still to run before the trip; 0: none pending
    bool dataPending = false;
    uint8_t dataBlock[504] = {};
    bool haveLast = false;
    uint8_t lastSeq = 0, lastReply[512] = {};
    uint32_t cycleTicks = 204000;
    int32_t pos[9] = {};
    std::chrono::steady_clock::time_point lastMoved {};
    bool movedOnce = false;
    int64_t idleSinceMove = 0, starved = 0, arrived = 0;
    std::vector<int64_t> stalls;
    int32_t sourceIdx = -1;
    std::deque<Queued> queue;
    std::vector<Request> log;
    // Network parameters as the last configuration write (request 2, argument
    // 1) left them; reported in every identity reply.
    bool netDhcp = false, netWritten = false;
    uint8_t netMac[6] = {};
    uint32_t netIp = 0x0100007Fu, netMask = 0x000000FFu, netPort = 0;
};
