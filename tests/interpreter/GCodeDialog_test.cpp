/*
 * Pins down how a dialog names, limits, orders and cuts its fields. A test sets the title first
 * and then adds fields, because a field's parameter name is built from both the title and the
 * label. Lookups ignore case and also reorder the list, so the expected order in a test depends on
 * the calls made before it.
 */
#include "interpreter/state/GCodeDialog.h"
#include "core/SList.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// NextField takes the node by reference and moves it on, so the loop ends when it returns null.
// The walk leaves the order as it was, unlike FindField.
std::vector<std::string> Labels(const GCodeDialog& d)
{
    std::vector<std::string> out;
    SList* node = d.GetFirstField();
    while (const GCodeDialogField* f = d.NextField(node)) out.push_back(f->label);
    return out;
}

GCodeDialog& Titled(GCodeDialog& d, const char* title)
{
    d.SetTitle(title, static_cast<int>(std::strlen(title)));
    return d;
}
}

TEST(GCodeDialog, ParameterNameIsTitleAndLabelMadeSafe)
{
    struct Case { const char* title; const char* label; const char* expected; };
    // Title and label are lowercased and joined by a hyphen behind a leading underscore. Digits
    // and hyphens stay, other characters become underscores: "(x)" gives "_x_".
    const Case cases[] = {
        { "Probe settings", "Max. depth", "_probe_settings-max__depth" },
        { "Measure Surface", "Size X", "_measure_surface-size_x" },
        { "Setup", "X offset", "_setup-x_offset" },
        { "T-1", "a_b9", "_t-1-a_b9" },
        { "\xe9t\xe9", "(x)", "__t_-_x_" },
    };
    for (const Case& c : cases)
    {
        GCodeDialog d;
        const GCodeDialogField* f = Titled(d, c.title).AddField(c.label);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->paramName, c.expected) << c.title << " / " << c.label;
        EXPECT_STREQ(f->label, c.label);
    }
}

TEST(GCodeDialog, NewFieldHasTheDefaultLimitsAndNoValue)
{
    GCodeDialog d;
    const GCodeDialogField* f = Titled(d, "T").AddField("a");
    EXPECT_EQ(f->decimals, 3);
    EXPECT_EQ(f->defaultValue, 0.0);
    EXPECT_EQ(f->minimum, -100000.0);
    EXPECT_EQ(f->maximum, 100000.0);
    // NaN marks a field without a value, and ValueOrDefault then falls back to the default.
    EXPECT_TRUE(std::isnan(f->value));
    EXPECT_EQ(f->ValueOrDefault(), 0.0);
}

TEST(GCodeDialog, FieldsAppendInOrderAndALookupMovesItsFieldToTheFront)
{
    GCodeDialog d;
    Titled(d, "T");
    d.AddField("a");
    d.AddField("b");
    d.AddField("c");
    EXPECT_EQ(Labels(d), (std::vector<std::string>{ "a", "b", "c" }));
    EXPECT_EQ(d.GetFieldCount(), 3);

    GCodeDialogField* found = d.FindField("C");
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->label, "c");
    EXPECT_EQ(Labels(d), (std::vector<std::string>{ "c", "a", "b" }));

    // Adding a known label finds it (and so moves it) instead of adding.
    EXPECT_EQ(d.AddField("B"), d.FindField("b"));
    EXPECT_EQ(Labels(d), (std::vector<std::string>{ "b", "c", "a" }));
    EXPECT_EQ(d.FindField("missing"), nullptr);

    d.Clear();
    EXPECT_EQ(d.GetFieldCount(), 0);
    EXPECT_EQ(d.GetFirstField(), nullptr);
}

TEST(GCodeDialog, LongTitleAndLabelAreCutToTheFieldSize)
{
    const std::string title(400, 'T');
    const std::string label(600, 'L');
    GCodeDialog d;
    d.SetTitle(title.c_str(), static_cast<int>(title.size()));
    const GCodeDialogField* f = d.AddField(label.c_str());
    EXPECT_EQ(std::strlen(f->label), 511u);
    // The name is cut as a whole: underscore, 400 title letters and hyphen take 402 places, which
    // leaves 109 for the label.
    EXPECT_EQ(std::strlen(f->paramName), 511u);
    int length = 0;
    EXPECT_EQ(std::string(d.GetTitle(length)), std::string(400, 'T'));
    EXPECT_EQ(length, 400);
}
