/*
 * Shows the network block of a controller and writes back what the user changes. Building the form
 * lays out disabled widgets and then starts the read, whose end in ReadDone decides what may be
 * edited; OK leads through Confirm to WriteDone in the same way. With the program-wide controller
 * both exchanges go through OnWorker and their results return as a message to the form, if it
 * still exists; otherwise WithDevice runs them at once on the calling thread. The flags `done` and
 * `cancelled` are held by shared pointers, so a worker can use them without touching the form.
 */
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
// Bytes copied out of an answer. Decode reads offsets 12 to 31 of them, so a buffer handed to it
// must never be shorter than 32 bytes.
constexpr int blockSize = 36;
constexpr int dialogWidth = 360;
constexpr int valueX = 80, valueWidth = 280;

// Without a language table a dialog key shows its last part, as with one.
constexpr auto& Tr = Translation::TrShort;

// Reads the least significant byte first, whatever the byte order of the host: 05 11 00 00 gives
// 0x1105, which is 4357. Each byte is widened before its shift, so a top byte of 0x80 or more does
// not run into the sign bit of an int.
uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
}

// The flag is at offset 12, the MAC bytes at 13 to 18, and the three numbers at 20, 24 and 28;
// byte 19 is skipped. A zeroed block, as a failed exchange delivers, decodes to zero in every
// field, which is how ReadDone empties the form.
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

// The result of `call` is built before `hold` is destroyed, so the whole call runs under the
// mutex. What it needs from the device must be copied into that result, as the pointer may not be
// used after the return. All branches must return the same type for `auto` to work.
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

Form_ControllerParams::~Form_ControllerParams()
{
    // A std::thread that is still joinable when destroyed terminates the program, so the worker
    // has to be joined before the members go.
    StopWorker();
}

namespace
{
// What the problem line says when a read (or a write) did not come through.
juce::String WhyNot(int32_t result, bool writing)
{
    // Called only for results other than Accepted. `writing` matters in the default case alone;
    // the other reasons read the same for both directions.
    switch (result)
    {
        case ControllerDevice::NoDevice: return Tr("DlgControllerParams/No controller is connected.");
        case ControllerDevice::NoReply:
        case ControllerDevice::Interrupted: return Tr("DlgControllerParams/The controller did not answer.");
        case ControllerDevice::StayedBusy: return Tr("DlgControllerParams/The controller stayed busy.");
        default:
            return writing ? Tr("DlgControllerParams/The controller did not take the parameters.")
                           : Tr("DlgControllerParams/The controller refused the read.");
    }
}
}

// `work` runs on the new thread and must not touch the form, so the callers capture copies. `then`
// runs on the message thread, where the form is also destroyed, so the form cannot vanish between
// the check of `self` and its use.
template <typename Work, typename Then> void Form_ControllerParams::OnWorker(Work&& work, Then&& then)
{
    // Only one exchange at a time: OK is disabled while the read runs.
    if (worker.joinable()) worker.join();
    // Cleared before the thread starts; otherwise StopWorker could take a worker that is about to
    // begin for one that has finished.
    done->store(false, std::memory_order_release);
    juce::Component::SafePointer<Form_ControllerParams> self(this);
    worker = std::thread([self, work = std::forward<Work>(work), then = std::forward<Then>(then),
                          doneFlag = done]() mutable {
        auto result = work();
        // Says that the exchange is over and its lock released, not that `then` has run: the
        // result is still on its way to the message thread.
        doneFlag->store(true, std::memory_order_release);
        juce::MessageManager::callAsync([self, then = std::move(then), result]() mutable {
            if (auto* form = self.getComponent()) then(*form, result);
        });
    });
}

// Meant for the end of the form only, as `cancelled` is never cleared again and later exchanges
// would be skipped.
void Form_ControllerParams::StopWorker()
{
    if (!worker.joinable()) return;
    // Set before the lock below is taken: a worker waiting for the mutex tests the flag once it
    // holds it, and then leaves without an exchange.
    cancelled->store(true, std::memory_order_release);
    // The worker's exchange in progress gives way to this lock and it then
    // finds the form gone, so the join waits one slice of an exchange at most.
    if (!done->load(std::memory_order_acquire) && fromState && ControllerStateInstance != nullptr)
    {
        // Released at the closing brace, before the join. Held any longer, it would keep out a
        // worker waiting for the same mutex, and the join would never return.
        const auto hold = ControllerStateInstance->LockGivingWayFor();
    }
    worker.join();
}

