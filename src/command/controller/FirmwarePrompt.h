#pragma once
// The user interface's side of a firmware update: the "Firmware" question
// with OK and Cancel, and the main form's progress bar.
//
// Threads: constructed and destroyed on the message thread; the two
// FirmwareUpdateHost calls come from the update thread and only post to the
// message thread. The question blocks the update thread until the operator
// answers, the prompt is destroyed (answered as Cancel), or `answerLimitMs`
// passes (Cancel too), so a forgotten box never holds the update forever.
#include "controller/FirmwareUpdate.h"
#include <memory>

class FirmwarePrompt final : public FirmwareUpdateHost
{
public:
    FirmwarePrompt();
    ~FirmwarePrompt() override;

    bool ConfirmFirmwareUpdate(const std::string& text) override;
    void FirmwareProgress(double fraction) override;

    /// The longest wait for an answer; tests shorten it.
    int answerLimitMs = 30 * 60 * 1000;

    /// Shared with the posted question, which may outlive a wait that gave up.
    struct Pending;

private:
    std::shared_ptr<Pending> current;
    std::shared_ptr<bool> closed;
};
