/*
 * Builds the main form's frame and ties toolbar buttons to commands. The constructor makes the
 * factories, fills the toolbars through them and then sets up the split; resized() cuts the
 * toolbar strips off first and leaves the rest to the split. A click goes from the button's item
 * id through the factory's CommandOf to the program-wide command object, and UpdateToolbarButtons
 * carries that object's item states back to the buttons. A theme change is noticed in paint(),
 * which refills the toolbars.
 */
#include "gui/layout/Layout_Main.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandInstances.h"
#include "core/SettingsData.h"
#include "gui/GuiInstances.h"
#include "gui/MainForm.h"
#include "core/ThemeColourTable.h"
#include "gui/toolbars/MyToolbarItemFactoryBottom.h"
#include "gui/toolbars/MyToolbarItemFactoryLeft.h"
#include "gui/toolbars/MyToolbarItemFactoryRight.h"
#include "gui/toolbars/MyToolbarItemFactoryTop.h"

namespace
{
// Indices into both arrays and the numbers GetToolbar and GetToolbarFactory accept, so the order
// must stay.
enum { Top, Left, Bottom, Right };
}

Layout_Main::Layout_Main(Comp_OpenGL* view, Comp_GCode* gcode) : right(view, gcode)
{
    factories[Top] = std::make_unique<MyToolbarItemFactoryTop>(this);
    factories[Left] = std::make_unique<MyToolbarItemFactoryLeft>(this);
    factories[Bottom] = std::make_unique<MyToolbarItemFactoryBottom>(this);
    factories[Right] = std::make_unique<MyToolbarItemFactoryRight>(this);
    for (int i = 0; i < 4; ++i)
    {
        toolbars[i].setVertical(i == Left || i == Right);
        toolbars[i].setStyle(juce::Toolbar::iconsOnly);
        addChildComponent(toolbars[i]);
    }
    // Taken before the first paint, so that paint() does not fill the toolbars a second time.
    rememberedColour = ThemeColourTable::Current(16);
    FillToolbars();
    toolbars[Top].setVisible(true);
    toolbars[Left].setVisible(true);
    // Visibility is settled here; a refill does not change it, and resized() gives a hidden bottom
    // or right toolbar no strip.
    toolbars[Bottom].setVisible(factories[Bottom]->GetItemCount() > 0);
    toolbars[Right].setVisible(factories[Right]->GetItemCount() > 0);

    split.Init(0);
    split.SetFirst(&left, 250);
    split.SetSecond(&right, 100);
    split.SetBar(&bar, 3, SettingsDataInstance.displayBar1, 0);
    addAndMakeVisible(left);
    addAndMakeVisible(right);
    addAndMakeVisible(bar);
}

// Members are destroyed in reverse order of declaration, so without the explicit clear the
// factories would go before the toolbars.
Layout_Main::~Layout_Main()
{
    // The buttons go before the factories whose listener they name.
    for (juce::Toolbar& t : toolbars) t.clear();
}

juce::Toolbar* Layout_Main::GetToolbar(int index)
{
    return index >= 0 && index < 4 ? &toolbars[index] : nullptr;
}

MyToolbarItemFactory* Layout_Main::GetToolbarFactory(int index)
{
    return index >= 0 && index < 4 ? factories[index].get() : nullptr;
}

void Layout_Main::FillToolbars()
{
    // addDefaultItems clears the toolbar first, so a refill replaces the buttons instead of
    // doubling them.
    for (int i = 0; i < 4; ++i)
        if (i == Top || i == Left || factories[i]->GetItemCount() > 0) toolbars[i].addDefaultItems(*factories[i]);
    UpdateToolbarButtons();
}

void Layout_Main::UpdateToolbarButtons()
{
    const Command* command = CommandInstance;
    if (command == nullptr) return;
    for (juce::Toolbar& t : toolbars)
        for (int i = 0; i < t.getNumItems(); ++i)
        {
            auto* button = dynamic_cast<juce::ToolbarButton*>(t.getItemComponent(i));
            if (button == nullptr) continue;
            const CommandItem* item = command->GetItem(MyToolbarItemFactory::CommandOf(button->getItemId()));
            if (item == nullptr) continue;
            button->setEnabled(item->enabled);
            // A notification would count as a click and run the command through buttonClicked.
            button->setToggleState(item->ticked, juce::dontSendNotification);
        }
}

bool Layout_Main::SetToolbarTooltip(int commandId, const juce::String& text)
{
    for (juce::Toolbar& t : toolbars)
        for (int i = 0; i < t.getNumItems(); ++i)
        {
            auto* button = dynamic_cast<juce::ToolbarButton*>(t.getItemComponent(i));
            if (button == nullptr || MyToolbarItemFactory::CommandOf(button->getItemId()) != commandId) continue;
            button->setTooltip(text);
            return true;
        }
    return false;
}

void Layout_Main::SetLeftColumnWidth(int width)
{
    SettingsDataInstance.displayBar1 = width;
    split.SetBar(&bar, 3, width, 0);
    resized();
}

void Layout_Main::resized()
{
    // The area reaches one pixel below the component: a height of 800 gives 801.
    juce::Rectangle<int> r(0, 0, getWidth(), getHeight() >= 0 ? getHeight() + 1 : 0);
    const int size = SettingsDataInstance.displayToolbarSize;
    toolbars[Top].setBounds(r.removeFromTop(juce::jmin(size, r.getHeight())));
    if (toolbars[Bottom].isVisible()) toolbars[Bottom].setBounds(r.removeFromBottom(juce::jmin(size, r.getHeight())));
    toolbars[Left].setBounds(r.removeFromLeft(juce::jmin(size, r.getWidth())));
    if (toolbars[Right].isVisible()) toolbars[Right].setBounds(r.removeFromRight(juce::jmin(size, r.getWidth())));
    split.Layout(r);
    // Layout limits the width it draws, not the stored size: a wanted 200 is laid out as 250 but
    // stays 200 in the setting.
    SettingsDataInstance.displayBar1 = split.GetSize();
}

void Layout_Main::paint(juce::Graphics&)
{
    const juce::Colour now = ThemeColourTable::Current(16);
    if (now == rememberedColour) return;
    // Stored before the refill, so a repaint caused by the refill finds equal colours and returns.
    rememberedColour = now;
    FillToolbars();
}

void Layout_Main::mouseDown(const juce::MouseEvent&)
{
    if (auto* top = getTopLevelComponent()) top->grabKeyboardFocus();
}

void Layout_Main::buttonClicked(juce::Button* button)
{
    auto* item = dynamic_cast<juce::ToolbarItemComponent*>(button);
    if (item == nullptr || CommandInstance == nullptr) return;
    const int command = MyToolbarItemFactory::CommandOf(item->getItemId());
    if (command != 0) CommandInstance->ExecuteCommand(command);
}

void Layout_Main::buttonStateChanged(juce::Button* button)
{
    // Every state change is remembered, even with hints off, so a bubble needs the previous change
    // to come from another button; releasing or re-entering the same one shows nothing. The safe
    // pointer turns null when a refill deletes the button.
    const bool again = lastHinted.getComponent() == button;
    lastHinted = button;
    if (again || SettingsDataInstance.displayHint == 0 || button->getState() != juce::Button::buttonOver) return;
    if (MainFormInstance == nullptr || !MainFormInstance->isParentOf(button)) return;
    const auto at = MainFormInstance->getLocalPoint(button, juce::Point<int>(button->getWidth(), button->getHeight() / 2));
    MainFormInstance->ShowBubble(button->getTooltip(), at.x, at.y, juce::BubbleComponent::right);
}
