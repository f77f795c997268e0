/*
 * Asks a server for its version text and turns the reply into one of three outcomes, each with a
 * message. Headers and Address supply what Ask needs; Ask blocks until the exchange ends, then
 * leaves the verdict to Classify. Nothing is kept between calls.
 */
#include "command/help/UpdateCheck.h"
#include "core/SettingsData.h"
#include <cstdlib>

namespace UpdateCheck
{
juce::String Headers()
{
    const SettingsData& s = SettingsDataInstance;
    return juce::String("Kd-Ver: ") + versionText + "\n"
         + "Kd-Ser: " + juce::String(s.serial) + "\n"
         + "Kd-Cnt: " + juce::String(s.cnt) + "\n"
         + "Kd-Tim: " + juce::String(s.tim) + "\n"
         + "Kd-Os: " + juce::String(s.os) + "\n"
         + "Kd-Mem: " + juce::String(s.mem) + "\n";
}

juce::String Address()
{
    // A variable that is set but empty counts as unset, so the default still applies.
    if (const char* configured = std::getenv("VANTRELLO_UPDATE_ADDRESS"))
        if (*configured != 0) return juce::String::fromUTF8(configured);
    return "http://update.vantrello.com";
}

juce::String DownloadPage()
{
    // Unlike in Address, an empty value is returned as it is and does not bring back the default.
    if (const char* configured = std::getenv("VANTRELLO_DOWNLOAD_PAGE")) return juce::String::fromUTF8(configured);
    return "https://www.vantrello.com/download";
}

Outcome Classify(bool connected, int status, const juce::String& body)
{
    // The prefix test turns away a page that answers with status 200 but holds no version, such as
    // a network's login page.
    if (!connected || status != 200 || !body.startsWith(replyPrefix)) return Outcome::Unreachable;
    // Only equality counts, not order: "Vantrello Orvex 2018.4.24" plus a line feed is Latest,
    // "Vantrello Orvex 2019.1.1" is NewVersion.
    return body.trimEnd() == versionText ? Outcome::Latest : Outcome::NewVersion;
}

Outcome Ask(const juce::String& address, const juce::String& headers)
{
    // Trimming first keeps an address ending in "/" from giving "//version.txt".
    const juce::URL url(address.trimCharactersAtEnd("/") + "/version.txt");
    juce::StringPairArray responseHeaders;
    int status = 0;
    auto options = juce::URL::InputStreamOptions(juce::URL::ParameterHandling::inPostData)
                       .withExtraHeaders(headers)
                       .withConnectionTimeoutMs(connectTimeoutMs)
                       .withNumRedirectsToFollow(5)
                       .withResponseHeaders(&responseHeaders)
                       .withStatusCode(&status)
                       .withHttpRequestCmd("POST");
    std::unique_ptr<juce::InputStream> stream = url.createInputStream(options);
    if (stream == nullptr) return Outcome::Unreachable;
    const juce::String body = stream->readEntireStreamAsString();
    stream.reset();
    return Classify(true, status, body);
}

const char* Message(Outcome outcome)
{
    switch (outcome)
    {
        case Outcome::Latest: return "You have latest version!";
        case Outcome::NewVersion: return "New version is available!";
        case Outcome::Unreachable: break;
    }
    return "Unable to check for updates!";
}
}