void Form_ControllerParams::Read()
{
    // Starts as NoDevice, so leaving early, without a device or after cancelling, counts as no
    // controller and raises no message.
    struct Block { int32_t result = ControllerDevice::NoDevice; uint8_t bytes[blockSize] = {}; };
    auto exchange = [](ControllerDevice* d, const std::atomic<bool>* cancel) {
        Block b;
        if (d == nullptr || (cancel != nullptr && cancel->load(std::memory_order_acquire))) return b;
        ControllerDevice::BeginRequest(d, 1, 0, 0);
        b.result = ControllerDevice::Exchange(d);
        // The payload starts 8 bytes into the reply. It is copied while the device is still
        // locked, because the buffer belongs to the device and not to the form.
        if (b.result == ControllerDevice::Accepted) std::memcpy(b.bytes, d->reply + 8, blockSize);
        return b;
    };
    if (!fromState || ControllerStateInstance == nullptr)
    {
        // Here ReadDone runs before Read returns, thus still inside the constructor. With neither
        // a state nor a device, WithDevice passes null and the result is NoDevice.
        const Block b = WithDevice([&exchange](ControllerDevice* d) { return exchange(d, nullptr); });
        ReadDone(b.result, b.bytes);
        return;
    }
    // Progress is shown in the normal text colour; ReadDone switches back to the one used for
    // problems.
    problem.setColour(juce::Label::textColourId, WidgetTheme::LabelText());
    problem.setText(Tr("DlgControllerParams/Reading the controller..."), juce::dontSendNotification);
    OnWorker(
        [exchange, cancel = cancelled] {
            ControllerState* state = ControllerStateInstance;
            if (state == nullptr) return Block {};
            // One lock covers both fetching the device and the exchange, so the pointer is not
            // used outside it.
            const auto hold = state->LockGivingWayFor();
            return exchange(state->GetDevice(), cancel.get());
        },
        [](Form_ControllerParams& form, const Block& b) { form.ReadDone(b.result, b.bytes); });
}

void Form_ControllerParams::ReadDone(int32_t result, const uint8_t* block)
{
    read = result == ControllerDevice::Accepted;
    problem.setColour(juce::Label::textColourId, juce::Colours::orangered);
    // Unread fields show zero, as without a controller.
    Show(NetworkBlock::Decode(block));
    // A controller that is simply not there says nothing new; one that was
    // asked and failed says why the fields stay empty.
    problem.setText(read || result == ControllerDevice::NoDevice ? juce::String() : WhyNot(result, false),
                    juce::dontSendNotification);
    SetFieldsEnabled(read);
    port.setEnabled(false);
    okButton.setEnabled(read);
}

void Form_ControllerParams::Build()
{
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

    Show(NetworkBlock {});
    port.setEnabled(false);
    SetFieldsEnabled(false);
    okButton.setEnabled(false);
    setSize(dialogWidth, 236);
    // Comes last because without the worker ReadDone has already run when this returns; disabling
    // the fields after it would undo what it enabled.
    Read();
}

void Form_ControllerParams::Show(const NetworkBlock& b)
{
    dhcp.SetButtonState(0, b.dhcp);
    ip.SetAddress(b.ip);
    mask.SetAddress(b.mask);
    port.SetValue((double) b.port);
    uint64_t m = 0;
    // The first MAC byte ends up lowest: 01 02 03 04 05 06 becomes 0x060504030201. Confirm splits
    // the number in the same order, so an unedited address goes back unchanged.
    for (int i = 5; i >= 0; --i) m = m << 8 | b.mac[i];
    mac.SetAddress(m);
}

// Leaves out the port, which the callers disable themselves.
void Form_ControllerParams::SetFieldsEnabled(bool on)
{
    dhcp.setEnabled(on);
    ip.setEnabled(on);
    mask.setEnabled(on);
    mac.setEnabled(on);
}

