#pragma once
// vtshot's sub-commands and the helpers they share. Each sub-command lives in
// its own file and adds itself to the table in main.cpp; a form joins by
// building itself inside a window and calling SaveSnapshot.
#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

namespace vtshot
{
struct Command
{
    const char* name;
    int (*run)(int argc, char** argv);
};
const std::vector<Command>& Commands();

int RunSettings(int argc, char** argv);
int RunDialog(int argc, char** argv);

/// Loads the settings record from DIR/Settings.settings (defaults without a
/// folder) and makes DIR the profile, then the translation table in the
/// profile's language and the command table with the profile's key bindings,
/// as the application does; nothing is ever written back. False with a
/// message on standard error when the file cannot be read.
bool LoadProfile(const char* dir, const char* who);
/// Shows `content` in a window titled `title` of `width` x `height`, lets it
/// paint, and writes the window (title bar included) as PNG to `file`.
/// 0 on success, 1 with a message on standard error on failure.
int SaveSnapshot(juce::Component& content, const juce::String& title, int width, int height, const juce::File& file);
/// The main display's height in pixels, 0 when there is no display.
int DisplayHeight();
}
