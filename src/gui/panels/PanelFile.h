#pragma once
// The user panel files ("State1.txt" .. "State5.txt" of the profile): one
// row, separator, title or comment a line. A line that is not understood is
// reported with its number and skipped; the rest of the file still counts.
// Any thread (no components are made here).
#include <juce_core/juce_core.h>
#include <vector>

class PanelFile
{
public:
    struct Item
    {
        enum Kind { Separator, GCodes, MCodes, OtherCodes, Label, Named, Param, Expr };
        Kind kind = Separator;
        /// Label caption, parameter name, expression text.
        juce::String text;
        juce::String caption;
        int number = 0;
        /// Below 0 for a True/False row.
        int decimals = 0;
    };
    struct Problem
    {
        int line = 0;     ///< 1-based
        juce::String text;
    };

    /// The title starts as `defaultTitle` (the file name).
    void Parse(const juce::StringArray& lines, const juce::String& defaultTitle);
    /// Reads and parses `file`; a missing file gives no items and no problem.
    /// Every problem is written to the application log naming file and line.
    void Read(const juce::File& file);

    /// Tokens at every single blank; quoted text stays one token, quotes
    /// included; two blanks in a row give an empty token.
    static juce::StringArray Tokenise(const juce::String& line);
    static juce::String Unquote(const juce::String& token);

    juce::String title;
    std::vector<Item> items;
    std::vector<Problem> problems;

private:
    bool ParseLine(const juce::String& line, juce::String& why);
};
