// "File/Language": the translation table's languages, and the menu texts
// and tooltips that follow the one chosen.
#include "command/file/LanguageHandlers.h"
#include "command/dispatch/Command.h"
#include "core/CommandIds.h"
#include "command/file/SettingsText.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/TranslationFormat.h"
#include "core/TranslationTable.h"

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
    table->LoadLanguage(chosen.fileName);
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
