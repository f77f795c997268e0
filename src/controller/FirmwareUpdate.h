#pragma once
// Replaces the firmware of a controller on USB through its bootloader: closes
// the current controller, opens the device directly, asks the operator,
// restarts a running controller into its bootloader, sends the images in
// enciphered, checked 256-byte chunks, resets the controller and checks that
// it comes back running the new firmware. Only the two bootloader
// generations are updated: model 4 ("v1") and models 6 to 9 ("v2").
//
// Ownership: Start creates the one update object; the completion callback
// receives it and deletes it, which lets a new update start.
// Threads: the thread "Inst" does the work; the question and the progress go
// through FirmwareUpdateHostInstance (the question blocks the update thread
// until answered); the completion callback runs on the message thread.
#include "controller/FirmwareSet.h"
#include <juce_events/juce_events.h>
#include <cstdint>
#include <string>

class ControllerDevice;

/// What the update needs of the user interface.
class FirmwareUpdateHost
{
public:
    virtual ~FirmwareUpdateHost() = default;
    /// Shows `text` with "OK" and "Cancel" under the title "Firmware" and
    /// waits for the answer; true for OK. Update thread.
    virtual bool ConfirmFirmwareUpdate(const std::string& text) = 0;
    /// The fraction sent so far, 0 to 1, before every chunk. Update thread.
    virtual void FirmwareProgress(double fraction) = 0;
};

class FirmwareUpdate final : public juce::Thread
{
public:
    /// success, the result text, the update object (the callback deletes it).
    using Completion = void (*)(bool success, const std::string& text, FirmwareUpdate* update);

    /// False when an update is in progress; otherwise starts one with `images`
    /// and true.
    static bool Start(Completion callback, bool noConfirmation, FirmwareSet images = FirmwareSet::Carried());
    static bool IsInProgress();
    ~FirmwareUpdate() override;

    /// Waits between attempts to find the device again; tests shorten it.
    static int reopenIntervalMs;

    static std::string Failed(int code);

    bool GetSuccess() const { return success; }
    const std::string& GetText() const { return text; }

private:
    FirmwareUpdate(FirmwareSet images, bool noConfirmation);
    void run() override;
    std::string Update();
    std::string UpdateOpened(ControllerDevice*& d);
    /// Re-opens the device up to `attempts` times, one interval apart.
    ControllerDevice* Reopen(int attempts, int32_t& model);
    int TransferV1(ControllerDevice* d);
    int TransferV2(ControllerDevice* d);
    /// Fills the request's chunk fields from bytes [offset, offset+256) of `image`.
    void PutChunk(ControllerDevice* d, const std::vector<uint8_t>& image, size_t offset, uint32_t address,
                  bool last, const uint8_t key[32]) const;
    void Progress(double fraction) const;
    void FillRandom(uint8_t* data, size_t length);

    FirmwareSet images;
    bool noConfirmation;
    uint16_t vendorId = 0, productId = 0;
    uint8_t bus = 0;
    uint8_t portPath[8] = {};
    bool success = false;
    std::string text;
    juce::Random random;
};
