// "File/Language": the translation table's languages, and the menu texts
// and tooltips that follow the one chosen.
#include "command/file/LanguageHandlers.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "core/AppServices.h"
#include "command/file/SettingsText.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/TranslationFormat.h"
#include "core/TranslationTable.h"
#include <juce_gui_basics/juce_gui_basics.h>

int LanguageHandlers::InUse(const TranslationTable& table, const juce::String& stored)
{
    // No language stored, or one no longer in the folder: the program runs in
    // the built-in English, the first entry.
    const int found = Translation::FindStoredLanguage(table, stored);
    return found >= 0 ? found : 0;
}

void LanguageHandlers::SelectLanguage(int n)
{
    namespace C = CommandId;
    TranslationTable* table = TranslationTableInstance;
    const TranslationTable::Language* language = table != nullptr ? table->GetLanguageName(n) : nullptr;
    if (language == nullptr) return;
    const TranslationTable::Language chosen = *language;
    juce::String why;
    if (!table->LoadLanguage(chosen.fileName, &why) && why.isNotEmpty())
    {
        // The language in force stays, and so does the one the next start loads.
        const TranslationTable::Language* before = table->GetLanguageName(InUse(*table, juce::String(SettingsDataInstance.lang)));
        if (before != nullptr && before->fileName.isNotEmpty()) table->LoadLanguage(before->fileName);
        const juce::String text = "Language file " + table->GetFolder().getChildFile(chosen.fileName).getFullPathName()
                                  + " was not loaded: " + why + "; the language stays as it was.";
        AppServices::LogAdd(text.toStdString());
        AppServices::SetStatusText(text.toStdString());
        if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
            && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
            juce::AlertWindow::showMessageBoxAsync(juce::MessageBoxIconType::WarningIcon, Translation::Tr("Language"), text,
                                                   Translation::Tr("OK"));
        return;
    }
    // The file name, which the next start loads (the display name is no file).
    SettingsText::CopyText(SettingsDataInstance.lang, chosen.fileName);
    for (int id = C::LanguageFirst; id <= C::LanguageLast; ++id)
        if (CommandItem* item = command.GetItem(id)) item->ticked = id - C::LanguageFirst == n;
    for (int id = 0; id < command.GetCount(); ++id)
    {
        Command::UpdateItemText(command.GetItem(id));
        if (MainWindowControlInstance != nullptr)
            MainWindowControlInstance->SetToolbarTooltip(id, command.GetItemFullText(id, "/"));
    }
    if (MainWindowControlInstance != nullptr) MainWindowControlInstance->ApplyLanguage();
    command.RefreshAll();
}

void LanguageHandlers::AddHandlers(CommandHandlerTable& t)
{
    namespace C = CommandId;
    t.Add(C::LanguageFirst, C::LanguageLast, [this](const CommandCall& c) { SelectLanguage(c.id - C::LanguageFirst); });
}
