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
#include <vector>

class ControllerDevice;
class OuiRegistry;

namespace SystemReports
{
    juce::String ComputerReport();
    /// The device of the program-wide controller state, or "Device not
    /// connected!".
    juce::String DeviceReport();
    juce::String DeviceReport(const ControllerDevice* device);
    /// A fresh unfiltered USB scan.
    juce::String USBReport();
    juce::String USBReport(const std::vector<ControllerListEntry>& devices);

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
