#pragma once
// A UDP (or connected TCP) socket to one controller's IPv4 address and port.
// Threads: see ControllerTransport.
#include "controller/ControllerTransport.h"
#include <cstdint>
#include <memory>

class SocketTransport final : public ControllerTransport
{
public:
    /// `address`: IPv4 with the first octet in the lowest byte. Null when the
    /// socket cannot be made (or, for TCP, connected within `connectMs`).
    static std::unique_ptr<SocketTransport> Create(bool udp, uint32_t address, uint16_t port, int connectMs = 1000);
    ~SocketTransport() override;

    int Send(const uint8_t* data, int length, int timeoutMs) override;
    int Receive(uint8_t* data, int capacity, int timeoutMs) override;
    void Drain() override;

private:
    SocketTransport(int fd, bool udp, uint32_t address, uint16_t port);
    int fd;
    bool udp;
    uint32_t address;
    uint16_t port;
};
