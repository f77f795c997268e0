// The log form and its reports: the lines it shows, the menu's actions, the
// report sections, the firmware and USB line texts, and reports that name a
// system file they could not read.
#include "dialogs/Form_Log.h"
#include "dialogs/OuiRegistry.h"
#include "dialogs/SystemReports.h"
#include "controller/ControllerDevice.h"
#include "fakes/FakeUdpController.h"
#include "TempFolderTest.h"
#include <gtest/gtest.h>

namespace
{
// Picks a menu entry as a user would. The synchronous notification runs the form's handler before
// setSelectedId returns, so a test can read the text on the next line. JUCE sends nothing when the
// id is already selected, which is why the form has to put the menu back to 0 after an action.
void Choose(Form_Log& form, int id)
{
    form.GetMenu().setSelectedId(id, juce::sendNotificationSync);
}
}

TEST(LogForm, ShowsTheLinesAndAppendsNewOnesAfterAReport)
{
    Form_Log form(juce::StringArray{ "first", "second" });
    EXPECT_EQ(form.GetText(), "first\nsecond\n");
    EXPECT_TRUE(form.GetTextArea().isReadOnly());

    Choose(form, Form_Log::USB);
    // The report takes the place of the lines shown before; it is not appended to them.
    EXPECT_TRUE(form.GetText().startsWith("USB devices:"));
    EXPECT_EQ(form.GetMenu().getSelectedId(), 0);  // the same entry can be chosen again
    form.AddLine("third (5ms)");
    // The report ends without a line feed, so the added line continues its last line. AddLine puts
    // the line feed after its text, not in front of it.
    EXPECT_TRUE(form.GetText().endsWith("HID devices:third (5ms)\n"));

    Choose(form, Form_Log::Clear);
    EXPECT_EQ(form.GetText(), "");
    EXPECT_EQ(form.GetMenu().getSelectedId(), 0);
}

TEST(LogForm, ComputerReportHasEverySection)
{
    Form_Log form(juce::StringArray{});
    Choose(form, Form_Log::Computer);
    const juce::String report = form.GetText();
    EXPECT_EQ(form.GetMenu().getSelectedId(), 0);
    // The line feed in front of a heading pins it to the start of a line. For entries such as
    // time, memory and addresses only the label is checked, since the values differ between
    // machines and runs.
    for (const char* heading : { "Files:\n  Exe: ", "\n\nVersion:\n  SW: 2018.4.24\n", "\nTime and date:    ",
                                 "\nSystem up-time:   ", "\nOperating system: ", "\nComputer name:    ",
                                 "\nNumber of CPUs:   ", "\nMemory size:      ", "\nOpenGL:\n  Vendor:         ",
                                 "\nDisplays ", "\nOrientation:      ", "\nMain window:      ",
                                 "\nNetwork IP addresses:\n", "\nNetwork card MAC addresses:\n",
                                 "\nHost application path:          ", "(free: ", "\nLocal temp folder:              ",
                                 "\nUser home folder:               ", "\nCommon application data folder: " })
        EXPECT_TRUE(report.contains(heading)) << heading;
}

TEST(LogForm, DeviceReportOfAnOpenController)
{
    EXPECT_EQ(SystemReports::DeviceReport(nullptr), "Device not connected!");
    // The fake comes before the device because Open needs its port, and it outlives the device,
    // which is closed at the end of the test.
    FakeUdpController fake;
    ControllerDevice* d = ControllerDevice::Open(ControllerDevice::TypeUdp, -1, 0x0100007Fu, uint16_t(fake.Port()));
    ASSERT_NE(d, nullptr);
    const juce::String report = SystemReports::DeviceReport(d);
    // A UDP connection has no USB ids, so both are printed as zeros, padded to four digits.
    EXPECT_TRUE(report.startsWith("Device: VID: 0x0000 PID: 0x0000\n  Serial: 1234\n  Type: 2\n")) << report;
    // The two timeouts are compared with their values, the version and the counters by label only,
    // because those depend on the traffic so far. EXPECT lets the test run on to Close even when a
    // line is absent.
    for (const char* line : { "\n  VersionMain: ", "\n  RequestTimeout: 10\n  ResponseTimeout: 10\n  CommCnt: ",
                              "\n  RetriesSendCnt: ", "\n  RetriesReadCnt: ", "\n  ErrorTransferCnt: ", "\n  DuplicateCnt: " })
        EXPECT_TRUE(report.contains(line)) << line;
    ControllerDevice::Close(d);
}

