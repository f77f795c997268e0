#pragma once
// Shared by the comment and program-dialog tests: a whole program run that
// keeps every motion record, a profile folder and whitelist for the comment
// rules, and an installed program-dialog hook, each undone on destruction.

#include "InterpTestSupport.h"
#include "interpreter/ports/ProgramDialogHooks.h"
#include "interpreter/RunProgram.h"
#include "core/SettingsData.h"
#include "interpreter/state/InterpSettings.h"
#include "record/MotionCmd.h"
#include <cwchar>
#include <string>
#include <vector>

namespace InterpTest
{
/// A program run through the whole calling order with messages on, collecting
/// the records the motion consumer receives.
struct RecordingRun
{
    std::unique_ptr<Interpreter::InterpCls> interp = MakeInterp();
    Interpreter::LineListCls program;
    std::vector<MotionCmd::Data> records;
    bool refuse = false;

    explicit RecordingRun(const std::vector<std::string>& lines, bool messages = true)
    {
        for (const std::string& line : lines) program.AddLine(static_cast<int>(line.size()), line.c_str());
        program.BuildIndex();
        interp->Init(&program, nullptr, interp.get());
        interp->SetMotionCallback(this, &RecordingRun::Take);
        interp->setup.messagesEnabled = messages;
    }

    int Run() { return Interpreter::RunProgram(*interp); }

    std::vector<const MotionCmd::Data*> Comments() const
    {
        std::vector<const MotionCmd::Data*> out;
        for (const MotionCmd::Data& r : records)
            if (r.type == MotionCmd::Comment) out.push_back(&r);
        return out;
    }

    static bool Take(void* user, MotionCmd::Data* record)
    {
        auto* self = static_cast<RecordingRun*>(user);
        if (self->refuse && record->type == MotionCmd::Comment) return false;
        self->records.push_back(*record);
        return true;
    }
};

/// Points the settings record at a profile folder and whitelist; the previous
/// values come back on destruction.
struct ScopedProfile
{
    wchar_t savedFolder[4097];
    wchar_t savedName[4097];
    std::wstring savedWhitelist;

    ScopedProfile(const juce::File& profile, const juce::String& whitelist)
    {
        std::wmemcpy(savedFolder, SettingsDataInstance.profilesFolder, 4097);
        std::wmemcpy(savedName, SettingsDataInstance.profileName, 4097);
        savedWhitelist = SettingsDataInstance.gcodeExecWhitelist;
        Put(SettingsDataInstance.profilesFolder, 4097, profile.getParentDirectory().getFullPathName() + "/");
        Put(SettingsDataInstance.profileName, 4097, profile.getFileName());
        Put(SettingsDataInstance.gcodeExecWhitelist, 1041, whitelist);
        InterpSettings::HandIn(InterpSettings::From(SettingsDataInstance));
    }
    ~ScopedProfile()
    {
        std::wmemcpy(SettingsDataInstance.profilesFolder, savedFolder, 4097);
        std::wmemcpy(SettingsDataInstance.profileName, savedName, 4097);
        std::wcsncpy(SettingsDataInstance.gcodeExecWhitelist, savedWhitelist.c_str(), 1040);
        InterpSettings::HandIn(InterpSettings::From(SettingsDataInstance));
    }
    static void Put(wchar_t* out, size_t size, const juce::String& text)
    {
        std::wcsncpy(out, text.toWideCharPointer(), size - 1);
        out[size - 1] = 0;
    }
};

/// Installs program-dialog hooks for one test.
struct ScopedDialogHooks
{
    explicit ScopedDialogHooks(Interpreter::ProgramDialogHooks& hooks)
    {
        Interpreter::ProgramDialogHooksInstance = &hooks;
    }
    ~ScopedDialogHooks() { Interpreter::ProgramDialogHooksInstance = nullptr; }
};
}
