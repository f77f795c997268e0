#pragma once
// Writes the program of a DXF or HPGL import from the writer's filled layers:
// "%", the reader's notes as comments, the writer's header, every layer per
// loop and per depth pass in tool-then-name order, the footer, "%".
//
// Called on the importer's thread with the writer that holds the layers.
#include "import/ImportCADOptions.h"
#include <juce_core/juce_core.h>

class CadProgram
{
public:
    /// `passToolChangePause`: the HPGL importer hands the option on, the DXF
    /// importer does not. `notes` are written as "; " comment lines after the
    /// first "%". `remarks` too, after them, as notes of what was left out on
    /// purpose (no sign of an incomplete import) unless nothing else was
    /// imported: then they are why.
    static void Write(GCodeImportWriter& w, const ImportCADOptions& o, ImportLineSink& out,
                      bool passToolChangePause, const juce::StringArray& notes,
                      const juce::StringArray& remarks = {});

    /// Layers ordered by ascending tool number, then by name.
    static bool LayerOrder(const ImportLayer* a, const ImportLayer* b);

    /// The integer the layer name ends with; 0 when it ends in no digit, the
    /// number is not positive or does not fit a tool number.
    static int ToolOfLayerName(const juce::String& name);

private:
    static void Settings(GCodeImportWriter& w, const ImportCADOptions& o, bool passToolChangePause);
};
