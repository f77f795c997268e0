/*
 * Limits how often refusals reach the log: each keyword has its own one-second window, and its
 * surplus count is logged by its next refusal after that window or by Report, whichever comes
 * first.
 */
#include "command/pipe/PipeRefusals.h"
#include "core/AppServices.h"

void PipeRefusals::Refuse(const juce::String& keyword, const juce::String& why)
{
    RefuseSaying(keyword, "Pipe: \"" + keyword + "\" refused: " + why);
}

void PipeRefusals::RefuseSaying(const juce::String& keyword, const juce::String& text)
{
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    {
        const std::lock_guard<std::mutex> g(lock);
        Kind& kind = kinds[keyword];
        // Unsigned subtraction keeps the elapsed time right when the millisecond counter wraps to
        // 0.
        if (now - kind.since >= 1000)
        {
            Sum(keyword, kind);
            kind.since = now;
            kind.named = 0;
        }
        // Of 25 refusals in one window, 10 pass and 15 are only counted.
        if (kind.named >= namedPerSecond)
        {
            ++kind.unnamed;
            return;
        }
        ++kind.named;
    }
    AppServices::LogAdd(text.toStdString(), false);
    AppServices::SetStatusText(text.toStdString());
}

void PipeRefusals::Report(bool now)
{
    const juce::uint32 at = juce::Time::getMillisecondCounter();
    const std::lock_guard<std::mutex> g(lock);
    // No window restarts here: after an early report, a keyword at its limit stays unnamed until
    // its second ends.
    for (auto& [keyword, kind] : kinds)
        if (now || at - kind.since >= 1000) Sum(keyword, kind);
}

void PipeRefusals::Sum(const juce::String& keyword, Kind& kind)
{
    if (kind.unnamed == 0) return;
    AppServices::LogAdd(("Pipe: " + juce::String((juce::int64) kind.unnamed) + " more \"" + keyword
                         + "\" line(s) refused, for reasons like those named before")
                            .toStdString(),
                        false);
    kind.unnamed = 0;
}