TEST(Reports, FirmwareNumberAsDate)
{
    // The digits are cut by position into four, two and two, so the zero of month 01 stays. With
    // 123 the first cut takes all there is and the other two are empty, which leaves the two dots.
    EXPECT_EQ(SystemReports::FirmwareText(20180110), "2018.01.10");
    EXPECT_EQ(SystemReports::FirmwareText(20240229), "2024.02.29");
    EXPECT_EQ(SystemReports::FirmwareText(123), "123..");  // short numbers never read past the text
}

TEST(Reports, UsbLines)
{
    struct Case { ControllerListEntry entry; const char* line; };
    // Only the ids are set here, and the line then ends after them: each optional part brings its
    // own separator and goes away with it. Ids are padded to four lower-case hex digits, so 0x2
    // becomes 0x0002.
    ControllerListEntry plain;
    plain.vendorId = 0x1d6b;
    plain.productId = 0x2;
    ControllerListEntry mouse = plain;
    mouse.busNumber = 1;
    mouse.deviceAddress = 4;
    mouse.location = "1-2";
    mouse.speed = "12 Mbit/s";
    mouse.hid = true;
    // Protocol 2 is printed by name, as mouse. The 7 of the entry below has no name and is printed
    // as a number.
    mouse.hidProtocols = 2;
    mouse.manufacturer = "Maker";
    mouse.product = "Mouse";
    ControllerListEntry odd = plain;
    odd.hid = true;
    odd.hidProtocols = 7;
    odd.serialText = "S1";
    ControllerListEntry controller;
    controller.vendorId = 0x3D54;
    controller.productId = 0x0C01;
    controller.connectionType = 1;
    // A controller that could not be opened gets a leading exclamation mark and its error code in
    // brackets. The copy below differs only in opened and openError and gives an ordinary line, so
    // the mark depends on those fields and not on the ids.
    controller.opened = 0;
    controller.openError = 3;
    ControllerListEntry opened = controller;
    opened.opened = 1;
    opened.openError = 0;
    const Case cases[] = {
        { plain, "   VID: 0x1d6b PID: 0x0002" },
        { mouse, "   VID: 0x1d6b PID: 0x0002 [Bus: 1 Dev: 4] (1-2) Speed:12 Mbit/s, HID (mouse), Manufacturer:Maker, Product:Mouse" },
        { odd, "   VID: 0x1d6b PID: 0x0002, HID (7), Serial:S1" },
        { controller, "!  VID: 0x3d54 PID: 0x0c01 - CONTROLLER NOT AVAILABLE (3)" },
        { opened, "   VID: 0x3d54 PID: 0x0c01" },
    };
    for (const Case& c : cases) EXPECT_EQ(SystemReports::UsbLine(c.entry), c.line);
    // Without the HID library the report ends at the HID heading.
    EXPECT_EQ(SystemReports::USBReport({ plain }, std::nullopt), "USB devices:\n   VID: 0x1d6b PID: 0x0002\nHID devices:");
}

TEST(Reports, HidDevicesFollowTheUsbDevices)
{
    SystemReports::HidDevice keyboard;
    keyboard.vendorId = 0x046d;
    keyboard.productId = 0xc31c;
    keyboard.manufacturer = "Maker";
    keyboard.product = "Keyboard";
    // Release is printed in decimal: 0x6400 is 25600. The ids appear in hex and again in decimal,
    // 0x046d as 1133.
    keyboard.release = 0x6400;
    keyboard.interfaceNumber = 1;
    // Unlike a USB line, a HID line keeps the labels of empty strings. The last device has no line
    // feed after it.
    SystemReports::HidDevice bare;  // no strings at all
    EXPECT_EQ(SystemReports::USBReport({}, std::vector<SystemReports::HidDevice>{ keyboard, bare }),
              "USB devices:\nHID devices:\n"
              "   VID: 0x046d PID: 0xc31c (1133, 49948), Manufacturer:Maker, Product:Keyboard, Serial:, Release:25600, "
              "Interface:1\n"
              "   VID: 0x0000 PID: 0x0000 (0, 0), Manufacturer:, Product:, Serial:, Release:0, Interface:0");
}

