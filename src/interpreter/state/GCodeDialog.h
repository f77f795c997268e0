#pragma once
// A program dialog declared by comments: a title from a "(name,...)" comment
// and one input field per "(dlg,...)" comment that follows it. The interpreter
// state owns the pending dialog; the program-dialog form only ever sees a copy
// of it (ProgramDialogSession), because the interpreter may delete the dialog
// while the form is still open.
//
// Threads: one interpreter's thread.

#include "interpreter/text/IString.h"

struct SList;

/// One input field. A plain heap record (malloc'ed, freed by its dialog).
struct GCodeDialogField
{
    static constexpr int textSize = 512;

    char label[textSize];           // the caption as written, terminated
    char paramName[textSize];       // "_" + title + "-" + label, normalised
    int decimals;
    double defaultValue;
    double minimum;
    double maximum;
    double value;                   // NaN until the dialog sets it

    /// Decimals, default and limits back to 3, 0, -100000 and 100000.
    void ResetLimits();
    /// The value when it is finite, else the default.
    double ValueOrDefault() const;
};

class GCodeDialog
{
public:
    GCodeDialog() = default;
    ~GCodeDialog();
    GCodeDialog(const GCodeDialog&) = delete;
    GCodeDialog& operator=(const GCodeDialog&) = delete;

    void SetTitle(const char* text, int length) { title.Assign(text, length); }
    const char* GetTitle(int& length) const { length = title.Length(); return title.CStr(); }

    int GetFieldCount() const;
    /// Iteration in field order: start at GetFirstField, call NextField until
    /// it returns null.
    SList* GetFirstField() const { return fields; }
    GCodeDialogField* NextField(SList*& node) const;

    /// The field whose label equals `label` (letter case ignored, at most 512
    /// bytes compared), moved to the front of the field order; null when none.
    GCodeDialogField* FindField(const char* label);
    /// FindField, else a new field with the default limits appended at the end
    /// (its parameter name built from the title); null only when out of memory.
    GCodeDialogField* AddField(const char* label);
    void Clear();

    /// "_" + title + "-" + label, each byte then made safe for a parameter
    /// name: space and other bytes become "_", letters lower case, digits "-"
    /// and "_" stay. Cut to the field's 511 characters.
    void BuildParamName(GCodeDialogField& field) const;

private:
    SList* fields = nullptr;
    IString title;
};
