#pragma once
// One open controller of the maker: its transport, identity, the request and
// reply packets, time-outs, communication counters, and the last status,
// configuration and data blocks its replies carried. Every exchange is one
// 512-byte request answered by one 512-byte reply (128 for the oldest
// bootloader); multi-byte values are little-endian.
//
// Ownership: Open/OpenUsb return a device that the caller owns and gives back
// to Close. Threads: a device is not safe for two threads at once; the real
// controller uses it only under the controller-state mutex.
//
// Results (every builder): 0 accepted, 1 duplicate (accepted before; nothing
// is taken from the reply), negative a failure (see Result). A negative result
// means the connection is lost, except Interrupted: an exchange given up for
// an emergency stop that must go first.
#include "controller/ControllerTransport.h"
#include <atomic>
#include <cstdint>
#include <memory>

class ControllerDevice
{
public:
    static constexpr int packetSize = 512;
    static constexpr int maxDataLength = 480;
    static constexpr int32_t clockTicks = 204000000;

    enum Result : int32_t
    {
        Accepted = 0, Duplicate = 1,
        NoDevice = -1,       ///< null device, unknown Type, failed network send
        BadCode = -2,        ///< code 256 or more; network exchange with a model outside 5..9
        NullRequest = -5,    ///< BeginRequest on a null device
        NoReply = -10,       ///< no counted reply after every attempt
        NoTransport = -101,
        BadPayload = -151,   ///< a payload limit is broken; nothing was sent
        StayedBusy = -11,    ///< answered "not accepted now" (0xCC, 0xCD) for longer than `busyBoundMs`
        Interrupted = -20,   ///< given up because `urgent` was set; the controller is not lost
    };
    enum TransportType : int32_t { TypeUsb = 1, TypeUdp = 2, TypeTcp = 3 };

    /// How a received packet answers the request with sequence `seq`.
    enum class ReplyCheck { Accepted, Duplicate, Busy, Foreign, Malformed };
    /// Checks `length` received bytes against the expected reply length, the
    /// sequence echo and the checksum. Reads nothing past `length`.
    static ReplyCheck CheckReply(const uint8_t* data, int length, int expectedLength, uint8_t seq);

    // ---- life
    /// `type` 1 USB, 2 UDP, 3 TCP; `serial` -1 for any; `ipAddress` with the
    /// first octet in the lowest byte. Identifies the controller and reads its
    /// status; null when nothing answers as expected. `cancel`, when given
    /// and set while the identification waits, gives up within one wait of
    /// the exchange (a start that ends while a controller does not answer).
    static ControllerDevice* Open(int32_t type, int32_t serial, uint32_t ipAddress, uint16_t port,
                                  const std::atomic<bool>* cancel = nullptr);
    /// A device over a transport made by the caller (tests, the USB opener).
    static ControllerDevice* OpenOver(std::unique_ptr<ControllerTransport> transport, int32_t type,
                                      int32_t serial, int32_t subType, const std::atomic<bool>* cancel = nullptr);
    /// A controller that may be in its bootloader, by USB ids (and bus and
    /// port path when `portPath` is not all zero). `model` receives the model
    /// of every device that was classified, also when it is not opened.
    static ControllerDevice* OpenUsb(uint16_t vendorId, uint16_t productId, uint8_t bus,
                                     const uint8_t portPath[8], int32_t* model);
    /// The protocol part of OpenUsb over a transport made by the caller.
    static ControllerDevice* OpenUsbOver(std::unique_ptr<ControllerTransport> transport, int32_t model, int32_t serial);
    static void Close(ControllerDevice* device);

    // ---- low level
    static int32_t BeginRequest(ControllerDevice* d, int code, uint16_t value, uint16_t argument);
    static int32_t Exchange(ControllerDevice* d);
    /// Over USB: sends without reading a reply; over the network a full exchange.
    static int32_t Send(ControllerDevice* d);

