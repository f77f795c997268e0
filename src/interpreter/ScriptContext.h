#pragma once
// STAND-IN for the interpreter's JavaScript context. Only what the line
// processing needs of it now: the output list of G-code lines that a script
// produced, which ProcessLine reads before the program's next line.

#include <string>
#include <vector>

class ScriptContext
{
public:
    void Reset() { outputLines.clear(); outputPosition = 0; }

    /// A line that a script emitted for the interpreter to run next.
    void AddOutputLine(const std::string& line) { outputLines.push_back(line); }
    bool HasOutput() const { return outputPosition < outputLines.size(); }
    /// Takes the next output line; the list empties once it is read through.
    std::string TakeOutputLine()
    {
        std::string line = outputLines[outputPosition++];
        if (outputPosition >= outputLines.size()) Reset();
        return line;
    }

private:
    std::vector<std::string> outputLines;
    size_t outputPosition = 0;
};
