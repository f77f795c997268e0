// ControllerState::CreateController: which controller a connection type gives.
#include "controller/ControllerState.h"
#include "controller/ControllerSim.h"
#include "controller/ControllerVantrello.h"
#include <arpa/inet.h>

std::unique_ptr<ControllerBase> ControllerState::CreateController(ControllerState& state,
    int32_t connectionType, int32_t modelCode, int32_t serial,
    const std::string& ipAddress, int32_t port, std::string& why)
{
    why.clear();
    switch (connectionType)
    {
        case Usb:
            // Only the maker's four USB models are controllers of ours.
            if (modelCode < 49 || modelCode > 52) return nullptr;
            return std::make_unique<ControllerVantrello>(state, serial);
        case Network:
        {
            in_addr a {};
            if (::inet_pton(AF_INET, ipAddress.c_str(), &a) != 1 || port <= 0 || port > 65535)
            {
                why = "The controller's network address is not valid.";
                return nullptr;
            }
            // The settings keep the first octet in the lowest byte, which is
            // how the address lies in memory in network order.
            const auto* b = reinterpret_cast<const uint8_t*>(&a.s_addr);
            const uint32_t ip = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
            return std::make_unique<ControllerVantrello>(state, serial, ip, uint16_t(port));
        }
        default:
            return std::make_unique<ControllerSim>(state);
    }
}
