// The fake controller's socket loop, request handling and move execution.
#include "fakes/FakeUdpController.h"
#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void Put32(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }
void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
// Covers bytes 0 to 6 modulo 256; byte 7 is left out because it holds the sum itself.
uint8_t Sum7(const uint8_t* p) { unsigned s = 0; for (int i = 0; i < 7; ++i) s += p[i]; return uint8_t(s); }

int BindUdp(uint32_t addressHostOrder, int port, bool reuse)
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return -1;
    const int one = 1;
    // Has to be set before bind to have effect; it lets several fakes share one discovery port.
    if (reuse) ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(addressHostOrder);
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) { ::close(s); return -1; }
    return s;
}

bool FromLoopback(const void* from)
{
    const auto* a = static_cast<const sockaddr_in*>(from);
    return (ntohl(a->sin_addr.s_addr) >> 24) == 127;
}
}

FakeUdpController::FakeUdpController(const Options& o) : opt(o)
{
    // Port 0 lets the system pick a free one, read back below. If this fails no thread starts and
    // Ok() stays false.
    fd = BindUdp(INADDR_LOOPBACK, 0, false);
    if (fd < 0) return;
    sockaddr_in a {};
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    // Discovery listens on the loopback broadcast address only: the fake
    // never hears (or answers) anything from outside this machine.
    if (opt.discoveryPort > 0) discoveryFd = BindUdp(0x7FFFFFFFu, opt.discoveryPort, true);
    // Started last, because Run reads both descriptors without the lock.
    thread = std::thread([this] { Run(); });
}

FakeUdpController::~FakeUdpController()
{
    stop = true;
    // The thread must be gone before the sockets it polls are closed. Its poll waits at most 1 ms,
    // so it sees `stop` soon; it is not joinable if the constructor gave up early.
    if (thread.joinable()) thread.join();
    if (fd >= 0) ::close(fd);
    if (discoveryFd >= 0) ::close(discoveryFd);
}

void FakeUdpController::Run()
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::now();
    while (!stop)
    {
        // Without discovery the second entry is not passed to poll, so its revents stays 0 and the
        // loop below skips it.
        pollfd p[2] = { { fd, POLLIN, 0 }, { discoveryFd, POLLIN, 0 } };
        ::poll(p, discoveryFd >= 0 ? 2 : 1, 1);
        for (int i = 0; i < 2; ++i)
        {
            if ((p[i].revents & POLLIN) == 0) continue;
            // Larger than the 512 bytes of a request, so that an overlong datagram shows its
            // excess length and is refused instead of being cut to a valid size.
            uint8_t buf[600];
            sockaddr_in from {};
            socklen_t fromLen = sizeof from;
            const ssize_t n = ::recvfrom(p[i].fd, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLen);
            if (n <= 0 || !FromLoopback(&from)) continue;
            if (i == 0) Handle(buf, (int) n, &from, fromLen);
            else HandleDiscovery(buf, (int) n, &from, fromLen);
        }
        // Taken only after the requests are handled: Handle and HandleDiscovery lock the same
        // non-recursive mutex themselves.
        std::lock_guard<std::mutex> g(lock);
        // Only the front is checked, so a reply queued after the delay was shortened still waits
        // for those before it.
        while (!late.empty() && late.front().due <= Clock::now())
        {
            const Late& l = late.front();
            ::sendto(fd, l.bytes.data(), l.bytes.size(), 0, reinterpret_cast<const sockaddr*>(l.to.data()), (socklen_t) l.to.size());
            late.pop_front();
        }
        // The default 204000 ticks give 1,000,000 ns, one cycle per millisecond. The product needs
        // 64 bits.
        const auto cycle = std::chrono::nanoseconds(int64_t(cycleTicks) * 1000000000 / 204000000);
        for (int burst = 0; Clock::now() >= next && burst < 10; ++burst)
        {
            Cycle();
            next += cycle;
        }
        // Drops what the burst limit left over: after a 50 ms hold-up at 1 ms per cycle, 10 cycles
        // run and the other 40 or so are skipped, so the moves do not race to catch up.
        if (Clock::now() >= next) next = Clock::now();
    }
}