    // ---- builders (each returns the exchange result)
    static int32_t Identify(ControllerDevice* d);
    /// Identify sent once and waited for `netWaitMs` (network only; NoDevice
    /// over USB): whether a controller given up answers again, without the
    /// repetitions that would flood one that still does not. Interrupted
    /// like any other exchange.
    static int32_t IdentifyOnce(ControllerDevice* d);
    static int32_t ReadStatus(ControllerDevice* d);
    static int32_t ReadConfig(ControllerDevice* d);
    static int32_t ReadData(ControllerDevice* d);
    static int32_t Reset(ControllerDevice* d);
    static int32_t SetNetworkConfig(ControllerDevice* d, bool dhcp, const uint8_t mac[6],
                                    uint32_t ip, uint32_t mask, uint32_t port);
    /// Request 2 with `argument` 2..13 and `payloadLength` bytes at offset 8.
    static int32_t WriteConfig(ControllerDevice* d, int argument, const uint8_t* payload, int payloadLength);
    /// Request 3. Never interrupted. Over the network each repetition is a
    /// new request (a new sequence number, so every reply carries the
    /// status), `estopSends` of them `estopWaitMs` apart: a lost packet costs
    /// milliseconds, not the seconds of the ordinary exchange.
    static int32_t EmergencyStop(ControllerDevice* d, bool on);
    static int32_t SetPosition(ControllerDevice* d, int32_t slot, uint32_t mask, const int32_t steps[9]);
    static int32_t BeginProgram(ControllerDevice* d, int32_t slot, const int32_t steps[9], int32_t mode);
    static int32_t EndProgram(ControllerDevice* d);
    static int32_t Probe(ControllerDevice* d, int32_t slot, int32_t kind);
    static int32_t MoveSingle(ControllerDevice* d, int32_t slot, uint8_t flags, float velocity, float accel,
                              uint32_t period, const int32_t delta[9], const int16_t backlash[9], uint32_t largest);
    /// Request 32 with a whole batch payload (offsets 8..511), as the real
    /// controller lays it out.
    static int32_t MoveBatch(ControllerDevice* d, const uint8_t batch[packetSize - 8]);
    static int32_t Dwell(ControllerDevice* d, int32_t slot, double seconds);
    static int32_t Output(ControllerDevice* d, int32_t slot, bool immediate, int32_t pin, int32_t value);
    static int32_t OutputPWM(ControllerDevice* d, int32_t slot, bool immediate, int32_t channel, double freq, double duty);
    static int32_t Spindle(ControllerDevice* d, int32_t slot, bool immediate, int32_t direction, float speed,
                           float ratio, double freq, double duty);
    static int32_t SpindleCmd(ControllerDevice* d, int32_t slot, bool immediate, int32_t command);
    static int32_t ExtOut(ControllerDevice* d, int32_t slot, int32_t port, int32_t bitMode, const uint8_t* data, int32_t length);
    static int32_t TXOut(ControllerDevice* d, int32_t slot, const uint8_t* data, int32_t length);
    static int32_t I2C(ControllerDevice* d, int32_t slot, int32_t v1, const uint8_t* data, int32_t length, int32_t v2, int32_t v3);
    /// Requests 75 (inputs), 76 (extension inputs) and 77 (auxiliary inputs).
    static int32_t ReadInputs(ControllerDevice* d, int code, int32_t slot, int32_t v1, int32_t v2, int32_t v3, int32_t length);
    static int32_t THC(ControllerDevice* d, int32_t slot, bool on);
    static int32_t Marker(ControllerDevice* d, int32_t slot);

    // ---- readers of the kept blocks
    int32_t StatusI32(int replyOffset) const;
    uint16_t StatusU16(int replyOffset) const;
    int16_t StatusI16(int replyOffset) const;
    float StatusF32(int replyOffset) const;
    uint8_t StatusU8(int replyOffset) const;
    uint32_t CycleTicks() const;
    int32_t IdentityI32(int replyOffset) const;
    /// The data block: reply bytes 8..511 of the last data reply, so a block
    /// of the full 480-byte element area is kept whole.
    const uint8_t* DataBlock() const { return data; }
    static constexpr int dataBlockSize = packetSize - 8;

