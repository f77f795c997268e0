/*
 * Turns the entries of a parsed panel file into a column of rows. Both constructors fill a
 * PanelFile and pass it to Build, which copies the title and problems, makes a row for each entry
 * and registers it for refresh. A null pointer in the list stands for a separator, so
 * registration, removal, height and layout must each allow for it. The destructor takes the rows
 * out of the refresh before the list frees them.
 */
#include "gui/panels/Comp_StateParams.h"
#include "gui/UIStateManager.h"
#include "gui/panels/Comp_ValueExpr.h"
#include "gui/panels/Comp_ValueGCodes.h"
#include "gui/panels/Comp_ValueMCodes.h"
#include "gui/panels/Comp_ValueOtherCodes.h"
#include "gui/panels/Comp_ValueLabel.h"
#include "gui/panels/Comp_ValueNamed.h"
#include "gui/panels/Comp_ValueParam.h"

namespace
{
constexpr int SeparatorHeight = 15;

// Code rows and labels return straight from the switch, since they take no decimals and no value
// font. The value kinds break out of it instead and share the settings at the end. An unknown kind
// gives null, which the page then treats as a separator.
std::unique_ptr<Comp_Base> MakeRow(const PanelFile::Item& item)
{
    using K = PanelFile::Item;
    std::unique_ptr<Comp_BaseValue> row;
    switch (item.kind)
    {
        case K::GCodes: return std::make_unique<Comp_ValueGCodes>();
        case K::MCodes: return std::make_unique<Comp_ValueMCodes>();
        case K::OtherCodes: return std::make_unique<Comp_ValueOtherCodes>();
        case K::Label:
        {
            auto label = std::make_unique<Comp_ValueLabel>();
            label->SetCaption(item.caption);
            return label;
        }
        case K::Named:
        {
            auto named = std::make_unique<Comp_ValueNamed>();
            named->SetName(item.text);
            row = std::move(named);
            break;
        }
        case K::Param:
        {
            auto param = std::make_unique<Comp_ValueParam>();
            param->SetParam(item.number);
            row = std::move(param);
            break;
        }
        case K::Expr:
        {
            auto expr = std::make_unique<Comp_ValueExpr>();
            expr->SetExpression(item.text);
            row = std::move(expr);
            break;
        }
        default: return nullptr;
    }
    // Every negative count is passed on as -1, so -3 becomes -1 while 2 stays 2. The same rows
    // also get a value font height of 22.
    row->SetDecimals(item.decimals < 0 ? -1 : item.decimals);
    row->SetCaption(item.caption);
    if (item.decimals < 0) row->SetValueFontHeight(22.0f);
    return row;
}
}

Comp_StateParams::Comp_StateParams(const juce::File& file)
{
    PanelFile parsed;
    parsed.Read(file);
    Build(parsed);
}

Comp_StateParams::Comp_StateParams(const juce::StringArray& lines, const juce::String& defaultTitle)
{
    PanelFile parsed;
    parsed.Parse(lines, defaultTitle);
    Build(parsed);
}

void Comp_StateParams::Build(const PanelFile& parsed)
{
    title = parsed.title;
    problems = parsed.problems;
    for (const PanelFile::Item& item : parsed.items)
    {
        std::unique_ptr<Comp_Base> row = item.kind == PanelFile::Item::Separator ? nullptr : MakeRow(item);
        if (row != nullptr)
        {
            addAndMakeVisible(*row);
            UIStateManagerInstance.Add(row.get());
        }
        // The null is stored as well: it keeps the gap in its place and keeps the indexes equal to
        // those of the parsed entries.
        items.push_back(std::move(row));
    }
}

Comp_StateParams::~Comp_StateParams()
{
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (*it != nullptr) UIStateManagerInstance.Remove(it->get());
}

Comp_Base* Comp_StateParams::GetItem(int index) const
{
    return index >= 0 && index < GetItemCount() ? items[(size_t) index].get() : nullptr;
}

int Comp_StateParams::GetTotalHeight() const
{
    // The rows start below a 2-pixel margin: without it the last row would be cut.
    int h = items.empty() ? 0 : 2;
    for (const auto& row : items) h += row != nullptr ? row->GetPreferredHeight() : SeparatorHeight;
    return h;
}

void Comp_StateParams::resized()
{
    const int w = getWidth() < 20 ? 0 : getWidth() - 20;
    int y = 2;
    for (const auto& row : items)
    {
        if (row == nullptr)
        {
            y += SeparatorHeight;
            continue;
        }
        // The code rows wrap to the width they get: give it before asking their height.
        row->setSize(w, row->getHeight());
        // The height is limited to the room left. With a page height of 40 and rows of 30, the
        // first row takes 30 from y 2 and the second gets 8. Separators add to y without a limit,
        // so y can pass the bottom edge; the lower bound of 0 then keeps the height from going
        // negative.
        const int h = juce::jmax(0, juce::jmin(row->GetPreferredHeight(), getHeight() - y));
        row->setBounds(2, y, w, h);
        y += h;
    }
}
