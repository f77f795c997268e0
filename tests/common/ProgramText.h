#pragma once
// A program given as text, one line per line of the store, for the engine's
// tests and benchmarks that run it without a file.
#include <juce_core/juce_core.h>
#include <string>
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"

inline void LoadProgramText(const std::string& program)
{
    Interpreter::LineListCls* store = Interpreter::ProgramStoreInstance;
    store->Clear();
    juce::StringArray lines;
    lines.addLines(juce::String(program));
    for (const auto& l : lines) store->AddLineString(l);
    store->BuildIndex();
}