    // ---- fields
    std::unique_ptr<ControllerTransport> transport;
    int32_t Type = 0, SubType = 0, Serial = 0, VersionMain = 0, VersionBoot = 0;
    /// 1 when the USB device announced itself as a bootloader (OpenUsb).
    uint8_t BootloaderFlag = 0;
    uint8_t identity[40] = {};
    uint8_t sequence = 0;
    int32_t requestLength = packetSize, replyLength = packetSize;
    uint8_t request[packetSize] = {};
    uint8_t reply[packetSize] = {};
    int32_t replyReceived = 0;           ///< bytes of `reply` that came from the wire
    int32_t RequestTimeout = 10, ResponseTimeout = 10;
    /// Network exchange: sends, waits per send and the wait in ms, which
    /// bound it: a controller that answers none of `netSends` × `netWaits`
    /// waits of `netWaitMs` is given up. Fields so a test can shorten them;
    /// the product keeps 12, 12 and 100 (14.4 s).
    int32_t netSends = 12, netWaits = 12, netWaitMs = 100;
    /// Waits before the first repetition of an unanswered request; each
    /// further one waits twice as many, up to `netWaits`, until the waits of
    /// the bound are used up. A lost reply is asked for again after 0.1 s,
    /// well before the controller runs out of the motion it holds (0.64 s
    /// with the default share), where a whole round of waits (1.2 s) left
    /// the machine standing; a silent controller gets 15 sends in 14.4 s
    /// instead of 12.
    int32_t netFirstWaits = 1;
    /// Set while an open may be given up: every exchange then ends with
    /// NoDevice once the flag is true. Null outside the open.
    const std::atomic<bool>* cancel = nullptr;
    /// An emergency stop waiting to be sent (the controller state's flag,
    /// null while none is attached): every other exchange gives up within
    /// `sliceMs` of it being set, before its next send or wait, with
    /// Interrupted, so that no retry holds the stop back.
    const std::atomic<bool>* urgent = nullptr;
    /// Callers waiting to close or replace the controller (the controller
    /// state's count, null while none is attached): while it is above 0 every
    /// other exchange gives up as for `urgent`, so a close never waits out a
    /// retry series to a controller that has stopped answering.
    const std::atomic<int>* giveWay = nullptr;
    int32_t estopSends = 10, estopWaitMs = 10;
    /// A controller that answers "not accepted now" is alive: the request
    /// goes out again after `busyPauseMs` (an emergency stop after
    /// `estopBusyPauseMs`), for as long as such answers come within
    /// `busyBoundMs` of the first one (an emergency stop: within its own
    /// sends' time), however many they are. They use up none of the sends
    /// meant for replies that never come. Fields so a test can shorten them.
    int32_t busyPauseMs = 10, busyBoundMs = 5000, estopBusyPauseMs = 1;
    /// The request being repeated with new sequence numbers (its first six
    /// bytes) and how many of them went out unanswered, at most 128.
    uint8_t repeated[6] = {};
    int repeatsSent = 0;
    static constexpr int sliceMs = 10;
    /// How long an ordinary exchange tries before it gives the controller up.
    int64_t GiveUpMs() const;
    uint32_t CommCnt = 0, RetriesSendCnt = 0, RetriesReadCnt = 0, ErrorTransferCnt = 0, DuplicateCnt = 0;
    uint32_t BusyCnt = 0;                ///< replies 0xCC and 0xCD
    uint8_t status[204] = {};
    uint8_t config[112] = {};
    bool dataFlag = false;
    uint8_t data[dataBlockSize] = {};

private:
    ControllerDevice() = default;
    static int32_t ExchangeUsb(ControllerDevice* d, bool expectReply);
    static int32_t ExchangeNet(ControllerDevice* d);
    /// The exchange of an emergency stop (see EmergencyStop).
    static int32_t ExchangeUrgent(ControllerDevice* d);
    /// How one wire sends a request and waits for its reply.
    struct WireRule
    {
        int sends;            ///< sends of the request before giving up
        int reads;            ///< packets read after each send
        int requestLength;
        int replyLength;
        int sendTimeoutMs;
        int readTimeoutMs;
        bool failureEnds;     ///< a failed send or read ends the exchange (the network); else the next send is tried
        bool expectReply;
        bool interruptible = true;   ///< gives up when `urgent` is set
        bool freshSequence = false;  ///< every send is a new request with its own sequence number
        int busyPauseMs = 10;        ///< the pause before a request answered "not accepted now" goes again
        int busyBoundMs = 5000;      ///< how long such answers are taken, from the first
        /// Reads after the first send when above 0, doubling with each
        /// unanswered send up to `reads`; the sends go on until `sends` ×
        /// `reads` reads are used. 0: `reads` after every send.
        int firstReads = 0;
    };
    /// One wait for a reply; in slices when the exchange may be interrupted.
    static int ReceiveWithin(ControllerDevice* d, uint8_t* in, int capacity, int timeoutMs, bool interruptible);
    /// The pause after a busy reply; ends early when the open is given up or
    /// (when interruptible) an emergency stop waits.
    static void PauseWithin(ControllerDevice* d, int ms, bool interruptible);
    bool Urgent() const
    {
        return (urgent != nullptr && urgent->load(std::memory_order_acquire))
            || (giveWay != nullptr && giveWay->load(std::memory_order_acquire) > 0);
    }
    /// Stamps the request with the next sequence number and its checksum,
    /// sends it and reads until a checked reply comes, under `rule`.
    static int32_t SendAndReceive(ControllerDevice* d, const WireRule& rule);
    /// Exchanges and takes the status block (and a pending data block).
    static int32_t StatusExchange(ControllerDevice* d);
    void Put8(int offset, uint8_t v) { request[offset] = v; }
    void Put16(int offset, uint32_t v);
    void Put32(int offset, uint32_t v);
    void PutF(int offset, float v);
};
