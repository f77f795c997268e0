#pragma once
// Shows an import's option form before the import starts: fills a record from
// the importer settings, hosts the form in a "Vantrello Import" window, and
// when the window closes with 2 (OK) copies the record back into the settings
// and hands it to `start`. Any other result drops the record and starts
// nothing, so Cancel and the close button leave the settings as they were.
//
// The record lives until the window has closed and `start` has returned.
//
// Threads: message thread only.
#include "import/ImportCADOptions.h"
#include "import/drill/ImportNCDrillOptions.h"
#include "import/gerber/ImportGerberOptions.h"
#include <functional>

class MainForm;

namespace ImportOptionsOpener
{
    /// Detects the drill file's format, then shows the drill options.
    void ShowNCDrill(MainForm* owner, const juce::String& fileName,
                     std::function<void(const ImportNCDrillOptions&)> start);
    void ShowGerber(MainForm* owner, const juce::String& fileName,
                    std::function<void(const ImportGerberOptions&)> start);
    /// The DXF or HPGL options; `fileType` is the record's kind text, "DXF"
    /// or "HPGL/PLT".
    void ShowCAD(MainForm* owner, const juce::String& fileName, const juce::String& fileType,
                 std::function<void(const ImportCADOptions&)> start);
}
