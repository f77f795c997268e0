/*
 * Lets the user choose the transports to search and pick a controller from the live scan list.
 * Switching a transport stores the flag and then restarts the search, which reads the flags from
 * the settings. Selecting an entry only fills the detail rows, whereas choosing one writes its
 * identity to the settings and refreshes the primary text from there. The device type and model
 * share one integer, packed in OnControllerChosen and unpacked in ShowPrimary.
 */
#include "settings/pages/Form_Settings_Connection.h"
#include "core/SettingsData.h"
#include "settings/SettingsPageList.h"
#include "settings/pages/PageHelpers.h"

namespace
{
SettingsPageListStore<Form_Settings_Connection> registration("01 Connection");

// Accepts models 49 to 52 inclusive; entries of type kUsb and kNetwork must pass this test to
// become the primary controller.
bool OwnModel(int model)
{
    return model >= 49 && model <= 52;
}
}

Form_Settings_Connection::Form_Settings_Connection(Form_Settings* owner) : Form_SettingsBase(owner, "Connection")
{
    SettingsData& d = *settings;
    usb.SetCaption("Connection:");
    usb.AddButton("USB", d.connectionTypeUSB == 1, false, 110);
    network.AddButton("Network", d.connectionTypeNetwork == 1, false, 110);
    adapter.SetCaption("Adapter IP:");
    adapter.SetAddress((uint32_t) d.connectionAdapterIP);
    primary.SetCaption("Primary Controller:");
    primary.preferredWidth = 400;
    primary.setEnabled(false);
    ShowPrimary();
    scan.SetListener(this);
    scan.SetScanning(true);
    for (auto* e : { &info, &path })
    {
        e->preferredWidth = 400;
        e->setEnabled(false);
    }
    info.SetCaption("Info:");
    path.SetCaption("Path:");
    ip.SetCaption("IP:");
    mask.SetCaption("Mask:");
    mac.SetCaption("MAC:");
    dhcp.SetCaption("DHCP:");
    dhcp.AddButton("", false, false, 110);
    // These rows only display what the scan reported, so they take no input.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &ip, &mask, &mac, &dhcp }) c->setEnabled(false);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &usb, &network, &adapter, &rule1, &primary,
                                                                          &rule2, &scan, &info, &path, &ip, &mask,
                                                                          &mac, &dhcp })
        addAndMakeVisible(c);
    // Hiding must come after addAndMakeVisible, which has just made every row visible.
    info.setVisible(false);
    path.setVisible(false);
    HideNetworkRows();
    usb.SetListener(this);
    network.SetListener(this);
    adapter.SetListener(this);
}

Form_Settings_Connection::~Form_Settings_Connection() = default;

void Form_Settings_Connection::ShowPrimary()
{
    const SettingsData& d = *settings;
    DiscoveredController e;
    // The upper 16 bits hold the connection type and the lower 16 the model: 65586 is type 1
    // (kUsb) with model 50. The cast to unsigned keeps the shift from extending a sign bit into
    // the type.
    e.connectionType = (int) ((uint32_t) d.connectionPrimaryDevice >> 16);
    e.model = (uint16_t) (d.connectionPrimaryDevice & 0xffff);
    e.serial = (uint32_t) d.connectionPrimarySerial;
    e.ip = (uint32_t) d.connectionPrimaryIP;
    primary.SetText(ControllerDiscoveryInstance != nullptr ? ControllerDiscoveryInstance->GetEntryText(e)
                                                           : juce::String());
}

void Form_Settings_Connection::RestartSearch()
{
    // A busy machine keeps its controller and its list; see MyControllerScan.
    if (ControllerDiscoveryInstance == nullptr || scan.IsRefusedWhileBusy()) return;
    ControllerDiscoveryInstance->Start(settings->connectionTypeUSB != 0, settings->connectionTypeNetwork != 0, &scan);
    scan.Refresh();
}

void Form_Settings_Connection::OnIntChanged(MyBaseComp* source, int value)
{
    // A new adapter address is only stored; unlike the transport buttons it does not restart the
    // search.
    if (source == &adapter) settings->connectionAdapterIP = value;
}

void Form_Settings_Connection::OnRadioChanged(MyBaseComp* source, int index, bool state, int)
{
    // Each group has a single button, index 0. USB and network are independent, so both on and off
    // are stored, and both transports may be on together.
    if (index != 0) return;
    if (source == &usb) settings->connectionTypeUSB = state ? 1 : 0;
    else if (source == &network) settings->connectionTypeNetwork = state ? 1 : 0;
    else return;
    // Comes after the store because RestartSearch passes the stored flags to the discovery.
    RestartSearch();
}

void Form_Settings_Connection::HideNetworkRows()
{
    ip.SetAddress(0);
    mask.SetAddress(0x00FFFFFFu);
    mac.SetAddress(0);
    dhcp.SetButtonState(0, false);
    for (juce::Component* c : std::initializer_list<juce::Component*> { &ip, &mask, &mac, &dhcp })
        c->setVisible(false);
}

void Form_Settings_Connection::OnControllerSelected(MyBaseComp*, const DiscoveredController* e)
{
    // With no entry the type becomes -1, which matches no connection type. That makes every later
    // use of e conditional on a real entry, and all detail rows are hidden.
    const int type = e != nullptr ? e->connectionType : -1;
    const bool known = type == kUsb || type == kNetwork;
    // A firmware value of 0 leaves the text empty, though the row stays visible for a known type.
    info.SetText(known && e->firmware != 0 ? "Version: " + juce::String(e->firmware) : juce::String());
    info.setVisible(known);
    path.SetText(type == kUsb ? e->devicePath : juce::String());
    path.setVisible(type == kUsb);
    if (type == kNetwork)
    {
        ip.SetAddress(e->ip);
        mask.SetAddress(e->mask);
        mac.SetAddress(e->mac);
        dhcp.SetButtonState(0, e->dhcp);
        for (juce::Component* c : std::initializer_list<juce::Component*> { &ip, &mask, &mac, &dhcp })
            c->setVisible(true);
    }
    else
        HideNetworkRows();
    // Rows have appeared or vanished, so the page is laid out again at the end.
    Relayout();
}

void Form_Settings_Connection::OnControllerChosen(MyBaseComp*, const DiscoveredController* e)
{
    if (e == nullptr) return;
    SettingsData& d = *settings;
    // Address and port start from 0, so a USB controller does not keep those of an earlier network
    // one; the network cases fill them in again.
    d.connectionPrimaryIP = 0;
    d.connectionPrimaryPort = 0;
    switch (e->connectionType)
    {
    case kUsb:
        if (!OwnModel(e->model)) return;
        break;
    case kNetwork:
        if (!OwnModel(e->model)) return;
        d.connectionPrimaryIP = (int) e->ip;
        d.connectionPrimaryPort = e->port;
        break;
    case kPoKeysUsb: d.cycleTime = 0.001; break;
    case kPoKeysNetwork:
        d.connectionPrimaryIP = (int) e->ip;
        d.connectionPrimaryPort = e->port;
        d.cycleTime = 0.001;
        break;
    default: break;
    }
    // The reverse of ShowPrimary: type 1 and model 50 give 65536 + 50 = 65586.
    d.connectionPrimaryDevice = (int) (((uint32_t) e->connectionType << 16) | e->model);
    d.connectionPrimarySerial = (int) e->serial;
    PageHelpers::CopyText(d.connectionPrimaryIdent, 256, e->devicePath);
    // Reads the settings back, so it must follow the stores above.
    ShowPrimary();
}