TEST(Reports, TheHidLibraryIsReadWhereItInitialises)
{
    // Whatever HID devices this machine has, reading them must work and the
    // report must list exactly those.
    const auto hid = SystemReports::ReadHidDevices();
    // An empty optional means the library did not start; a list without devices still has a value.
    // The assertion stops the test before hid is dereferenced below.
    ASSERT_TRUE(hid.has_value()) << "the HID library did not initialise";
    const juce::String report = SystemReports::USBReport();
    const juce::String tail = report.fromFirstOccurrenceOf("HID devices:", false, false);
    // Each device puts a line feed in front of its line, so substring(1) drops the first one and
    // two devices leave two lines. Without devices nothing follows the heading and the count is 0.
    EXPECT_EQ(tail.isEmpty() ? 0 : juce::StringArray::fromLines(tail.substring(1)).size(), (int) hid->size());
}

TEST(Reports, OpenGLLinesSayWhyTheyAreUnknownWithoutAView)
{
    const juce::StringArray lines = SystemReports::OpenGLLines(nullptr);
    // The heading and five properties are listed even without a view. The first and the last are
    // checked for the reason given in place of a value.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], "OpenGL:");
    EXPECT_EQ(lines[1], "  Vendor:         unknown (no 3D view)");
    EXPECT_EQ(lines[5], "  BindBuffer:     unknown (no 3D view)");
}

TEST(Reports, MacVendorsFromTheRegistry)
{
    OuiRegistry registry;
    // The first two lines give the same prefix in both notations of the registry, the third gives
    // it again with another name, and the last holds no prefix. One entry remains, and it keeps
    // the first name.
    registry.LoadText("00-1B-21   (hex)\t\tFirst Maker\r\n001B21     (base 16)\t\tFirst Maker\r\n"
                      "00-1B-21   (hex)\t\tSecond Maker\r\nnot a line (hex)\r\n");
    EXPECT_EQ(registry.Size(), 1);
    juce::Array<juce::MACAddress> macs;
    // Only the first three bytes are looked up: 00 1B 21 finds the maker whatever follows. The
    // prefix 02 00 00 is not listed, so that address is printed without a name.
    const uint8_t known[6] = { 0x00, 0x1B, 0x21, 1, 2, 3 }, unknown[6] = { 0x02, 0, 0, 0, 0, 1 };
    macs.add(juce::MACAddress(known));
    macs.add(juce::MACAddress(unknown));
    EXPECT_EQ(SystemReports::MacBlock(macs, registry), "  00:1b:21:01:02:03  First Maker\r\n  02:00:00:00:00:01\r\n");
}

struct UnreadableFiles : TempFolderTest {};

TEST_F(UnreadableFiles, AreNamedInTheReport)
{
    OuiRegistry registry;
    const juce::File missing = dir.getChildFile("oui.txt");
    // The registry remembers the failed load. MacBlock can then name the file, where a registry
    // that loaded but lacks the prefix prints the bare address.
    EXPECT_FALSE(registry.Load(missing));
    juce::Array<juce::MACAddress> macs;
    const uint8_t mac[6] = { 0x00, 0x1B, 0x21, 1, 2, 3 };
    macs.add(juce::MACAddress(mac));
    EXPECT_TRUE(SystemReports::MacBlock(macs, registry).contains("cannot read " + missing.getFullPathName()));

    EXPECT_EQ(SystemReports::UpTime(dir.getChildFile("uptime")),
              "unknown (cannot read " + dir.getChildFile("uptime").getFullPathName() + ")");
    // The same path now holds text in the form of Linux's uptime file, seconds since start
    // followed by idle time. 3725.5 seconds are a little over an hour and two minutes.
    dir.getChildFile("uptime").replaceWithText("3725.5 100.0\n");
    EXPECT_FALSE(SystemReports::UpTime(dir.getChildFile("uptime")).startsWith("unknown"));
}

TEST(Reports, SystemRegistryIsReadWhenInstalled)
{
    if (!OuiRegistry::SystemFile().existsAsFile()) GTEST_SKIP() << "ieee-data is not installed";
    // The lower bound leaves room for the registry to change, but catches a reader that recognises
    // only a few of its lines.
    EXPECT_GT(OuiRegistry::System().Size(), 10000);
    EXPECT_TRUE(OuiRegistry::System().Problem().isEmpty());
}
