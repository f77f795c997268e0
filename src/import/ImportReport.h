#pragma once
// What an import run tells the user at its end. The readers leave their
// messages (skipped statements, entities left out, a failed import script) as
// comment lines of the program; a user who only sees the preview would never
// read them. The report passes every line on to the program and keeps count
// of those messages, so the end of the run can say in the window that the
// drawing lost geometry, or why the import failed.
//
// Threads: one report per run, on the converter's thread; read after the run.
#include "import/ImportLineSink.h"
#include <set>
#include <string>
#include <vector>

class ImportReport final : public ImportLineSink
{
public:
    /// Lines are passed on to `target` (null: kept nowhere).
    explicit ImportReport(ImportLineSink* target) : target(target) {}

    void AddLine(const char* text, int length) override;
    /// Passed on, not counted: the note loses nothing of the file.
    void AddNote(const char* text, int length) override;
    /// Passed on as a note, and kept for the end of the run to say.
    void AddWarning(const char* text, int length) override;

    /// Why the run failed where no line of the program says it (the file
    /// could not be read).
    void SetFailure(const std::string& why) { failure = why; }

    /// The reader's message a program line holds, empty when it holds none:
    /// notes and skipped lines ("; CSV line 3: ...", "; DXF: ..."), errors and
    /// unsupported codes (";ERROR: ...", ";Unsupported ..."), a script's
    /// error. Header comments (";  Units: ...", ";  Layer: ...") are none.
    static std::string ReaderMessage(const char* text, size_t length);

    int MessageCount() const { return messages; }
    const std::string& FirstMessage() const { return first; }
    /// A line of G-code was written (not only "%", comments and "(no elements)").
    bool Imported() const { return imported; }
    /// What the program does not do of what the import was asked for (the
    /// warnings' messages, in order).
    const std::vector<std::string>& Warnings() const { return warnings; }
    /// The title the window gives a warning.
    static constexpr const char* warningTitle = "Import warning";

    /// The tools the program's "G43 H<n>" lines take their lengths from.
    const std::set<int>& LengthTools() const { return lengthTools; }
    /// What the end of the run says of length offsets for tools that
    /// `defined` (by tool number) lacks; empty when there are none.
    std::string ToolNote(const std::vector<bool>& defined) const;

    /// The run's end state: 5 when the conversion succeeded and made a
    /// program, else 6 (failed, stopped, or nothing imported).
    int EndState(bool converted, bool stopped) const;
    /// What the window shows with that state; empty when all went well.
    std::string Text(bool converted, bool stopped) const;

private:
    ImportLineSink* target;
    std::string failure;
    std::string first;
    std::string scriptError;
    std::set<int> lengthTools;
    std::vector<std::string> warnings;
    int messages = 0;
    bool imported = false;
};
