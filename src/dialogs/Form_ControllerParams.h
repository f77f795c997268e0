#pragma once
// The network parameters stored in the connected controller: DHCP, IP
// address, subnet mask, port (shown, never edited) and MAC address. The form
// reads them with one request when it is built and writes them with one
// request on OK; Cancel sends nothing.
//
// Without a controller device, or when the read fails, every field shows zero
// and the fields and OK stay disabled, so nothing unread can be written back.
// After OK the fields show what the controller answered and OK stays disabled.
// A write the controller did not answer is not passed off as done: the form
// stays open, says so, and only Cancel remains.
//
// Host window results: an accepted OK closes it with 2, Cancel with 1.
//
// Threads: message thread only. The device is used only while the
// controller-state mutex is held (when the device came from there). With the
// program-wide controller the read and the write run on a worker of the form,
// so a controller that stops answering holds neither the window nor its
// emergency stop: the form says meanwhile that it is reading or writing, and
// its fields and OK stay disabled until the answer is in. A form given its own
// device does both on the caller's thread, as the caller owns that device.
#include "settings/widgets/MyIPComponent.h"
#include "settings/widgets/MyMACComponent.h"
#include "settings/widgets/MyRadioButton.h"
#include "settings/widgets/MySeparatorH.h"
#include "settings/widgets/MySlider.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class ControllerDevice;

class Form_ControllerParams : public juce::Component, public MyBaseComp::Listener, public juce::Button::Listener
{
public:
    /// The network block both requests answer with, decoded.
    struct NetworkBlock
    {
        bool dhcp = false;
        uint8_t mac[6] = {};
        uint32_t ip = 0, mask = 0, port = 0;
        /// Decodes the first 36 payload bytes of a reply (`block` holds them).
        static NetworkBlock Decode(const uint8_t* block);
    };

    /// Uses the device of the program-wide controller state, if any.
    Form_ControllerParams();
    /// Uses `device` (may be null; not owned) under `deviceMutex` (may be null
    /// when the caller alone uses the device).
    Form_ControllerParams(ControllerDevice* device, std::recursive_mutex* deviceMutex);
    ~Form_ControllerParams() override;

    /// What OK does: writes the widget values, refills the fields from the
    /// answer, disables OK and closes the host window with 2. When the write
    /// fails the window stays open with the reason shown. Returns the write's
    /// result (ControllerDevice::Result; NoDevice without a device), or
    /// `pending` when the write went to the worker (its end shows in the form).
    int32_t Confirm();
    static constexpr int32_t pending = 1000;
    void Cancel();

    bool WasRead() const { return read; }
    MyRadioButton& GetDhcp() { return dhcp; }
    MyIPComponent& GetIP() { return ip; }
    MyIPComponent& GetMask() { return mask; }
    MySlider& GetPort() { return port; }
    MyMACComponent& GetMAC() { return mac; }
    juce::TextButton& GetOkButton() { return okButton; }
    juce::String GetProblemText() const { return problem.getText(); }

    void buttonClicked(juce::Button* button) override;
    void resized() override;

private:
    void Build();
    void Show(const NetworkBlock& block);
    void SetFieldsEnabled(bool on);
    void CloseWindow(int result);
    void Read();
    void ReadDone(int32_t result, const uint8_t* block);
    void WriteDone(int32_t result, const uint8_t* answer);
    /// Runs `work` on the worker; `then` gets its result on the message
    /// thread unless the form has gone meanwhile.
    template <typename Work, typename Then> void OnWorker(Work&& work, Then&& then);
    void StopWorker();

    /// Runs `call` with the device (or null) under its mutex. A device taken
    /// from the controller state is looked up again each time, so a controller
    /// closed while the form is open is never used through a stale pointer.
    template <typename Call> auto WithDevice(Call&& call);

    bool fromState = false;
    ControllerDevice* device = nullptr;
    std::recursive_mutex* deviceMutex = nullptr;
    bool read = false;
    std::thread worker;
    /// Set when the form goes: a worker that has not yet begun its exchange
    /// leaves it undone.
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(true);

    juce::Label title;
    MySeparatorH topRule, bottomRule;
    MyRadioButton dhcp;
    MyIPComponent ip, mask;
    MySlider port;
    MyMACComponent mac;
    juce::Label problem;
    juce::TextButton okButton, cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(Form_ControllerParams)
};
