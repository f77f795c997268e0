#pragma once
// One controller or USB device the operator can choose: a plain record,
// copied by value. Connection types and model codes are ControllerList's.
#include <cstdint>
#include <string>

struct ControllerListEntry
{
    uint8_t opened = 0;            ///< 1: could be opened and read (network entries: 1)
    int32_t openError = 0;         ///< why a USB controller could not be opened (libusb's code); 0: available
    int32_t connectionType = 0;
    std::string identity;          ///< unique: USB ids and path, or network address and MAC
    uint8_t busNumber = 0;
    uint16_t vendorId = 0, productId = 0;
    uint8_t portPath[8] = {};
    uint8_t deviceAddress = 0;
    std::string location, speed, manufacturer, product, serialText;
    bool hid = false;
    int32_t hidProtocols = 0;
    uint32_t ipAddress = 0;        ///< first octet in the lowest byte
    uint32_t netMask = 0;
    uint32_t port = 0;
    uint64_t mac = 0;              ///< first byte of the address in the lowest byte
    uint8_t dhcp = 0;
    int32_t modelCode = 0;
    int32_t serial = 0;
    int32_t version = 0;
    int64_t lastSeen = 0;          ///< wall-clock ms when added or last confirmed
};
