#pragma once
// The built-in G-code of the machine commands (homing, probing, measuring,
// moves, positions, offsets, coordinate systems, tool change and select).
// Every text is fixed per command id: machine values are read through named
// parameters when the script runs, so the same id always gives the same text.
// Lines are joined by single line feeds (the file writer turns them into
// CR LF).
//
// Threads: pure functions; any thread.
#include "core/CommandIds.h"
#include <string>
#include <vector>

namespace DefaultScripts
{
    namespace C = CommandId;

    /// The built-in script of command `id`; empty for an id without one.
    std::string TextOf(int id);
    /// Every id that has a built-in script, ascending.
    const std::vector<int>& Ids();
    /// Whether `text` (line ends LF or CR LF) is exactly what an earlier
    /// release wrote as command `id`'s built-in script and has since been
    /// mended: a profile's copy of it is the old default, not the user's own.
    bool IsSupersededText(int id, const std::string& text);

    // The groups, each in its own file.
    std::string HomingText();
    std::string ProbingText(int id);
    std::string MoveText(int id);
    /// The earlier built-in move texts that IsSupersededText knows.
    std::vector<std::string> SupersededMoveTexts(int id);
    std::string PositionText(int id);
    /// The earlier built-in position, offset and coordinate-system texts.
    std::vector<std::string> SupersededPositionTexts(int id);

    /// Joins lines with line feeds; with `finalLineFeed` one follows the last.
    std::string Join(const std::vector<std::string>& lines, bool finalLineFeed);

    /// Axis letters in the fixed order X, Y, Z, A, B, C, U, V, W.
    extern const char* const UpperAxes;
    extern const char* const LowerAxes;
}
