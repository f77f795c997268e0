#pragma once
// Shared by the preview tests: a program store of the test's own, a builder on
// it, and a record of the messages the builder posts.
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/store/LineListCls.h"
#include "core/SettingsData.h"
#include "interpreter/state/InterpSettings.h"
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace PreviewTest
{
/// Every message as text: "p100", "p0", "s4", "s2:<text>".
struct MessageLog final : PreviewMessages
{
    void Progress(double v) override
    {
        // Fractions of a running build depend on timing: not recorded.
        if (v == 0.0 || v == 100.0) Add("p" + std::to_string(static_cast<int>(v)));
    }
    void State(int code, const juce::String& text) override
    {
        Add("s" + std::to_string(code) + (text.isEmpty() ? "" : ":" + text.toStdString()));
    }
    void Add(const std::string& m)
    {
        const std::lock_guard<std::mutex> g(mutex);
        messages.push_back(m);
    }
    std::vector<std::string> Take()
    {
        const std::lock_guard<std::mutex> g(mutex);
        std::vector<std::string> out;
        out.swap(messages);
        return out;
    }
    std::mutex mutex;
    std::vector<std::string> messages;
};

class PreviewFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool loaded = (SettingsData::Load(), true);
        (void) loaded;
        saved = SettingsDataInstance;
        InitCodeTables();
        PreviewMessagesInstance = &log;
    }
    void TearDown() override
    {
        loader.Cancel();
        PreviewMessagesInstance = nullptr;
        SettingsDataInstance = saved;
    }
    void Load(const std::string& text)
    {
        loader.Cancel();
        // The interpreter reads the settings as the application hands them in.
        InterpSettings::HandIn(InterpSettings::From(SettingsDataInstance));
        program.Clear();
        program.LoadFromMemory(text.data(), static_cast<int64_t>(text.size()), nullptr);
    }
    /// Loads the text, builds its preview and waits for the end.
    void Build(const std::string& text)
    {
        Load(text);
        log.Take();
        loader.Start();
        ASSERT_TRUE(loader.waitForThreadToExit(60000));
    }
    LineVertexRange* Ranges(int line) const
    {
        LineRecord* r = program.GetLine(line);
        return r != nullptr ? r->attachment : nullptr;
    }
    /// "first+count" per range of a line, space-separated.
    std::string RangeText(int line) const
    {
        std::string s;
        for (const LineVertexRange* r = Ranges(line); r != nullptr; r = r->next)
            s += (s.empty() ? "" : " ") + std::to_string(r->firstVertex) + "+" + std::to_string(r->vertexCount);
        return s;
    }

    SettingsData saved;
    MessageLog log;
    Interpreter::LineListCls program;
    GCode_Loader loader{ &program };
};
}
