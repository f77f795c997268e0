// Running a G-code text typed into the MDI line: refused with a message box
// unless the controller is connected with accepted firmware, the engine can
// take the text and the text passes the syntax check.
#include "gui/gcodelist/Comp_MDI.h"
#include "command/controller/ControllerConnect.h"
#include "command/dispatch/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "interpreter/InterpCls.h"
#include "core/TranslationTable.h"

namespace
{
using Translation::Tr;

void Refuse(const juce::String& title, const juce::String& message)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Tr(title), Tr(message), Tr("OK"));
}

/// The check's message is the line and the reason as the interpreter wrote
/// them, no key of the language table: passed through it, a text without an
/// entry was cut to what follows its last "/" ("[1/0]" showed as "0]").
void ShowGCodeError(const juce::String& error)
{
    juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Tr("Error in G-Code"), error, Tr("OK"));
}

/// Runs on the engine thread when the text has run: only posts.
void RunEnded()
{
    if (Command* c = CommandInstance) c->RefreshASync();
}
}

void Comp_MDI::RunGCode(const juce::String& text)
{
    ControllerState* controller = ControllerStateInstance;
    MotionEngine* engine = MotionEngineInstance;
    // A line run on a controller being reset would be cut by its reopening.
    const std::string connecting = ControllerConnect::RefusalNow();
    if (!connecting.empty())
        return Refuse("Error", "Can not execute MDI: " + juce::String(connecting) + ".");
    if (controller == nullptr || !controller->IsConnected())
        return Refuse("Error", "Controller is not connected!");
    if (!controller->Snapshot().firmwareAccepted) return Refuse("Error", "Firmware version is not correct!");
    if (engine == nullptr || !engine->CanRunCode())
        return Refuse("Machine is running!", "Can not execute MDI if machine is running.");
    const juce::String error = Interpreter::CheckGCode(0, text, nullptr, nullptr);
    if (error.isNotEmpty()) return ShowGCodeError(error);
    if (!engine->RunCode(text, &RunEnded))
        return Refuse("Machine is running!", "Can not execute MDI if machine is running.");
    RememberLine(text, 0);
}
