#pragma once
// Shared by the import tests: a writer's whole program in the importers'
// calling order, and reading golden files of this folder.
#include "import/GCodeImportWriter.h"
#include "import/ImportLineSink.h"
#include "core/SettingsData.h"
#include "import/ImportSettings.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/state/InterpSettings.h"
#include <juce_core/juce_core.h>
#include <string>

namespace ImportTest
{
/// Hands the settings record's values to the importers and their
/// interpreters, as the application does after a change.
inline void HandInSettings()
{
    ImportSettings::HandIn(ImportSettings::From(SettingsDataInstance));
    InterpSettings::HandIn(InterpSettings::From(SettingsDataInstance));
}

/// The settings record at its defaults (display axis order, tolerances).
inline void DefaultSettings()
{
    SettingsData::Load();
    HandInSettings();
}

/// The syntax check of `program` on a machine whose tool table defines tools
/// 1 to 20 (length 0): an import's tool changes take their lengths from the
/// table, and a tool it lacks is an error of the check.
inline juce::String CheckWithTools(const std::string& program)
{
    Interpreter::InterpCls machine;
    for (int n = 1; n <= 20; ++n)
    {
        ToolTableEntry* e = machine.setup.tools.GetEntry(n);
        e->number = n;
        e->offset.Clear();
    }
    Interpreter::InterpCls* before = Interpreter::InterpreterInstance;
    Interpreter::InterpreterInstance = &machine;
    const juce::String result = Interpreter::CheckGCode(0, juce::String(program), nullptr, nullptr);
    Interpreter::InterpreterInstance = before;
    return result;
}

/// "%", the layers in name order once each (loop 0), "%"; "(no elements)"
/// when there are no paths. Prepare first when asked.
inline void WriteProgram(GCodeImportWriter& w, StringLinesSink& out, bool prepare = true)
{
    w.SetOutput(&out);
    w.AddLine("%");
    if (prepare) w.Prepare();
    if (w.GetElementCount() == 0)
    {
        w.AddLine("(no elements)");
        w.AddLine("%");
        return;
    }
    w.Write();
    juce::StringArray names;
    for (auto& l : w.GetLayers()) names.add(l.second->GetName());
    for (const auto& n : names) w.WriteLayer(n, 0);
    w.End();
    w.AddLine("%");
}

inline juce::File DataFile(const char* name)
{
    return juce::File(VT_TEST_DATA_DIR).getChildFile(name);
}

inline std::string ReadData(const char* name)
{
    return DataFile(name).loadFileAsString().toStdString();
}
}
