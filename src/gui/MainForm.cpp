#include "gui/MainForm.h"
#include "core/SettingsData.h"
#include <cstdio>
#include <mutex>

MainForm* MainFormInstance = nullptr;

MainForm::MainForm()
{
    setOpaque(true);
}

MainForm::~MainForm() = default;

void MainForm::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff2b2f33));
    g.setColour(juce::Colours::lightgrey);
    g.setFont(18.0f);
    g.drawText("Vantrello", getLocalBounds(), juce::Justification::centred);
}

namespace
{
void WriteLine(const std::string& line)
{
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
}

void MainForm::LogAdd(const juce::String& text, bool timed)
{
    juce::String line = text;
    if (timed)
    {
        auto ticks = juce::Time::getHighResolutionTicks();
        static const auto start = ticks;
        line = juce::String((ticks - start) * 1000 / LogTickRate) + " " + text;
    }
    WriteLine(line.toStdString());
}

void MainForm::SetStatusText(const juce::String& text)
{
    WriteLine(text.toStdString());
}

void MainForm::AddLogLine(const std::string& text, bool timed)
{
    LogAdd(juce::String(juce::CharPointer_UTF8(text.c_str())), timed);
}

void MainForm::ShowStatusText(const std::string& text)
{
    SetStatusText(juce::String(juce::CharPointer_UTF8(text.c_str())));
}

namespace
{
// Dims the form and swallows its clicks while a program dialog waits for the
// operator.
struct BusyOverlay : juce::Component
{
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colours::black.withAlpha(0.4f)); }
};
}

void MainForm::SetBusy(bool busy)
{
    JUCE_ASSERT_MESSAGE_THREAD
    if (busy == IsBusy()) return;
    if (!busy)
    {
        busyOverlay.reset();
        return;
    }
    busyOverlay = std::make_unique<BusyOverlay>();
    addAndMakeVisible(*busyOverlay);
    resized();
}

void MainForm::resized()
{
    if (busyOverlay != nullptr)
    {
        busyOverlay->setBounds(getLocalBounds());
        busyOverlay->toFront(false);
    }
}
