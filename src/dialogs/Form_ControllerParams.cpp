#include "dialogs/Form_ControllerParams.h"
#include "controller/ControllerDevice.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/CoreInstances.h"
#include "core/TranslationTable.h"
#include "settings/widgets/WidgetTheme.h"
#include <cmath>
#include <cstring>

namespace
{
constexpr int blockSize = 36;
constexpr int dialogWidth = 360;
constexpr int valueX = 80, valueWidth = 280;

// Without a language table a dialog key shows its last part, as with one.
constexpr auto& Tr = Translation::TrShort;

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}

Form_ControllerParams::NetworkBlock Form_ControllerParams::NetworkBlock::Decode(const uint8_t* block)
{
    NetworkBlock b;
    b.dhcp = block[12] != 0;
    std::memcpy(b.mac, block + 13, 6);
    b.ip = Get32(block + 20);
    b.mask = Get32(block + 24);
    b.port = Get32(block + 28);
    return b;
}

template <typename Call> auto Form_ControllerParams::WithDevice(Call&& call)
{
    if (fromState)
    {
        if (ControllerStateInstance == nullptr) return call(static_cast<ControllerDevice*>(nullptr));
        const auto hold = ControllerStateInstance->LockGivingWayFor();
        return call(ControllerStateInstance->GetDevice());
    }
    if (deviceMutex == nullptr) return call(device);
    std::lock_guard<std::recursive_mutex> hold(*deviceMutex);
    return call(device);
}

Form_ControllerParams::Form_ControllerParams() : fromState(true)
{
    Build();
}

Form_ControllerParams::Form_ControllerParams(ControllerDevice* d, std::recursive_mutex* m)
    : device(d), deviceMutex(m)
{
    Build();
}

Form_ControllerParams::~Form_ControllerParams() = default;

void Form_ControllerParams::Build()
{
    uint8_t block[blockSize] = {};
    read = WithDevice([&block](ControllerDevice* d) {
        if (d == nullptr) return false;
        ControllerDevice::BeginRequest(d, 1, 0, 0);
        if (ControllerDevice::Exchange(d) != ControllerDevice::Accepted) return false;
        std::memcpy(block, d->reply + 8, blockSize);
        return true;
    });

    title.setText(Tr("DlgControllerParams/Controller Parameters"), juce::dontSendNotification);
    title.setFont(juce::Font(20.0f, juce::Font::bold));
    title.setColour(juce::Label::textColourId, WidgetTheme::LabelText());
    title.setJustificationType(juce::Justification::centredLeft);
    addAndMakeVisible(title);
    addAndMakeVisible(topRule);
    addAndMakeVisible(bottomRule);

    dhcp.AddButton({}, true, false, 80);
    dhcp.SetCaption("DHCP:");
    ip.SetCaption("IP:");
    mask.SetCaption("Mask:");
    port.SetRange(1, 65535, 1, 1, 1000, 4357);
    port.SetCaption("Port:");
    mac.SetCaption("MAC:");
    for (MyBaseComp* w : { (MyBaseComp*) &dhcp, (MyBaseComp*) &ip, (MyBaseComp*) &mask, (MyBaseComp*) &port,
                           (MyBaseComp*) &mac })
        w->SetListener(this);
    for (juce::Component* c : { (juce::Component*) &dhcp, (juce::Component*) &ip, (juce::Component*) &mask,
                                (juce::Component*) &port, (juce::Component*) &mac })
        addAndMakeVisible(c);

    okButton.setButtonText(Tr("OK"));
    cancelButton.setButtonText(Tr("Cancel"));
    // The dialog window presses the button of this ID on Escape.
    cancelButton.setComponentID("cancel");
    okButton.addListener(this);
    cancelButton.addListener(this);
    addAndMakeVisible(okButton);
    addAndMakeVisible(cancelButton);
    problem.setColour(juce::Label::textColourId, juce::Colours::orangered);
    problem.setFont(juce::Font(13.0f));
    addAndMakeVisible(problem);

    Show(NetworkBlock::Decode(block));
    port.setEnabled(false);
    SetFieldsEnabled(read);
    okButton.setEnabled(read);
    setSize(dialogWidth, 236);
}

void Form_ControllerParams::Show(const NetworkBlock& b)
{
    dhcp.SetButtonState(0, b.dhcp);
    ip.SetAddress(b.ip);
    mask.SetAddress(b.mask);
    port.SetValue((double) b.port);
    uint64_t m = 0;
    for (int i = 5; i >= 0; --i) m = m << 8 | b.mac[i];
    mac.SetAddress(m);
}

void Form_ControllerParams::SetFieldsEnabled(bool on)
{
    dhcp.setEnabled(on);
    ip.setEnabled(on);
    mask.setEnabled(on);
    mac.setEnabled(on);
}

int32_t Form_ControllerParams::Confirm()
{
    const bool wantDhcp = dhcp.GetButtonState(0);
    const uint64_t m = mac.GetAddress();
    uint8_t macBytes[6];
    for (int i = 0; i < 6; ++i) macBytes[i] = uint8_t(m >> (8 * i));
    const double p = std::round(port.GetValue());
    const uint32_t portValue = p < 0 ? 0u : p > 4294967295.0 ? 0xFFFFFFFFu : uint32_t(p);
    const uint32_t ipValue = ip.GetAddress(), maskValue = mask.GetAddress();

    uint8_t answer[blockSize] = {};
    const int32_t result = WithDevice([&](ControllerDevice* d) {
        if (d == nullptr) return int32_t(ControllerDevice::NoDevice);
        const int32_t r = ControllerDevice::SetNetworkConfig(d, wantDhcp, macBytes, ipValue, maskValue, portValue);
        if (r == ControllerDevice::Accepted) std::memcpy(answer, d->identity, blockSize);
        return r;
    });
    if (result == ControllerDevice::Accepted) Show(NetworkBlock::Decode(answer));
    SetFieldsEnabled(result == ControllerDevice::Accepted);
    port.setEnabled(false);
    okButton.setEnabled(false);
    if (result == ControllerDevice::Accepted) CloseWindow(2);
    else
        problem.setText(Tr("DlgControllerParams/The controller did not take the parameters."),
                        juce::dontSendNotification);
    return result;
}

void Form_ControllerParams::Cancel()
{
    CloseWindow(1);
}

void Form_ControllerParams::buttonClicked(juce::Button* button)
{
    if (button == &okButton) Confirm();
    else if (button == &cancelButton) Cancel();
}

void Form_ControllerParams::CloseWindow(int result)
{
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>()) window->exitModalState(result);
}

void Form_ControllerParams::resized()
{
    title.setBounds(10, 0, dialogWidth - 20, 30);
    topRule.setBounds(10, 34, dialogWidth - 20, 4);
    int y = 46;
    for (juce::Component* c : { (juce::Component*) &dhcp, (juce::Component*) &ip, (juce::Component*) &mask,
                                (juce::Component*) &port, (juce::Component*) &mac })
    {
        c->setBounds(valueX, y, valueWidth, 22);
        y += 28;
    }
    bottomRule.setBounds(10, y + 2, dialogWidth - 20, 4);
    problem.setBounds(4, y + 14, 172, 26);
    okButton.setBounds(180, y + 14, 70, 26);
    cancelButton.setBounds(260, y + 14, 70, 26);
}
