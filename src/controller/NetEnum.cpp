// The discovery thread: broadcast, wait, collect, every 250 ms.
#include "controller/NetEnum.h"
#include "controller/ControllerList.h"
#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// The sum is kept modulo 256. For a request of pass 5 it is 187 + 1 + 255 + 5 = 448, stored as
// 192.
uint8_t Sum7(const uint8_t* p) { unsigned s = 0; for (int i = 0; i < 7; ++i) s += p[i]; return uint8_t(s); }
uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Copies the octets in memory order, so the lowest byte goes first on the wire whatever the host's
// byte order: 0x0100007F becomes 127.0.0.1.
sockaddr_in Addr(uint32_t lowFirst, int port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    const uint8_t b[4] = { uint8_t(lowFirst), uint8_t(lowFirst >> 8), uint8_t(lowFirst >> 16), uint8_t(lowFirst >> 24) };
    std::memcpy(&a.sin_addr.s_addr, b, 4);
    return a;
}

// 1 ready, 0 nothing within `ms`, -1 error.
int Wait(int fd, short events, int ms)
{
    pollfd p { fd, events, 0 };
    const int r = ::poll(&p, 1, ms);
    // A signal that interrupts the poll counts as nothing ready, so it does not end discovery.
    if (r < 0) return errno == EINTR ? 0 : -1;
    if (r == 0) return 0;
    return (p.revents & (POLLERR | POLLNVAL)) != 0 ? -1 : 1;
}
}

NetEnum::NetEnum(ControllerList& l) : juce::Thread("NetEnum"), list(l) {}

NetEnum::~NetEnum()
{
    Stop();
}

bool NetEnum::Start(int p, uint32_t adapterIP)
{
    if (isThreadRunning()) return true;
    // Stored before the thread starts, because run reads both once for its bind. While the thread
    // runs, a call changes nothing, so a new port or adapter needs Stop first.
    port = p;
    adapter = adapterIP;
    startThread();
    return true;
}

void NetEnum::Stop()
{
    if (!isThreadRunning()) return;
    signalThreadShouldExit();
    // Wakes the thread from its 250 ms pause; inside a pass it notices the exit flag between the
    // short polls.
    notify();
    stopThread(2500);
}

void NetEnum::BuildRequest(uint8_t* r, uint8_t pass)
{
    std::memset(r, 0, 512);
    r[0] = 0xBB;
    r[1] = 1;
    r[4] = 255;
    r[6] = pass;
    // Computed last, since it covers bytes 0 to 6, the pass number among them.
    r[7] = Sum7(r);
}

bool NetEnum::EntryFromReply(const uint8_t* d, int length, uint8_t pass, ControllerListEntry& e)
{
    if (d == nullptr || length != 512) return false;
    // The socket is bound to the port it broadcasts to, so it may receive its own request; the
    // first byte, 0xAA against 0xBB, tells them apart. The pass number drops late answers to an
    // earlier broadcast.
    if (d[0] != 0xAA || d[1] != 1 || d[6] != pass || d[7] != Sum7(d)) return false;
    int32_t model = 0;
    switch (Le32(d + 8))
    {
        case 6: model = 49; break;
        case 7: model = 50; break;
        case 8: model = 51; break;
        case 9: model = 52; break;
        default: return false;
    }
    // Reset only after all checks, so a refused reply leaves the entry untouched. The reset also
    // zeroes mac, which the loop below builds up with OR.
    e = ControllerListEntry();
    e.opened = 1;
    e.connectionType = 4097;
    e.modelCode = model;
    e.serial = (int32_t) Le32(d + 12);
    e.version = (int32_t) Le32(d + 16);
    e.dhcp = d[20];
    for (int i = 0; i < 6; ++i) e.mac |= uint64_t(d[21 + i]) << (8 * i);
    e.ipAddress = Le32(d + 28);
    e.netMask = Le32(d + 32);
    e.port = Le32(d + 36);
    e.identity = "IP:" + IPToText(e.ipAddress) + ":" + std::to_string(e.port) + " MAC:" + MACToText(e.mac);
    return true;
}

std::string NetEnum::IPToText(uint32_t a)
{
    return std::to_string(a & 255) + "." + std::to_string((a >> 8) & 255) + "." + std::to_string((a >> 16) & 255)
         + "." + std::to_string(a >> 24);
}

std::string NetEnum::MACToText(uint64_t mac)
{
    std::string out;
    char part[8];
    // Prints the highest byte first, the reverse of the order in the reply. Bytes are not padded:
    // 0x0A appears as "a". The text is part of the entry's identity, so changing the format
    // changes identities.
    for (int i = 5; i >= 0; --i)
    {
        std::snprintf(part, sizeof part, "%x", unsigned((mac >> (8 * i)) & 255));
        out += part;
        if (i > 0) out += ":";
    }
    return out;
}

void NetEnum::run()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    const sockaddr_in local = Addr(adapter.load(), port.load());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
    {
        ::close(fd);
        return;
    }
    while (!threadShouldExit())
    {
        wait(250);
        if (threadShouldExit()) break;
        // Wraps from 255 to 0, which is harmless because a reply is only compared with the current
        // pass.
        ++counter;
        if (!Pass(fd, counter)) break;
    }
    ::close(fd);
}

bool NetEnum::Pass(int fd, uint8_t pass)
{
    static uint8_t request[512];
    static uint8_t reply[512];
    BuildRequest(request, pass);
    const int w = Wait(fd, POLLOUT, 100);
    // A socket that is not writable within 100 ms only skips this pass; an error returns false,
    // which ends the thread.
    if (w <= 0) return w == 0;
    const sockaddr_in to = Addr(broadcast.load(), port.load());
    const ssize_t sent = ::sendto(fd, request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (sent < 0) return false;
    if (sent == 0) return true;
    // The pass ends after 100 ms without a reply. Waited for in slices: the
    // scan list is closed on the window's thread, which then waits for this
    // one for a slice, not for the whole quiet time.
    uint32_t quietSince = juce::Time::getMillisecondCounter();
    while (!threadShouldExit())
    {
        // The unsigned difference stays right when the millisecond counter wraps: from 0xFFFFFFF0
        // to 0x10 it gives 32, leaving 68 ms.
        const int left = 100 - (int) (juce::Time::getMillisecondCounter() - quietSince);
        if (left <= 0) return true;
        const int r = Wait(fd, POLLIN, std::min(left, 10));
        if (r < 0) return false;
        if (r == 0) continue;
        // Any datagram restarts the quiet time, even one that is then rejected, so a pass lasts as
        // long as traffic keeps arriving.
        quietSince = juce::Time::getMillisecondCounter();
        sockaddr_in from {};
        socklen_t fromLen = sizeof from;
        // Does not block even if the datagram reported by poll is gone by now; that case comes
        // back as EAGAIN and the loop goes on.
        const ssize_t n = ::recvfrom(fd, reply, sizeof reply, MSG_DONTWAIT | MSG_TRUNC,
                                     reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0)
        {
            if (errno == EAGAIN || errno == EWOULDBLOCK) continue;
            return false;
        }
        // MSG_TRUNC gives the datagram's real length: a longer one is no reply.
        ControllerListEntry e;
        // A controller is handed over again in each pass it answers, so the list receives repeated
        // entries for it.
        if (EntryFromReply(reply, (int) n, pass, e)) list.AddEntry(e);
    }
    return true;
}
