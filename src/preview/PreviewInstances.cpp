/*
 * Defines the preview's global pointers, null before any constructor runs.
 */
#include "preview/PreviewInstances.h"

GCode_Loader* GCode_LoaderInstance = nullptr;
PreviewMessages* PreviewMessagesInstance = nullptr;
PreviewMarkerView* PreviewMarkerViewInstance = nullptr;
