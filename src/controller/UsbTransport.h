#pragma once
// The maker's controller on USB: bulk OUT endpoint 0x01, bulk IN 0x81, through
// libusb-1.0. Each transport holds its own libusb context, so closing it
// leaves the library for this device only.
// Threads: see ControllerTransport.
#include "controller/ControllerTransport.h"
#include <cstdint>
#include <memory>
#include <string>

struct libusb_context;
struct libusb_device_handle;

class UsbTransport final : public ControllerTransport
{
public:
    static constexpr uint16_t vendorId = 0x3D54;
    static constexpr uint16_t productId = 0x0C01;

    /// The model (6..9) a serial-number string names, or 0 when it is not one
    /// of the four controller prefixes.
    static int32_t ModelOfSerialText(const std::string& text);
    /// Whether the serial-number string names `serial` (-1: any), printed as
    /// eight digits after the eight-character model prefix.
    static bool SerialMatches(const std::string& text, int32_t serial);

    /// Opens the first attached controller with the maker's ids whose serial
    /// matches (-1: any) and claims interface 0; null when none does.
    static std::unique_ptr<UsbTransport> OpenController(int32_t serial, int32_t& model, int32_t& foundSerial);
    ~UsbTransport() override;

    int Send(const uint8_t* data, int length, int timeoutMs) override;
    int Receive(uint8_t* data, int capacity, int timeoutMs) override;

private:
    UsbTransport(libusb_context* c, libusb_device_handle* h) : context(c), handle(h) {}
    libusb_context* context;
    libusb_device_handle* handle;
};
