/*
 * Builds the plain-text reports on the computer, the controller device, the USB and HID devices
 * and OpenGL. Most of the work is gathering values and formatting them line by line. The report
 * functions without arguments fetch live data and pass it to overloads that format what they are
 * given, so the formatting can be run on prepared data. Values that cannot be obtained are mostly
 * replaced by a short reason instead of a blank.
 */
#include "dialogs/SystemReports.h"
#include "controller/ControllerDevice.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "controller/UsbEnum.h"
#include "controller/UsbTransport.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "dialogs/OuiRegistry.h"
#include "view3d/Comp_OpenGL.h"
#include "view3d/OpenGL_Context.h"
#include "view3d/View3DInstances.h"
#include <hidapi.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// Keeps the low 16 bits and pads to four digits, so 0x46D prints as 046d.
juce::String Hex4(uint32_t v)
{
    return juce::String::toHexString((int) (v & 0xFFFF)).paddedLeft('0', 4);
}

juce::String Join(const juce::StringArray& lines)
{
    return lines.joinIntoString("\n");
}

// The sizes are those of the volume that holds the file, not of the file itself.
juce::String SpaceOf(const juce::File& f)
{
    return "  (free: " + juce::File::descriptionOfSizeInBytes(f.getBytesFreeOnVolume()) +
           ", total: " + juce::File::descriptionOfSizeInBytes(f.getVolumeTotalSize()) + ")";
}

juce::String Rect(juce::Rectangle<int> r)
{
    return juce::String(r.getX()) + " " + juce::String(r.getY()) + " " + juce::String(r.getWidth()) + " " +
           juce::String(r.getHeight());
}

juce::String DisplayBlock()
{
    juce::String s;
    const auto& displays = juce::Desktop::getInstance().getDisplays().displays;
    for (int i = 0; i < displays.size(); ++i)
    {
        const auto& d = displays.getReference(i);
        s << "Display " << (i + 1) << (d.isMain ? " (main)" : "") << ":\r\n";
        s << "  Total area:     " << Rect(d.totalArea) << "\r\n";
        s << "  User area:      " << Rect(d.userArea) << "\r\n";
        s << "  DPI:            " << d.dpi << "\r\n";
        s << "  Scale:          " << d.scale << "\r\n";
    }
    const char* orientation = "";
    switch (juce::Desktop::getInstance().getCurrentOrientation())
    {
        case juce::Desktop::upright: orientation = "Upright"; break;
        case juce::Desktop::upsideDown: orientation = "Upside-down"; break;
        case juce::Desktop::rotatedClockwise: orientation = "Rotated Clockwise"; break;
        case juce::Desktop::rotatedAntiClockwise: orientation = "Rotated Anti-clockwise"; break;
        default: break;
    }
    const SettingsData& set = SettingsDataInstance;
    s << "Orientation:      " << orientation << "\r\n";
    // This rectangle comes from the stored settings, not from the window on screen.
    s << "Main window:      " << set.displayX << " " << set.displayY << " " << set.displayW << " " << set.displayH;
    return s;
}

// An empty result means there is no controller state at all, and the computer report then leaves
// the line out. Simulation is tested before the version, so a simulated controller is not reported
// as unconnected.
juce::String ControllerLine()
{
    if (ControllerStateInstance == nullptr) return {};
    // All tests below use this one copy, so they agree with each other even if the live state
    // changes meanwhile.
    const ControllerStatus status = ControllerStateInstance->Snapshot();
    if (status.kind == 1) return "  HW: simulation";
    if (status.firmwareVersion == 0) return "  HW: not connected";
    return "  HW: " + SystemReports::FirmwareText(status.firmwareVersion);
}

juce::String Folder(juce::File::SpecialLocationType type)
{
    return juce::File::getSpecialLocation(type).getFullPathName();
}
}

// Cuts the decimal digits into groups of four, two and two: 12345678 becomes 1234.56.78. Digits
// after the eighth are dropped, and a shorter number leaves the later groups empty.
juce::String SystemReports::FirmwareText(int32_t version)
{
    const juce::String s(version);
    return s.substring(0, 4) + "." + s.substring(4, 6) + "." + s.substring(6, 8);
}

