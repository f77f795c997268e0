/*
 * Keeps a dialog's input fields as calloc'ed records in a linked list that the dialog owns.
 * AddField returns the field already carrying the label, or appends a new one whose parameter name
 * is built from the title at that moment, so the title has to be set first.
 */
#include "interpreter/state/GCodeDialog.h"
#include "interpreter/text/InterpText.h"
#include "core/SList.h"
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

void GCodeDialogField::ResetLimits()
{
    decimals = 3;
    defaultValue = 0.0;
    minimum = -100000.0;
    maximum = 100000.0;
}

// Infinity falls back to the default as well as NaN.
double GCodeDialogField::ValueOrDefault() const
{
    return std::isfinite(value) ? value : defaultValue;
}

GCodeDialog::~GCodeDialog()
{
    Clear();
}

int GCodeDialog::GetFieldCount() const
{
    return static_cast<int>(SList::Count(fields));
}

GCodeDialogField* GCodeDialog::NextField(SList*& node) const
{
    if (node == nullptr) return nullptr;
    auto* field = static_cast<GCodeDialogField*>(node->data);
    node = node->next;
    return field;
}

GCodeDialogField* GCodeDialog::FindField(const char* label)
{
    // `link` is the address of the pointer leading to `node`, either the list head or the previous
    // node's next, so unlinking the first field needs no separate case.
    SList** link = &fields;
    for (SList* node = fields; node != nullptr; link = &node->next, node = node->next)
    {
        auto* field = static_cast<GCodeDialogField*>(node->data);
        if (InterpText::CompareNoCase(field->label, label, GCodeDialogField::textSize) != 0) continue;
        // A field declared again moves to the front of the dialog.
        *link = node->next;
        node->next = fields;
        fields = node;
        return field;
    }
    return nullptr;
}

GCodeDialogField* GCodeDialog::AddField(const char* label)
{
    if (GCodeDialogField* found = FindField(label)) return found;
    // No constructor runs on this memory, so the limits, the NaN value and the names are filled in
    // below.
    auto* field = static_cast<GCodeDialogField*>(std::calloc(1, sizeof(GCodeDialogField)));
    if (field == nullptr) return nullptr;
    std::strncpy(field->label, label, GCodeDialogField::textSize - 1);
    field->label[GCodeDialogField::textSize - 1] = 0;
    field->ResetLimits();
    field->value = std::numeric_limits<double>::quiet_NaN();
    BuildParamName(*field);
    // When appending fails the list does not hold the field, so it is freed here.
    if (!SList::Append(&fields, field))
    {
        std::free(field);
        return nullptr;
    }
    return field;
}

void GCodeDialog::Clear()
{
    SList::FreeAll(&fields);
}

void GCodeDialog::BuildParamName(GCodeDialogField& field) const
{
    char* out = field.paramName;
    // One byte is kept back for the terminator.
    const int limit = GCodeDialogField::textSize - 1;
    int n = 0;
    // Title "My Job" and label "Depth 1" give "_my_job-depth_1". All four pieces share `n`, so a
    // long title leaves less room for the label.
    auto put = [&](const char* text) {
        for (; *text != 0 && n < limit; ++text)
        {
            const unsigned char c = static_cast<unsigned char>(*text);
            char safe = '_';
            if (c == '-' || c == '_' || (c >= '0' && c <= '9')) safe = static_cast<char>(c);
            else if (c >= 'A' && c <= 'Z') safe = static_cast<char>(c - 'A' + 'a');
            else if (c >= 'a' && c <= 'z') safe = static_cast<char>(c);
            out[n++] = safe;
        }
    };
    put("_");
    put(title.CStr());
    put("-");
    put(field.label);
    out[n] = 0;
}
