#include "gui/StopKeys.h"
#include "gui/InputCatchUp.h"
#include "gui/MainWindow.h"
#include "gui/MyDocumentWindow.h"
#include "gui/toolbars/MyToolbarItemFactory.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandInstances.h"
#include "core/CommandIds.h"
#include "core/KeysLine.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"

namespace
{
bool IsStopCommand(int id)
{
    return id == CommandId::EmergencyStop || id == CommandId::ProgramStop || id == CommandId::ProgramPause;
}

// A key a text field types or edits with: it stays the field's.
bool EditsText(const juce::KeyPress& key, const juce::Component* target)
{
    if (dynamic_cast<const juce::TextInputTarget*>(target) == nullptr) return false;
    const juce::ModifierKeys mods = key.getModifiers();
    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown()) return false;
    if (key.getTextCharacter() >= ' ') return true;
    static const int editing[] = { juce::KeyPress::backspaceKey, juce::KeyPress::deleteKey,
                                   juce::KeyPress::returnKey,    juce::KeyPress::tabKey,
                                   juce::KeyPress::leftKey,      juce::KeyPress::rightKey,
                                   juce::KeyPress::upKey,        juce::KeyPress::downKey,
                                   juce::KeyPress::homeKey,      juce::KeyPress::endKey,
                                   juce::KeyPress::pageUpKey,    juce::KeyPress::pageDownKey };
    for (const int code : editing)
        if (key.getKeyCode() == code) return true;
    return false;
}

// The dialog that had the key, which the emergency stop cancels as Escape would.
MyDocumentWindow* DialogOf(juce::Component* target)
{
    if (target == nullptr) return nullptr;
    if (auto* window = dynamic_cast<MyDocumentWindow*>(target)) return window;
    return target->findParentComponentOfClass<MyDocumentWindow>();
}
}

int StopKeys::CommandOf(const juce::KeyPress& key)
{
    if (CommandInstance == nullptr || !key.isValid()) return 0;
    const int64_t pressed = MainWindow::KeyValue(key);
    const int exact = CommandInstance->FindByKey(pressed);
    // A combination the operator bound to another command stays that command.
    if (exact != 0) return IsStopCommand(exact) ? exact : 0;
    // A modifier held for something else (the Ctrl of a jog key held down)
    // must not turn a stop key into a key that does nothing.
    static const int stops[] = { CommandId::EmergencyStop, CommandId::ProgramStop, CommandId::ProgramPause };
    for (const int id : stops)
        if (KeysLine::SameKeyWithMoreModifiers(CommandInstance->GetKeyForCommand(id), pressed)) return id;
    return 0;
}

bool StopKeys::MachineMoves()
{
    if (Command::IsMachineBusy()) return true;
    return MotionEngineInstance != nullptr && MotionEngineInstance->GetJogDir(nullptr) != 0;
}

bool StopKeys::Act(const juce::KeyPress& key, juce::Component* target)
{
    const int id = CommandOf(key);
    if (id == 0 || !MachineMoves()) return false;
    if (id != CommandId::EmergencyStop && EditsText(key, target)) return false;
    // The stop's own effects delete windows: closing the menus deletes an
    // open submenu, which is where the key came from, and a stop may close
    // the dialog that had it. So `target` is not touched after the command;
    // its dialog is found first and held weakly.
    const juce::Component::SafePointer<MyDocumentWindow> dialog(DialogOf(target));
    target = nullptr;
    // As a key, the emergency stop only ever engages (state 1).
    CommandInstance->ExecuteCommand(id, nullptr, 1);
    if (id == CommandId::EmergencyStop)
    {
        juce::PopupMenu::dismissAllActiveMenus();
        if (MyDocumentWindow* window = dialog.getComponent())
            if (juce::Button* cancel = window->FindCancelButton()) cancel->triggerClick();
    }
    return true;
}

bool StopKeys::IsStopButton(const juce::Component* c)
{
    for (; c != nullptr; c = c->getParentComponent())
        if (const auto* item = dynamic_cast<const juce::ToolbarItemComponent*>(c))
            return IsStopCommand(MyToolbarItemFactory::CommandOf(item->getItemId()));
    return false;
}

StopKeys& StopKeys::Instance()
{
    static StopKeys keys;
    return keys;
}

void StopKeys::Attach(juce::Component& c)
{
    // Listeners are asked last-added first: taken off and put back, this one
    // is asked before any the component added since.
    c.removeKeyListener(&Instance());
    c.addKeyListener(&Instance());
}

void StopKeys::Install()
{
    JUCE_ASSERT_MESSAGE_THREAD
    StopKeys& keys = Instance();
    if (keys.installed) return;
    juce::Desktop::getInstance().addFocusChangeListener(&keys);
    // A key the display connection read but the window did not see yet would
    // stop nothing until then.
    InputCatchUp::Start();
    keys.installed = true;
}

void StopKeys::Uninstall()
{
    JUCE_ASSERT_MESSAGE_THREAD
    StopKeys& keys = Instance();
    if (!keys.installed) return;
    juce::Desktop::getInstance().removeFocusChangeListener(&keys);
    InputCatchUp::Stop();
    keys.installed = false;
}

bool StopKeys::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    return Act(key, origin);
}

void StopKeys::globalFocusChanged(juce::Component* focused)
{
    if (focused != nullptr) Attach(*focused);
}
