#pragma once
// The list of controllers found on USB and on the network, for picking the
// controller to use. While it exists it runs the controller discovery and
// shows one row per entry; a click reports OnControllerSelected, a double
// click OnControllerChosen. It closes the open controller when created and
// opens it again when destroyed if the live settings still name it.
//
// While the machine is busy (a program or motion running) the widget leaves
// the controller and the discovery alone and shows no rows, so opening the
// connection settings can never drop a controller mid-motion.
//
// Contract: the entry pointer passed to the listener is a copy valid for the
// duration of the call. Discovery notifications may come on any thread; the
// widget touches its components only on the message thread, and a
// notification that arrives after the widget is gone does nothing.
//
// Threads: message thread, except ControllerListChanged.
#include "settings/SettingsInstances.h"
#include "settings/widgets/MyBaseComp.h"
#include <memory>

class MyControllerScan : public juce::Component,
                         public MyBaseComp,
                         public juce::ListBoxModel,
                         public juce::Timer,
                         public ControllerDiscovery::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /// `entry` is null when the list has become empty.
        virtual void OnControllerSelected(MyBaseComp* source, const DiscoveredController* entry) = 0;
        virtual void OnControllerChosen(MyBaseComp* source, const DiscoveredController* entry) = 0;
    };

    MyControllerScan();
    ~MyControllerScan() override;

    void SetListener(Listener* l) { scanListener = l; }
    /// On: refresh every 250 ms; off: stop and refresh once.
    void SetScanning(bool on);
    /// Whether the widget left the controller alone because the machine was busy.
    bool IsRefusedWhileBusy() const { return refusedWhileBusy; }
    juce::ListBox& GetListBox() { return listBox; }
    /// Reads the list again and redraws when its length changed.
    void Refresh();

    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void listBoxItemClicked(int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override;
    void timerCallback() override { Refresh(); }
    void ControllerListChanged() override;

private:
    void Report(int row, bool chosen);

    bool wasConnected = false;
    bool refusedWhileBusy = false;
    int savedType = 0;
    int savedModel = 0;
    Listener* scanListener = nullptr;
    juce::ListBox listBox;
    // Posted refreshes hold this token weakly: once the widget is gone they
    // find it expired and do nothing.
    std::shared_ptr<MyControllerScan*> token;
};