// Takes the file as a parameter so that a file other than the system's can be read. The first
// number in it, up to the first space, is the up-time in seconds: "3725.40 9000.10" gives 3725.4.
juce::String SystemReports::UpTime(const juce::File& uptimeFile)
{
    if (!uptimeFile.existsAsFile()) return "unknown (cannot read " + uptimeFile.getFullPathName() + ")";
    const juce::String text = uptimeFile.loadFileAsString().trim();
    const double seconds = text.upToFirstOccurrenceOf(" ", false, false).getDoubleValue();
    // Empty text needs its own test because it would parse as 0 and look like a fresh start. The
    // negated comparison also rejects a value that is not a number.
    if (text.isEmpty() || !(seconds >= 0)) return "unknown (cannot read " + uptimeFile.getFullPathName() + ")";
    if (seconds < 1) return "0";
    return juce::RelativeTime(seconds).getDescription();
}

// Writes one line per address, with the vendor added when the registry knows the prefix. A
// registry that failed to load adds its reason once at the end, so missing names are not mistaken
// for unknown vendors.
juce::String SystemReports::MacBlock(const juce::Array<juce::MACAddress>& addresses, const OuiRegistry& registry)
{
    juce::String s;
    for (const juce::MACAddress& a : addresses)
    {
        s << "  " << a.toString(":");
        const juce::String vendor = registry.Lookup(a.getBytes());
        if (vendor.isNotEmpty()) s << "  " << vendor;
        s << "\r\n";
    }
    if (registry.Problem().isNotEmpty()) s << "  (no vendor names: " << registry.Problem() << ")\r\n";
    return s;
}

// Collects lines and joins them with a newline at the end. Blocks such as the address lists
// already end in their own line break, so the join leaves an empty line after them and no separate
// blank entry is added there.
juce::String SystemReports::ComputerReport()
{
    using SS = juce::SystemStats;
    const juce::File exe = juce::File::getSpecialLocation(juce::File::hostApplicationPath);
    const juce::File temp = juce::File::getSpecialLocation(juce::File::tempDirectory);
    juce::StringArray l;
    l.add("Files:");
    l.add("  Exe: " + exe.getFullPathName());
    l.add({});
    l.add("Version:");
    l.add(juce::String("  ") + "SW: 20" + "18" + "." + "4" + "." + "24");
    const juce::String hw = ControllerLine();
    if (hw.isNotEmpty()) l.add(hw);
    l.add({});
    l.add("Time and date:    " + juce::Time::getCurrentTime().toString(true, true, true, false));
    l.add("System up-time:   " + UpTime(juce::File("/proc/uptime")));
    l.add({});
    l.add("Operating system: " + SS::getOperatingSystemName() + (SS::isOperatingSystem64Bit() ? " (64 bit)" : " (32 bit)"));
    l.add("Computer name:    " + SS::getComputerName());
    l.add("Device type:      " + SS::getDeviceDescription());
    l.add("User logon name:  " + SS::getLogonName());
    l.add("Full user name:   " + SS::getFullUserName());
    l.add("User region:      " + SS::getUserRegion());
    l.add("User language:    " + SS::getUserLanguage());
    l.add("Display language: " + SS::getDisplayLanguage());
    l.add({});
    l.add("Number of CPUs:   " + juce::String(SS::getNumCpus()));
    l.add("CPU vendor:       " + SS::getCpuVendor());
    const int mhz = SS::getCpuSpeedInMegahertz();
    // A speed of zero or less is taken as not readable, and the text names the file to look at.
    // The memory size below follows the same rule.
    l.add("  Speed:          " + (mhz > 0 ? juce::String(mhz) + " MHz" : juce::String("unknown (cannot read /proc/cpuinfo)")));
    l.add({});
    const int mb = SS::getMemorySizeInMegabytes();
    l.add("Memory size:      " + (mb > 0 ? juce::String(mb) + " MB" : juce::String("unknown (cannot read /proc/meminfo)")));
    l.add({});
    // There may be no 3D view yet; the null pointer passed then makes the lines say so.
    l.addArray(OpenGLLines(Comp_OpenGLInstance != nullptr ? &Comp_OpenGLInstance->GetContext() : nullptr));
    l.add({});
    l.add("Displays " + juce::String(juce::Desktop::getInstance().getDisplays().displays.size()) + ":");
    l.add(DisplayBlock());
    l.add({});
    juce::String ips;
    for (const juce::IPAddress& a : juce::IPAddress::getAllAddresses(false)) ips << "  " << a.toString() << "\r\n";
    l.add("Network IP addresses:");
    l.add(ips);
    l.add("Network card MAC addresses:");
    l.add(MacBlock(juce::MACAddress::getAllAddresses(), OuiRegistry::System()));
    // The path shown is the program's folder, while the space is asked for the program file, which
    // lies on the same volume.
    l.add("Host application path:          " + exe.getParentDirectory().getFullPathName() + SpaceOf(exe));
    l.add("Local temp folder:              " + temp.getFullPathName() + SpaceOf(temp));
    l.add({});
    l.add("User home folder:               " + Folder(juce::File::userHomeDirectory));
    l.add("User application data folder:   " + Folder(juce::File::userApplicationDataDirectory));
    l.add("User documents folder:          " + Folder(juce::File::userDocumentsDirectory));
    l.add("Common application data folder: " + Folder(juce::File::commonApplicationDataDirectory));
    return Join(l);
}

