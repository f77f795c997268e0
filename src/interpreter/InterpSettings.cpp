/*
 * Provides the one shared settings object, built with its defaults on the first call.
 */
#include "interpreter/InterpSettings.h"

InterpSettings& InterpSettings::Current()
{
    static InterpSettings settings;
    return settings;
}
