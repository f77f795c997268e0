/*
 * Runs a controller discovery for as long as the list exists and draws its entries as rows read
 * straight from the discovery, keeping no copy. The constructor closes the open controller and
 * starts the search; the destructor stops it, expires the posted refreshes and only then may
 * reopen the controller. Change notifications are posted to the message thread and end in Refresh,
 * as do the timer ticks while scanning is on. Clicks go through Report to the scan listener. If
 * the machine was busy at construction, the discovery is neither started nor stopped here.
 */
#include "settings/widgets/MyControllerScan.h"
#include "core/SettingsData.h"

namespace
{
// The row count seen last by any scan list: a redraw happens only when it changes.
int lastRowCount = 0;
}

MyControllerScan::MyControllerScan() : token(std::make_shared<MyControllerScan*>(this))
{
    ControllerDiscovery* discovery = ControllerDiscoveryInstance;
    const int device = SettingsDataInstance.connectionPrimaryDevice;
    // The device number packs a signed type into the high 16 bits and the model into the low 16:
    // 0x00020005 is type 2, model 5, and 0xffff0001 is type -1, model 1.
    savedType = (int16_t) ((uint32_t) device >> 16);
    savedModel = device & 0xffff;
    if (discovery != nullptr)
    {
        if (discovery->IsMachineBusy())
            refusedWhileBusy = true;
        else
        {
            // Must be read before the close, because the destructor reopens only a controller that
            // was open at this point.
            wasConnected = discovery->IsConnected();
            discovery->CloseController();
            discovery->Start(SettingsDataInstance.connectionTypeUSB != 0,
                             SettingsDataInstance.connectionTypeNetwork != 0, this);
        }
    }
    AttachCaption(*this);
    preferredHeight = 88;
    listBox.setBounds(0, 0, 400, 88);
    listBox.setModel(this);
    listBox.setRowHeight(22);
    addAndMakeVisible(listBox);
    listBox.selectRow(0);
    listBox.updateContent();
    if (refusedWhileBusy) setEnabled(false);
}

MyControllerScan::~MyControllerScan()
{
    stopTimer();
    ControllerDiscovery* discovery = ControllerDiscoveryInstance;
    if (discovery != nullptr && !refusedWhileBusy) discovery->Stop();
    // No notification comes after Stop; refreshes already posted now expire.
    token.reset();
    if (discovery != nullptr && !refusedWhileBusy)
    {
        // Read afresh, because the settings may have changed while the list was open: with another
        // type or model, nothing is reopened here.
        const int device = SettingsDataInstance.connectionPrimaryDevice;
        const int type = (int16_t) ((uint32_t) device >> 16);
        const int model = device & 0xffff;
        if (wasConnected && type == savedType && model == savedModel)
            discovery->OpenController(type, model, SettingsDataInstance.connectionPrimarySerial,
                                      SettingsDataInstance.connectionPrimaryIP,
                                      SettingsDataInstance.connectionPrimaryPort);
    }
    listBox.setModel(nullptr);
}

void MyControllerScan::SetScanning(bool on)
{
    if (on) startTimer(250);
    else
    {
        stopTimer();
        listBox.updateContent();
    }
}

int MyControllerScan::getNumRows()
{
    ControllerDiscovery* discovery = ControllerDiscoveryInstance;
    if (discovery == nullptr || refusedWhileBusy) return 0;
    const int n = discovery->GetCount();
    // Asking for the row count also tells the listener that nothing is selected, so while the list
    // is empty it can hear this repeatedly.
    if (n == 0 && scanListener != nullptr) scanListener->OnControllerSelected(this, nullptr);
    return n;
}

void MyControllerScan::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (selected)
    {
        g.setColour(juce::Colour(0xff00bfff));
        g.fillRect(2, 2, width - 4, height - 4);
    }
    juce::String text = "???";
    DiscoveredController entry;
    ControllerDiscovery* discovery = ControllerDiscoveryInstance;
    if (discovery != nullptr && discovery->GetEntry(row, entry)) text = discovery->GetEntryText(entry);
    g.setColour(juce::Colours::black);
    g.setFont(juce::Font(15.0f, juce::Font::plain));
    g.drawFittedText(text, 6, 0, width - 2, height, juce::Justification::centredLeft, 1);
}

void MyControllerScan::Report(int row, bool chosen)
{
    ControllerDiscovery* discovery = ControllerDiscoveryInstance;
    if (scanListener == nullptr || discovery == nullptr || listBox.getSelectedRow() < 0) return;
    DiscoveredController entry;
    const DiscoveredController* e = discovery->GetEntry(row, entry) ? &entry : nullptr;
    if (chosen) scanListener->OnControllerChosen(this, e);
    else scanListener->OnControllerSelected(this, e);
}

void MyControllerScan::listBoxItemClicked(int row, const juce::MouseEvent&)
{
    Report(row, false);
}

void MyControllerScan::listBoxItemDoubleClicked(int row, const juce::MouseEvent&)
{
    Report(row, true);
}

void MyControllerScan::ControllerListChanged()
{
    std::weak_ptr<MyControllerScan*> weak = token;
    juce::MessageManager::callAsync([weak] {
        if (auto alive = weak.lock()) (*alive)->Refresh();
    });
}

void MyControllerScan::Refresh()
{
    ControllerDiscovery* discovery = ControllerDiscoveryInstance;
    const int n = discovery != nullptr && !refusedWhileBusy ? discovery->GetCount() : 0;
    if (n == lastRowCount) return;
    lastRowCount = n;
    // After a change of length a row number may mean another controller, so the old selection is
    // dropped.
    listBox.deselectAllRows();
    listBox.updateContent();
    repaint();
}