// Accepts null and answers with a fixed sentence. Otherwise the caller must keep the device alive
// and unchanged for the whole call, because its fields and counters are read one after another.
juce::String SystemReports::DeviceReport(const ControllerDevice* d)
{
    if (d == nullptr) return "Device not connected!";
    uint16_t vid = 0, pid = 0;
    // Vendor and product numbers exist only on a USB transport; with any other transport, or none,
    // both stay 0 and print as 0000.
    if (const auto* usb = dynamic_cast<const UsbTransport*>(d->transport.get()))
    {
        vid = usb->GetVendorId();
        pid = usb->GetProductId();
    }
    juce::StringArray l;
    l.add("Device: VID: 0x" + Hex4(vid) + " PID: 0x" + Hex4(pid));
    l.add("  Serial: " + juce::String(d->Serial));
    l.add("  Type: " + juce::String(d->Type));
    l.add("  SubType: " + juce::String(d->SubType));
    l.add("  VersionMain: " + juce::String(d->VersionMain));
    l.add("  VersionBoot: " + juce::String(d->VersionBoot));
    l.add("  RequestTimeout: " + juce::String(d->RequestTimeout));
    l.add("  ResponseTimeout: " + juce::String(d->ResponseTimeout));
    l.add("  CommCnt: " + juce::String(d->CommCnt));
    l.add("  RetriesSendCnt: " + juce::String(d->RetriesSendCnt));
    l.add("  RetriesReadCnt: " + juce::String(d->RetriesReadCnt));
    l.add("  ErrorTransferCnt: " + juce::String(d->ErrorTransferCnt));
    l.add("  DuplicateCnt: " + juce::String(d->DuplicateCnt));
    return Join(l);
}

juce::String SystemReports::DeviceReport()
{
    if (ControllerStateInstance == nullptr) return DeviceReport(nullptr);
    // The hold lasts until the returned text is complete. Releasing it earlier would let the
    // device change or go away while its fields are being read.
    const auto hold = ControllerStateInstance->LockGivingWayFor();
    return DeviceReport(ControllerStateInstance->GetDevice());
}

// Formats one device on one line and leaves out the parts that are empty, so the length varies
// with what the device reports. The first character is an exclamation mark for an unavailable
// controller and a space otherwise, which keeps the columns aligned.
juce::String SystemReports::UsbLine(const ControllerListEntry& e)
{
    // A recognised controller that could not be opened.
    const bool unavailable = e.connectionType != 0 && e.openError != 0;
    juce::String s(unavailable ? "!" : " ");
    s << "  VID: 0x" << Hex4(e.vendorId) << " PID: 0x" << Hex4(e.productId);
    // The position is shown when either number is set, and left out only when both are 0.
    if (e.busNumber != 0 || e.deviceAddress != 0)
        s << " [Bus: " << (int) e.busNumber << " Dev: " << (int) e.deviceAddress << "]";
    if (!e.location.empty()) s << " (" << juce::String(e.location) << ")";
    if (!e.speed.empty()) s << " Speed:" << juce::String(e.speed);
    if (e.hid)
    {
        s << ", HID";
        // The value 3 is 1 and 2 combined. Any other value, 0 included, is printed as a bare
        // number.
        switch (e.hidProtocols)
        {
            case 1: s << " (keyboard)"; break;
            case 2: s << " (mouse)"; break;
            case 3: s << " (keyboard+mouse)"; break;
            default: s << " (" << e.hidProtocols << ")"; break;
        }
    }
    if (!e.manufacturer.empty()) s << ", Manufacturer:" << juce::String(e.manufacturer);
    if (!e.product.empty()) s << ", Product:" << juce::String(e.product);
    if (!e.serialText.empty()) s << ", Serial:" << juce::String(e.serialText);
    if (unavailable) s << " - CONTROLLER NOT AVAILABLE (" << e.openError << ")";
    return s;
}

