#pragma once
// A network controller that does not answer: a UDP port on the loopback held
// by a socket that never replies, so no other program can take it while a
// test runs, and the address a profile's settings give it.
#include <cstdint>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class SilentPort
{
public:
    SilentPort()
    {
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) == 0)
            port = ntohs(a.sin_port);
    }
    ~SilentPort() { if (fd >= 0) ::close(fd); }
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;

    /// 127.0.0.1 as the settings hold an address: the first octet in the lowest byte.
    static constexpr uint32_t loopback = 127u | (1u << 24);
    /// The maker's controller on the network (connection type 4097, model 49)
    /// as "connectionPrimaryDevice" holds it.
    static constexpr int32_t networkDevice = (4097 << 16) | 49;

    int port = 0;

private:
    int fd = -1;
};
