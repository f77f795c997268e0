/*
 * Wraps the system's IPv4 datagram calls so that callers see only a descriptor and host-order
 * numbers. ToAddress puts address and port into network order for binding and sending; LocalPort
 * and ReceiveFrom turn them back. No state is kept here, so the caller holds the descriptor from
 * Open until it passes it to Close.
 */
#include "core/UdpSocket.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace
{
    sockaddr_in ToAddress(uint32_t address, uint16_t port)
    {
        sockaddr_in a;
        std::memset(&a, 0, sizeof a);
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(address);
        a.sin_port = htons(port);
        return a;
    }
}

int UdpSocket::Open()
{
    // SOCK_CLOEXEC closes the descriptor on exec, so a program started from this process does not
    // inherit it.
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

void UdpSocket::Close(int socket)
{
    if (socket >= 0) ::close(socket);
}

bool UdpSocket::Bind(int socket, uint16_t port)
{
    const sockaddr_in a = ToAddress(INADDR_ANY, port);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

// After a Bind to port 0 this tells which port the system picked.
uint16_t UdpSocket::LocalPort(int socket)
{
    sockaddr_in a;
    socklen_t length = sizeof a;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&a), &length) != 0) return 0;
    return ntohs(a.sin_port);
}

int UdpSocket::ReceiveFrom(int socket, void* buffer, size_t size, Peer* from, int timeoutMs)
{
    pollfd p{ socket, POLLIN, 0 };
    int ready = 0;
    // A signal that interrupts poll is no error: the wait starts again.
    do ready = ::poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
    while (ready < 0 && errno == EINTR);
    if (ready < 0) return -1;
    if (ready == 0) return 0;
    sockaddr_in a;
    socklen_t length = sizeof a;
    // A datagram longer than `size` is cut, and its remaining bytes are lost, not kept for the
    // next call.
    const ssize_t n = ::recvfrom(socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&a), &length);
    if (n < 0) return -1;
    if (from)
    {
        from->address = ntohl(a.sin_addr.s_addr);
        from->port = ntohs(a.sin_port);
    }
    return static_cast<int>(n);
}

int UdpSocket::SendTo(int socket, const void* data, size_t size, const Peer& to)
{
    const sockaddr_in a = ToAddress(to.address, to.port);
    const ssize_t n = ::sendto(socket, data, size, 0, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    return n < 0 ? -1 : static_cast<int>(n);
}
