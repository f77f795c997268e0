#pragma once
// Receiver of generated program lines (text without the line end). The
// program store is the receiver in the application; fuzz targets and tests
// keep lines in memory. Called on the converter's thread only.
#include <string>
#include <vector>

namespace Interpreter { class LineListCls; }

class ImportLineSink
{
public:
    virtual ~ImportLineSink() = default;
    virtual void AddLine(const char* text, int length) = 0;
    /// A comment line that records a statement of the file which changes
    /// nothing in what was imported: kept in the program like any line, but
    /// no sign that part of the file was left out.
    virtual void AddNote(const char* text, int length) { AddLine(text, length); }
    /// A comment line that tells what the program does not do of what the
    /// import was asked for (the file was read whole): kept in the program
    /// as a note, and said to the user at the end of the run.
    virtual void AddWarning(const char* text, int length) { AddNote(text, length); }
};

/// Appends to a program store (which has its own lock).
class ProgramStoreSink final : public ImportLineSink
{
public:
    explicit ProgramStoreSink(Interpreter::LineListCls& s) : store(s) {}
    void AddLine(const char* text, int length) override;

private:
    Interpreter::LineListCls& store;
};

/// Keeps the lines in memory.
class StringLinesSink final : public ImportLineSink
{
public:
    void AddLine(const char* text, int length) override { lines.emplace_back(text, static_cast<size_t>(length)); }
    std::string Joined() const
    {
        std::string all;
        for (const auto& l : lines) { all += l; all += '\n'; }
        return all;
    }
    std::vector<std::string> lines;
};
