// MainForm: opening the settings dialog and taking its result.
#include "gui/MainForm.h"
#include "gui/MyDocumentWindow.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandInstances.h"
#include "command/file/SettingsHandlers.h"
#include "core/SettingsData.h"
#include "core/ThemeColourTable.h"
#include "settings/Form_Settings.h"
#include <memory>

void MainForm::ShowSettings()
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (settingsOpen || !SettingsHandlers::PasswordGiven()) return;
    settingsOpen = true;
    // The dialog edits a byte copy; the live record stays as it is until OK.
    // The copy lives in the close callback, which outlives the dialog.
    auto copy = std::make_shared<SettingsData>(SettingsDataInstance);
    auto* form = new Form_Settings(copy.get());
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    form->setSize(780, Form_Settings::WindowHeightFor(display != nullptr ? display->totalArea.getHeight() : 0));
    // Not on top, resizable, its place not remembered: the settings are a
    // working window of their own, not a quick question.
    auto* window = new MyDocumentWindow(this, form, false, true, false, false, form->getWidth(), form->getHeight(), false);
    window->setResizeLimits(780, 400, 10000, 10000);
    juce::Component::SafePointer<MainForm> self(this);
    window->Show("Vantrello Settings", [self, copy](int result) {
        if (self != nullptr) self->OnSettingsClosed(result, *copy);
    });
}

void MainForm::OnSettingsClosed(int result, const SettingsData& copy)
{
    JUCE_ASSERT_MESSAGE_THREAD
    settingsOpen = false;
    if (result != 2) return;
    // The machine, the interpreter and the window follow the new settings
    // now, not after a restart.
    if (CommandInstance != nullptr)
    {
        CommandInstance->Settings().AcceptSettings(copy);
        return;
    }
    // A form without the machine around it: the record and its file only.
    if (!SettingsHandlers::ChangeSettings([edited = std::make_shared<SettingsData>(copy)] {
            SettingsData::StoreFields(SettingsDataInstance, *edited);
        }))
        return;
    SettingsData::Save();
    ThemeColourTable::BuildFromBaseColour(3, juce::Colour(SettingsDataInstance.displayColorCustom));
}
