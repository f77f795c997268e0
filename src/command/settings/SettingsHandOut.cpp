#include "command/settings/SettingsHandOut.h"
#include "controller/ControllerSettings.h"
#include "core/SettingsData.h"
#include "import/ImportSettings.h"
#include "interpreter/state/InterpSettings.h"
#include "motion/engine/EngineSettings.h"
#include "record/RecordSettings.h"
#include <algorithm>

namespace
{
// What the controller link and the engine report goes into the record, which
// the settings file is written from and the windows show; the simulator's
// position is handed back in at once, so its next open continues from it.
class RecordReport : public ControllerSettingsReport, public EngineSettingsReport
{
public:
    // The controller is opened beside the window as well.
    void ControllerOpened(int32_t firmware, int32_t serial) override
    {
        SettingsData::StoreShared(SettingsDataInstance.firmware, firmware);
        SettingsData::StoreShared(SettingsDataInstance.serial, serial);
    }

    void SimulatorPosition(const double (&position)[9], const double (&backlash)[9]) override
    {
        SettingsData& s = SettingsDataInstance;
        std::copy(std::begin(position), std::end(position), s.simPosition);
        std::copy(std::begin(backlash), std::end(backlash), s.simBacklash);
        ControllerSettings::HandIn(ControllerSettings::From(s));
    }

    // Other threads read the factors of the record (the windows, a hand-out).
    void FeedOverride(double factor) override
    {
        SettingsData::StoreShared(SettingsDataInstance.speedFeedOverride, factor);
    }

    void TraverseOverride(double factor) override
    {
        SettingsData::StoreShared(SettingsDataInstance.speedTraverseOverride, factor);
    }
};
}

void SettingsHandOut::HandOut()
{
    static RecordReport report;
    const SettingsData& s = SettingsDataInstance;
    RecordSettings::HandIn(RecordSettings::From(s));
    InterpSettings::HandIn(InterpSettings::From(s));
    ImportSettings::HandIn(ImportSettings::From(s));
    ControllerSettings::HandIn(ControllerSettings::From(s));
    EngineSettings::HandIn(EngineSettings::From(s));
    EnginePlannerSettings::HandIn({ PlannerSettings::From(s) });
    ControllerSettings::Reports::Set(&report);
    EngineSettings::Reports::Set(&report);
}