int32_t Form_ControllerParams::Confirm()
{
    // The widgets are read here, on the calling thread, and `write` captures the values by copy,
    // including the MAC array, so the worker needs no widget.
    const bool wantDhcp = dhcp.GetButtonState(0);
    const uint64_t m = mac.GetAddress();
    uint8_t macBytes[6];
    for (int i = 0; i < 6; ++i) macBytes[i] = uint8_t(m >> (8 * i));
    const double p = std::round(port.GetValue());
    // Converting a double beyond the range of uint32_t is undefined, so the ends are clamped
    // first: -3 gives 0, 5000000000 gives 0xFFFFFFFF, and 4356.6 was already rounded to 4357.
    const uint32_t portValue = p < 0 ? 0u : p > 4294967295.0 ? 0xFFFFFFFFu : uint32_t(p);
    const uint32_t ipValue = ip.GetAddress(), maskValue = mask.GetAddress();

    struct Answer { int32_t result = ControllerDevice::NoDevice; uint8_t bytes[blockSize] = {}; };
    auto write = [=](ControllerDevice* d, const std::atomic<bool>* cancel) {
        Answer a;
        if (d == nullptr || (cancel != nullptr && cancel->load(std::memory_order_acquire))) return a;
        a.result = ControllerDevice::SetNetworkConfig(d, wantDhcp, macBytes, ipValue, maskValue, portValue);
        // The answer is taken from `identity`, which has the layout that Decode expects, and is
        // copied under the lock.
        if (a.result == ControllerDevice::Accepted) std::memcpy(a.bytes, d->identity, blockSize);
        return a;
    };
    // Disabled before the write goes out: a second OK would make OnWorker join the running thread
    // and block the window until that exchange ended.
    SetFieldsEnabled(false);
    port.setEnabled(false);
    okButton.setEnabled(false);
    if (!fromState || ControllerStateInstance == nullptr)
    {
        const Answer a = WithDevice([&write](ControllerDevice* d) { return write(d, nullptr); });
        WriteDone(a.result, a.bytes);
        return a.result;
    }
    problem.setColour(juce::Label::textColourId, WidgetTheme::LabelText());
    problem.setText(Tr("DlgControllerParams/Writing to the controller..."), juce::dontSendNotification);
    OnWorker(
        [write, cancel = cancelled] {
            ControllerState* state = ControllerStateInstance;
            if (state == nullptr) return Answer {};
            const auto hold = state->LockGivingWayFor();
            return write(state->GetDevice(), cancel.get());
        },
        [](Form_ControllerParams& form, const Answer& a) { form.WriteDone(a.result, a.bytes); });
    return pending;
}

// On failure Show is not called, so the typed values stay visible but cannot be edited or sent
// again.
void Form_ControllerParams::WriteDone(int32_t result, const uint8_t* answer)
{
    const bool taken = result == ControllerDevice::Accepted;
    if (taken) Show(NetworkBlock::Decode(answer));
    SetFieldsEnabled(taken);
    port.setEnabled(false);
    okButton.setEnabled(false);
    problem.setColour(juce::Label::textColourId, juce::Colours::orangered);
    problem.setText(taken ? juce::String() : WhyNot(result, true), juce::dontSendNotification);
    if (taken) CloseWindow(2);
}

// Does not stop a running exchange; the destructor does that when the form goes.
void Form_ControllerParams::Cancel()
{
    CloseWindow(1);
}

void Form_ControllerParams::buttonClicked(juce::Button* button)
{
    if (button == &okButton) Confirm();
    else if (button == &cancelButton) Cancel();
}

// Does nothing when the form is not inside a DocumentWindow.
void Form_ControllerParams::CloseWindow(int result)
{
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>()) window->exitModalState(result);
}

void Form_ControllerParams::resized()
{
    title.setBounds(10, 0, dialogWidth - 20, 30);
    topRule.setBounds(10, 34, dialogWidth - 20, 4);
    // The five rows start at 46, 74, 102, 130 and 158, which leaves y at 186. The buttons then
    // span 200 to 226, within the height of 236 set in Build; another row needs a taller form.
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