// Unlike the USB line, this one prints each label even when its text is empty, and gives the
// identifiers in both hex and decimal.
juce::String SystemReports::HidLine(const HidDevice& d)
{
    juce::String s(" ");
    s << "  VID: 0x" << Hex4(d.vendorId) << " PID: 0x" << Hex4(d.productId) << " (" << (int) d.vendorId << ", "
      << (int) d.productId << ")"
      << ", Manufacturer:" << d.manufacturer << ", Product:" << d.product << ", Serial:" << d.serial
      << ", Release:" << (int) d.release << ", Interface:" << d.interfaceNumber;
    return s;
}

// No value means the library could not be started, while an empty list means it ran and found
// nothing.
std::optional<std::vector<SystemReports::HidDevice>> SystemReports::ReadHidDevices()
{
    if (hid_init() != 0) return std::nullopt;
    std::vector<HidDevice> out;
    // Zero for both identifiers matches every device. A null result skips the loop and gives an
    // empty list.
    hid_device_info* all = hid_enumerate(0, 0);
    for (const hid_device_info* i = all; i != nullptr; i = i->next)
    {
        // The library leaves a string null when the device has none.
        auto text = [](const wchar_t* w) { return w != nullptr ? juce::String(w) : juce::String(); };
        HidDevice d;
        d.vendorId = i->vendor_id;
        d.productId = i->product_id;
        d.manufacturer = text(i->manufacturer_string);
        d.product = text(i->product_string);
        d.serial = text(i->serial_number);
        d.release = i->release_number;
        d.interfaceNumber = i->interface_number;
        out.push_back(d);
    }
    // The strings were copied into the result above, so the library's list can be freed here. It
    // must be freed before the library is shut down.
    hid_free_enumeration(all);
    hid_exit();
    return out;
}

// Both headings are printed even with nothing under them. A missing HID list therefore reads the
// same as an empty one.
juce::String SystemReports::USBReport(const std::vector<ControllerListEntry>& devices,
                                      const std::optional<std::vector<HidDevice>>& hid)
{
    juce::StringArray l;
    l.add("USB devices:");
    for (const ControllerListEntry& e : devices) l.add(UsbLine(e));
    l.add("HID devices:");
    if (hid)
        for (const HidDevice& d : *hid) l.add(HidLine(d));
    return Join(l);
}

// Scans the USB bus and the HID devices anew on each call, so the report shows what is plugged in
// now.
juce::String SystemReports::USBReport()
{
    std::vector<ControllerListEntry> devices;
    UsbEnum::Rescan(devices);
    return USBReport(devices, ReadHidDevices());
}

// Returns a heading, four text lines and the buffer line in each case, so the report keeps its
// shape whether or not a view exists.
juce::StringArray SystemReports::OpenGLLines(const OpenGL_Context* context)
{
    static const char* const labels[4] = { "  Vendor:         ", "  Renderer:       ", "  Version:        ",
                                           "  Extensions:     " };
    juce::StringArray l;
    l.add("OpenGL:");
    juce::String texts[4];
    bool read = false;
    if (context != nullptr)
        for (int i = 0; i < 4; ++i)
        {
            texts[i] = context->GetGLText(i);
            // One non-empty text is enough to count the context as read. After that a text that is
            // still empty prints as a blank instead of the reason.
            read = read || texts[i].isNotEmpty();
        }
    // The context's texts are read when the view first draws; say why they
    // are missing rather than print blanks.
    const juce::String why = context == nullptr ? "unknown (no 3D view)" : "unknown (the 3D view has not drawn yet)";
    for (int i = 0; i < 4; ++i) l.add(juce::String(labels[i]) + (read ? texts[i] : why));
    // The buffer answer is given only once the texts have been read; before that a plain "no"
    // would be misleading.
    l.add(juce::String("  BindBuffer:     ") + (read ? (context->HasBindBuffer() ? "yes" : "no") : why));
    return l;
}
