// The socket transport: plain POSIX sockets, every wait through poll().
#include "controller/SocketTransport.h"
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
sockaddr_in MakeAddr(uint32_t address, uint16_t port)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    // The first octet is in the lowest byte, which is network order in memory
    // on a little-endian machine; build it byte by byte to be sure.
    const uint8_t b[4] = { uint8_t(address), uint8_t(address >> 8), uint8_t(address >> 16), uint8_t(address >> 24) };
    std::memcpy(&a.sin_addr.s_addr, b, 4);
    return a;
}

// Waits for `events` on `fd`; 1 ready, 0 timed out, -1 error.
int WaitFor(int fd, short events, int timeoutMs)
{
    pollfd p { fd, events, 0 };
    for (;;)
    {
        const int r = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) return 0;
        return (p.revents & events) != 0 ? 1 : -1;
    }
}
}

std::unique_ptr<SocketTransport> SocketTransport::Create(bool udp, uint32_t address, uint16_t port, int connectMs)
{
    const int fd = ::socket(AF_INET, (udp ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return nullptr;
    if (!udp)
    {
        const sockaddr_in a = MakeAddr(address, port);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0
            && (errno != EINPROGRESS || WaitFor(fd, POLLOUT, connectMs) != 1))
        {
            ::close(fd);
            return nullptr;
        }
    }
    return std::unique_ptr<SocketTransport>(new SocketTransport(fd, udp, address, port));
}

SocketTransport::SocketTransport(int f, bool u, uint32_t a, uint16_t p) : fd(f), udp(u), address(a), port(p) {}

SocketTransport::~SocketTransport()
{
    ::close(fd);
}

int SocketTransport::Send(const uint8_t* data, int length, int timeoutMs)
{
    if (WaitFor(fd, POLLOUT, timeoutMs) != 1) return Failed;
    ssize_t n;
    if (udp)
    {
        const sockaddr_in a = MakeAddr(address, port);
        n = ::sendto(fd, data, (size_t) length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    }
    else
        n = ::send(fd, data, (size_t) length, MSG_NOSIGNAL);
    return n < 0 ? Failed : (int) n;
}

int SocketTransport::Receive(uint8_t* data, int capacity, int timeoutMs)
{
    const int w = WaitFor(fd, POLLIN, timeoutMs);
    if (w <= 0) return w == 0 ? TimedOut : Failed;
    // A datagram from anyone but the controller is not its reply.
    sockaddr_in from {};
    socklen_t fromLen = sizeof from;
    const ssize_t n = udp ? ::recvfrom(fd, data, (size_t) capacity, 0, reinterpret_cast<sockaddr*>(&from), &fromLen)
                          : ::recv(fd, data, (size_t) capacity, 0);
    if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNREFUSED) ? TimedOut : Failed;
    if (udp)
    {
        const sockaddr_in want = MakeAddr(address, port);
        if (from.sin_addr.s_addr != want.sin_addr.s_addr || from.sin_port != want.sin_port) return TimedOut;
    }
    if (!udp && n == 0) return Failed;  // the peer closed the connection
    return (int) n;
}

void SocketTransport::Drain()
{
    uint8_t scrap[600];
    while (::recv(fd, scrap, sizeof scrap, MSG_DONTWAIT) > 0) {}
}
