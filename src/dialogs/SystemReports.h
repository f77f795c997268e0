#pragma once
// The three plain-text reports of the log window, also written into profile
// backups: the computer (files, versions, system, displays, network, folders),
// the connected controller device, and the USB devices of a fresh scan.
//
// A value the report cannot read from the system (a /proc file, the vendor
// registry) is named as unreadable in the report instead of being left blank
// or shown as zero.
//
// Threads: message thread (the computer report reads the displays and the
// controller state's snapshot; the device report takes the controller-state
// mutex while it reads the device).
#include "controller/ControllerListEntry.h"
#include <juce_core/juce_core.h>
#include <cstdint>
#include <optional>
#include <vector>

class ControllerDevice;
class OpenGL_Context;
class OuiRegistry;

namespace SystemReports
{
    /// One device as the HID library enumerates it.
    struct HidDevice
    {
        uint16_t vendorId = 0, productId = 0;
        juce::String manufacturer, product, serial;
        uint16_t release = 0;
        int interfaceNumber = 0;
    };

    juce::String ComputerReport();
    /// The device of the program-wide controller state, or "Device not
    /// connected!".
    juce::String DeviceReport();
    juce::String DeviceReport(const ControllerDevice* device);
    /// A fresh unfiltered USB scan and the HID library's devices.
    juce::String USBReport();
    /// `hid` empty: the HID library did not initialise, the report ends at
    /// its heading.
    juce::String USBReport(const std::vector<ControllerListEntry>& devices,
                           const std::optional<std::vector<HidDevice>>& hid);
    /// Every HID device (all vendors and products); nothing when the HID
    /// library does not initialise.
    std::optional<std::vector<HidDevice>> ReadHidDevices();
    /// One device line of the HID part.
    juce::String HidLine(const HidDevice& device);
    /// The "OpenGL:" lines from the 3D view's context; null: no 3D view.
    juce::StringArray OpenGLLines(const OpenGL_Context* context);

    /// An eight-digit yyyymmdd firmware number as "yyyy.mm.dd".
    juce::String FirmwareText(int32_t version);
    /// One device line of the USB report.
    juce::String UsbLine(const ControllerListEntry& device);
    /// The MAC block: one "  address[  vendor]\r\n" line per address; a
    /// registry that could not be read is named once at the end.
    juce::String MacBlock(const juce::Array<juce::MACAddress>& addresses, const OuiRegistry& registry);
    /// The system's up-time as a relative-time text, from `uptimeFile`
    /// (/proc/uptime); says so when the file cannot be read.
    juce::String UpTime(const juce::File& uptimeFile);
}
