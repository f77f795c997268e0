#pragma once
// IPv4 datagram helpers over the system's sockets: open, bind to a port on all
// local addresses, receive from and send to a peer address, close. A socket is
// the system's descriptor; -1 stands for none. Each socket belongs to one
// thread at a time.
#include <cstddef>
#include <cstdint>

namespace UdpSocket
{
    /// An IPv4 peer: address and port in host byte order.
    struct Peer
    {
        uint32_t address = 0;
        uint16_t port = 0;
    };

    /// A new datagram socket, or -1.
    int Open();
    /// Closes the socket; -1 is ignored.
    void Close(int socket);
    /// Binds the socket to `port` on all local addresses (0: any free port).
    /// True on success.
    bool Bind(int socket, uint16_t port);
    /// The port the socket is bound to, or 0.
    uint16_t LocalPort(int socket);
    /// Waits for one datagram (at most `timeoutMs`, or for ever when negative)
    /// and copies at most `size` bytes of it; *from receives the sender when
    /// not null. Answers the bytes copied, 0 on timeout, -1 on an error.
    int ReceiveFrom(int socket, void* buffer, size_t size, Peer* from, int timeoutMs);
    /// Sends one datagram; answers the bytes sent or -1.
    int SendTo(int socket, const void* data, size_t size, const Peer& to);
}
