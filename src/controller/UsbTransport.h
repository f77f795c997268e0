#pragma once
// The maker's controller on USB: bulk OUT endpoint 0x01, bulk IN 0x81, through
// the USB seam (UsbBusInstance). Each transport holds its own reference of
// the bus, so closing it leaves the library for this device only.
// Threads: see ControllerTransport.
#include "controller/ControllerTransport.h"
#include <cstdint>
#include <memory>
#include <string>

#include "controller/UsbBus.h"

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

    /// What a serial-number string says of a device that may be in its
    /// bootloader: `model` 4..9 (0: skip the device), the bootloader flag.
    static void ClassifySerialText(const std::string& text, int32_t& model, bool& bootloader);
    /// The oldest bootloader prints no serial: it is mixed from the bytes of
    /// the device's configuration string, and its identify reply repeats it.
    static int32_t SerialOfConfigText(const std::string& text);

    struct Found { int32_t model = 0; int32_t serial = 0; bool bootloader = false; };
    /// Opens the first device with these ids (and, when `portPath` is not all
    /// zero, this bus and port path) with the vendor interface and a serial
    /// string that classifies; null when none.
    static std::unique_ptr<UsbTransport> OpenMatching(uint16_t vendor, uint16_t product, uint8_t bus,
                                                      const uint8_t portPath[8], Found& found);

    /// Opens the first attached controller with the maker's ids whose serial
    /// matches (-1: any) and claims interface 0; null when none does.
    static std::unique_ptr<UsbTransport> OpenController(int32_t serial, int32_t& model, int32_t& foundSerial);
    ~UsbTransport() override;

    /// Where the opened device sits, and whether it announced itself as a
    /// bootloader: firmware update re-finds it by these.
    uint16_t GetVendorId() const { return vendor; }
    uint16_t GetProductId() const { return product; }
    uint8_t GetBusNumber() const { return busNumber; }
    const uint8_t* GetPortPath() const { return portPath; }
    bool IsBootloader() const { return bootloader; }

    int Send(const uint8_t* data, int length, int timeoutMs) override;
    int Receive(uint8_t* data, int capacity, int timeoutMs) override;

private:
    UsbTransport(UsbBus* b, UsbDevicePtr d, std::unique_ptr<UsbDeviceHandle> h, bool inBootloader);
    UsbBus* bus;
    UsbDevicePtr device;
    std::unique_ptr<UsbDeviceHandle> handle;
    bool bootloader = false;
    uint16_t vendor = 0, product = 0;
    uint8_t busNumber = 0;
    uint8_t portPath[8] = {};
};
