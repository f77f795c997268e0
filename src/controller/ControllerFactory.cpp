// ControllerState::CreateController: which controller a connection type gives.
#include "controller/ControllerState.h"
#include "controller/ControllerSim.h"

std::unique_ptr<ControllerBase> ControllerState::CreateController(ControllerState& state,
    int32_t connectionType, int32_t modelCode, int32_t /*serial*/,
    const std::string& /*ipAddress*/, int32_t /*port*/, std::string& why)
{
    why.clear();
    switch (connectionType)
    {
        case Usb:
            // Only the maker's four USB models are controllers of ours.
            if (modelCode < 49 || modelCode > 52) return nullptr;
            why = "The USB controller is not available in this build.";
            return nullptr;
        case Network:
            why = "The network controller is not available in this build.";
            return nullptr;
        default:
            return std::make_unique<ControllerSim>(state);
    }
}
