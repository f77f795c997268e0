#pragma once
// The interpreter's vocabulary: every G and M code it knows, with its modal
// group, the words it may use and the words it requires, and the two index
// tables that turn a code number into its row. Constant data; the index tables
// are filled once by InitCodeTables before any interpreter runs.
//
// G codes are held as ten times their number (G38.2 is 382). In the word
// lists "@" and "^" are the polar distance and angle words, and a required
// "*" means at least one of the axis words X..W.

#include "interpreter/state/ModalGroups.h"

struct GCodeDefinition
{
    int code;               // G number times ten
    int group;              // modal group 0..20
    char allowed[23];
    char required[9];
    const char* name;
};

struct MCodeDefinition
{
    int code;
    int group;              // modal group 0..9
    char allowed[6];
    char required[10];
    const char* name;
};

constexpr int GCodeDefinitionCount = 98;
constexpr int MCodeDefinitionCount = 38;

extern const GCodeDefinition GCodeDefinitionTable[GCodeDefinitionCount];
extern const MCodeDefinition MCodeDefinitionTable[MCodeDefinitionCount];

/// Row of GCodeDefinitionTable by code times ten, -1 when unknown.
extern int GCodeIndexTable[1000];
/// Row of MCodeDefinitionTable by M number, -1 when unknown.
extern int MCodeIndexTable[100];

void InitCodeTables();

/// The row of a G code (times ten) or M code, null when unknown or out of range.
const GCodeDefinition* FindGCode(int codeTimesTen);
const MCodeDefinition* FindMCode(int code);

/// "G%d" for whole codes, "G%.1f" for codes with a fraction (G38.2).
void FormatGCodeName(char* buffer, int size, int codeTimesTen);
