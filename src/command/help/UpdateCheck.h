#pragma once
// The "Help/Check For Updates" exchange: one HTTP POST to "<address>/version.txt"
// with the version and usage headers, and the reading of the reply.
//
// Threads: no state. Ask blocks for one exchange (bounded by the connection
// time-out), so the command runs it on a worker thread; Headers reads the
// settings record, so it is built on the message thread before that.
#include <juce_core/juce_core.h>

namespace UpdateCheck
{
    /// This build's version text; every valid reply starts with `replyPrefix`.
    constexpr const char* versionText = "Vantrello Orvex 2018.4.24";
    constexpr const char* replyPrefix = "Vantrello Orvex 20";
    constexpr int connectTimeoutMs = 10000;

    enum class Outcome { Unreachable, Latest, NewVersion };

    /// The six header lines "Kd-Ver: ..." to "Kd-Mem: ...", each ending in a
    /// line feed, from the settings record.
    juce::String Headers();
    /// Where the check asks: the environment's VANTRELLO_UPDATE_ADDRESS when
    /// set, otherwise the maker's address.
    juce::String Address();
    /// The download page opened when a new version is reported: the
    /// environment's VANTRELLO_DOWNLOAD_PAGE when set (empty: none).
    juce::String DownloadPage();

    /// Reads a reply. A reply equal to the version text but for trailing line
    /// ends or blanks is the same version: a server's text file usually ends
    /// in a line feed.
    Outcome Classify(bool connected, int status, const juce::String& body);
    /// Sends the request to `address` + "/version.txt" and reads the reply.
    Outcome Ask(const juce::String& address, const juce::String& headers);
    /// The message shown for an outcome (untranslated, as the maker wrote them).
    const char* Message(Outcome outcome);
}
