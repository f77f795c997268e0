#pragma once
// A key/value store tied to one XML file: the profile's settings file and the
// 3D view's model list. Values are texts kept in insertion order, keys compared
// with letter case. The file is read once at construction and written back
// after changes according to `saveDelay`.
//
// File format: an XML 1.0 document in plain ASCII (UTF-8), one child element of
// the root per property, named by the key, holding the value as text:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   (empty line)
//   <Settings>
//     <key>value</key>
//   </Settings>
//
// Lines end with CR LF; an empty store is written as <Settings/>. Keys that are
// not plain XML names (only ASCII letters, digits, "_", "-", "." and not
// starting with a digit, "-" or ".") are written with every other character as
// "_x" + hex code point + "_", so no key can make the file unreadable; plain
// keys are written unchanged.
//
// Threads: every get, set, Save and SaveIfNeeded holds the property set's lock.
// The store is changed on the message thread; the delayed write runs on the
// message thread's timer.
#include "core/CoreInstances.h"
#include <juce_core/juce_core.h>
#include <juce_events/juce_events.h>
#include <utility>
#include <vector>

class MySettings : public juce::PropertySet,
                   public juce::ChangeBroadcaster,
                   private juce::Timer
{
public:
    /// Reads `file` when it exists; `loadedOk` tells whether that worked (a
    /// missing file counts as read).
    MySettings(const juce::File& file, const juce::String& rootTag);
    /// Writes a pending change (when writing is allowed) before going.
    ~MySettings() override;

    /// Elements nested deeper than this make a file unreadable: a settings
    /// file is two levels deep, and thousands of levels are a broken or
    /// hostile file.
    static constexpr int maxNesting = 64;
    /// The largest file read. The program's own keys take some tens of
    /// kilobytes; a file far beyond that holds something else, and reading
    /// it would hold its reader (the window) and its memory for long.
    static constexpr juce::int64 maxFileSize = 16 * 1024 * 1024;
    /// "it is 16,777,217 bytes (16.0 MB), more than the 16,777,216 bytes
    /// (16.0 MB) a settings file may hold".
    static juce::String TooLargeText(juce::int64 size);

    /// Adds the properties of `f` to the store (a key present is replaced, keys
    /// absent from the file stay). False when the file is missing, not a
    /// well-formed settings document, or its root tag is not this store's (letter case ignored); then nothing
    /// changed. Sends no change message and leaves the pending-write state alone.
    /// `why` (when given) then says in a few words what was wrong: "it is
    /// 600 MB, more than the 16 MB a settings file may hold" (refused by
    /// its size, before a byte is read), its encoding when it is no text
    /// this reader takes, the system's reason it could not be read, or what
    /// is wrong with the document.
    bool ReadXmlFile(const juce::File& f, juce::String* why = nullptr);
    /// As ReadXmlFile, for a file's bytes already in memory (UTF-8, or
    /// UTF-16 with its byte order mark).
    bool ReadXmlData(const void* data, size_t size, juce::String* why = nullptr);
    /// Sets many properties at once, as setValue on each pair in turn would
    /// (a key present takes its new value in place, a new key is appended in
    /// the order given), with one change message when anything changed.
    /// setValue searches every key: a whole record of some 1,700 keys cost
    /// that search 1,700 times.
    void SetValues(const std::vector<std::pair<juce::String, juce::String>>& pairs);

    /// Writes the whole store to `f` through a temporary file beside it that
    /// is renamed into place; false when any step failed (`f` is then intact).
    bool WriteXmlFile(const juce::File& f);

    /// Writes the own file now. False while `doNotSave` is set, when the store
    /// has no file, its folder cannot be created or the write failed (the
    /// change then stays pending).
    bool Save();
    /// Save when a change is pending; true when nothing was pending.
    bool SaveIfNeeded();

    /// ReadXmlFile on another file (settings import).
    bool LoadFromFile(const juce::File& f, juce::String* why = nullptr);
    /// WriteXmlFile to another file (settings export); ignores `doNotSave`
    /// and leaves the pending-write state alone. False for an empty path.
    bool SaveToFile(const juce::File& f);

    const juce::File& GetFile() const noexcept { return file; }
    const juce::String& GetRootTag() const noexcept { return rootTag; }
    bool NeedsWriting() const noexcept { return needsWriting; }

    /// The exact bytes WriteXmlFile writes for the current properties.
    juce::MemoryBlock CreateDocument() const;

    /// Element name for a key, and back (see the file format above).
    static juce::String EncodeKey(const juce::String& key);
    static juce::String DecodeKey(const juce::String& name);

    /// 0: write at once after each change; > 0: write that many milliseconds
    /// after the last change; < 0: write only when asked.
    int saveDelay = 0;
    /// While set, writing the own file is refused (batches of changes).
    bool doNotSave = false;
    /// Result of reading the file at construction. A file that exists but did
    /// not read must not be overwritten blindly: the caller decides.
    bool loadedOk = false;
    /// Why the reading at construction failed (ReadXmlFile's `why`); empty
    /// when it worked.
    juce::String readError;

protected:
    /// Called by the property set after every effective change.
    void propertyChanged() override;

private:
    void timerCallback() override;

    juce::File file;
    juce::String rootTag;
    bool needsWriting = false;

    JUCE_DECLARE_NON_COPYABLE(MySettings)
};

