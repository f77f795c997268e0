#include "VtShot.h"
#include "command/dispatch/Command.h"
#include "command/file/KeysFile.h"
#include "command/settings/SettingsHandOut.h"
#include "core/CoreInstances.h"
#include "core/MySettings.h"
#include "core/SettingsData.h"
#include "core/TranslationTable.h"
#include "core/ThemeColourTable.h"
#include <cstdio>
#include <cwchar>
#include <memory>

int vtshot::DisplayHeight()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? display->totalArea.getHeight() : 0;
}

namespace
{
// The language folder the application reads: beside the program, else beside
// the application host of this build tree.
juce::File LanguageFolder()
{
    const juce::File own =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory().getChildFile("Lang");
    if (own.isDirectory()) return own;
    return juce::File(VT_APP_DIR).getChildFile("Lang");
}

// What the application loads before it shows a form: the translation table
// with the profile's language, and the command table with the profile's key
// bindings (the built-in ones when it has none), so that texts, command
// titles and shortcuts read as they do in the application. Nothing is written.
void LoadTables(const juce::File& profile)
{
    delete TranslationTableInstance;
    TranslationTableInstance = new TranslationTable(LanguageFolder());
    TranslationTableInstance->ScanLanguages();
    const juce::String lang(SettingsDataInstance.lang);
    juce::String why;
    if (lang.isNotEmpty() && !TranslationTableInstance->LoadLanguage(lang, &why))
        std::fprintf(stderr, "vtshot: language '%s' %s in %s; English is shown\n", lang.toRawUTF8(),
                     why.isEmpty() ? "not found" : ("not loaded (" + why + ")").toRawUTF8(),
                     LanguageFolder().getFullPathName().toRawUTF8());
    KeysFile::KeyMap keys;
    const juce::File keysFile = profile.getChildFile(KeysFile::fileName);
    if (profile != juce::File() && keysFile.existsAsFile())
        KeysFile::Parse(keysFile.loadFileAsString(), keys);
    else
        for (const auto& binding : KeysFile::Defaults()) keys[binding.first] = binding.second;
    delete CommandInstance;
    CommandInstance = new ::Command(keys);
}
}

bool vtshot::LoadProfile(const char* dir, const char* who)
{
    std::unique_ptr<MySettings> store;
    juce::File folder;
    if (dir != nullptr)
    {
        folder = juce::File::getCurrentWorkingDirectory().getChildFile(dir);
        store = std::make_unique<MySettings>(folder.getChildFile("Settings.settings"), "Settings");
        if (!store->loadedOk)
        {
            std::fprintf(stderr, "%s: %s: the settings file cannot be read\n", who, dir);
            return false;
        }
        store->saveDelay = -1;
        MySettingsInstance = store.get();
    }
    SettingsData::Load();
    MySettingsInstance = nullptr;
    if (dir != nullptr)
    {
        const juce::String parent = folder.getParentDirectory().getFullPathName() + "/";
        std::wcsncpy(SettingsDataInstance.profilesFolder, parent.toWideCharPointer(), 4096);
        std::wcsncpy(SettingsDataInstance.profileName, folder.getFileName().toWideCharPointer(), 4096);
    }
    SettingsHandOut::HandOut();
    LoadTables(folder);
    return true;
}

int vtshot::SaveSnapshot(juce::Component& content, const juce::String& title, int width, int height,
                         const juce::File& file)
{
    if (DisplayHeight() == 0)
    {
        std::fprintf(stderr, "vtshot: no display (run it under xvfb-run)\n");
        return 1;
    }
    // The framework's own title bar, so that the picture shows it as well.
    juce::DocumentWindow window(title, ThemeColourTable::Current(16), juce::DocumentWindow::closeButton);
    window.setUsingNativeTitleBar(false);
    window.setContentNonOwned(&content, false);
    window.setSize(width, height);
    window.setTopLeftPosition(0, 0);
    window.setVisible(true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
    const juce::Image image = window.createComponentSnapshot(window.getLocalBounds());
    window.clearContentComponent();

    file.deleteFile();
    juce::FileOutputStream out(file);
    juce::PNGImageFormat png;
    if (!out.openedOk() || !png.writeImageToStream(image, out))
    {
        std::fprintf(stderr, "vtshot: cannot write %s\n", file.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
