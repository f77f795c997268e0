#include "command/settings/SettingsHandOut.h"
#include "core/SettingsData.h"
#include "import/ImportSettings.h"
#include "interpreter/state/InterpSettings.h"
#include "record/RecordSettings.h"

void SettingsHandOut::HandOut()
{
    const SettingsData& s = SettingsDataInstance;
    RecordSettings::HandIn(RecordSettings::From(s));
    InterpSettings::HandIn(InterpSettings::From(s));
    ImportSettings::HandIn(ImportSettings::From(s));
}