void FakeUdpController::Handle(const uint8_t* req, int length, const void* from, unsigned fromLen)
{
    uint8_t reply[512] = {};
    {
        std::lock_guard<std::mutex> g(lock);
        if (length != 512 || req[0] != 0xBB || req[7] != Sum7(req)) return;
        ++arrived;
        if (silent) return;
        // Lost before execution, so the sequence is not remembered and a repeat runs as a new
        // request.
        if (dropIn > 0)
        {
            --dropIn;
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (busy > 0 || now < busyUntil)
        {
            // Counts down even while busyUntil holds, so the two kinds of busy overlap and do not
            // add up. The sequence is not remembered, so a later repeat can still execute.
            if (busy > 0) --busy;
            busyAnswered.push_back(now);
            reply[0] = 0xCC;
        }
        else if (haveLast && req[6] == lastSeq)
        {
            // A repeat of the last executed sequence is acknowledged with 0xCE and an emptied data
            // part but not run again; otherwise a host repeating a motion request after a lost
            // reply would queue its moves twice.
            std::memcpy(reply, lastReply, sizeof reply);
            reply[0] = 0xCE;
            std::memset(reply + 8, 0, 504);
        }
        else
        {
            reply[0] = 0xAA;
            if (!Execute(req, reply)) return;
            haveLast = true;
            lastSeq = req[6];
            // Remembered before the reply faults below, so a request whose reply is dropped or
            // spoiled still counts as executed.
            std::memcpy(lastReply, reply, sizeof reply);
        }
        reply[6] = req[6];
        // Altered before the checksum is taken, so the reply has a correct sum and only its
        // sequence is off.
        if (wrongSeq > 0) { --wrongSeq; reply[6] = uint8_t(req[6] + 1); }
        reply[7] = Sum7(reply);
        if (wrongSum > 0) { --wrongSum; reply[7] = uint8_t(reply[7] + 1); }
        if (drop > 0) { --drop; return; }
        // With loseOneIn 3 the third, sixth and ninth replies are lost. Replies taken by `drop`
        // return earlier and are not counted.
        if (loseOneIn > 0 && ++sinceLoss >= loseOneIn)
        {
            sinceLoss = 0;
            ++lost;
            return;
        }
        if (replyDelayMs > 0)
        {
            const auto* to = static_cast<const uint8_t*>(from);
            // The address is copied because `from` points into Run's loop and is gone by the time
            // the reply is due.
            late.push_back({ std::chrono::steady_clock::now() + std::chrono::milliseconds(replyDelayMs),
                             std::vector<uint8_t>(reply, reply + sizeof reply), std::vector<uint8_t>(to, to + fromLen) });
            return;
        }
    }
    ::sendto(fd, reply, sizeof reply, 0, static_cast<const sockaddr*>(from), fromLen);
}

void FakeUdpController::HandleDiscovery(const uint8_t* req, int length, const void* from, unsigned fromLen)
{
    // Only the identify request, code 1 with argument 255, is answered here. It leaves the
    // remembered sequence alone, so discovery cannot make a later request look like a repeat.
    if (length != 512 || req[0] != 0xBB || req[1] != 1 || Get16(req + 4) != 255 || req[7] != Sum7(req)) return;
    uint8_t reply[512] = {};
    {
        std::lock_guard<std::mutex> g(lock);
        if (silent) return;
        reply[0] = 0xAA;
        reply[1] = 1;
        FillIdentity(reply, true);
    }
    reply[6] = req[6];
    reply[7] = Sum7(reply);
    ::sendto(discoveryFd, reply, sizeof reply, 0, static_cast<const sockaddr*>(from), fromLen);
}

// Reads the network fields, so the caller must hold the lock.
void FakeUdpController::FillIdentity(uint8_t* r, bool extended) const
{
    Put32(r + 8, (uint32_t) opt.model);
    Put32(r + 12, (uint32_t) opt.serial);
    Put32(r + 16, (uint32_t) opt.firmware);
    r[20] = netDhcp ? 1 : 0;
    std::memcpy(r + 21, netWritten ? netMac : opt.mac, 6);
    Put32(r + 28, netIp);
    Put32(r + 32, netMask);
    // Until a configuration is written this is the port really bound; afterwards the written one
    // is reported, though the socket does not move.
    Put32(r + 36, netWritten ? netPort : (uint32_t) port);
    Put32(r + 40, (uint32_t) opt.bufferSize);
    if (extended)
    {
        Put32(r + 72, (uint32_t) opt.firmware);
        Put32(r + 76, 20170101u);
    }
}

void FakeUdpController::FillStatus(uint8_t* r) const
{
    // One place is never offered: 128 places report 127 free when empty and 27 with 100 queued.
    // The clamp keeps an overfull queue from going out as a huge unsigned number.
    const int free = stuck ? 0 : std::max(0, opt.bufferSize - 1 - (int) queue.size());
    Put16(r + 8, (uint32_t) free);
    Put32(r + 12, (uint32_t) sourceIdx);
    Put32(r + 16, (estop ? 1u : 0u) | (probeDone ? 2u : 0u));
    for (int i = 0; i < 9; ++i) Put32(r + 20 + 4 * i, (uint32_t) pos[i]);
    // Byte 5 is among the summed header bytes, so it has to be set before Handle computes the
    // checksum.
    r[5] = dataPending ? 1 : 0;
}
