// The update check's exchange against a small HTTP server on 127.0.0.1.
#include "LocalHttpServer.h"
#include "command/help/UpdateCheck.h"
#include "command/settings/SettingsHandOut.h"
#include "core/SettingsData.h"
#include <cwchar>
#include <gtest/gtest.h>

using UpdateCheck::Outcome;

// Sends real update requests to a local server with a canned reply, then checks both how the reply
// is read and what the request carries. Each server serves one exchange and is stopped by its
// destructor. The header test writes to the global settings record, so it keeps a copy and puts it
// back at its end.
TEST(UpdateCheck, RepliesAreReadAsTheMakerWritesThem)
{
    struct Case { int status; const char* body; Outcome expected; };
    // The body has to be the version text alone, give or take a line end: the HTML page contains
    // the current version and still counts as Unreachable. The status is judged too, as the 404
    // case would otherwise be NewVersion.
    const Case cases[] = {
        { 200, "Vantrello Orvex 2018.4.24", Outcome::Latest },
        { 200, "Vantrello Orvex 2018.4.24\r\n", Outcome::Latest },   // a text file's line end is no new version
        { 200, "Vantrello Orvex 2019.1.2", Outcome::NewVersion },
        { 200, "<html><body>Vantrello Orvex 2018.4.24</body></html>", Outcome::Unreachable },
        { 404, "Vantrello Orvex 2019.1.2", Outcome::Unreachable },
        { 200, "", Outcome::Unreachable },
    };
    for (const Case& c : cases)
    {
        LocalHttpServer server(c.status, c.body);
        ASSERT_TRUE(server.Ok());
        EXPECT_EQ(UpdateCheck::Ask(server.Address(), UpdateCheck::Headers()), c.expected) << c.status << " " << c.body;
    }
    EXPECT_STREQ(UpdateCheck::Message(Outcome::Unreachable), "Unable to check for updates!");
    EXPECT_STREQ(UpdateCheck::Message(Outcome::Latest), "You have latest version!");
    EXPECT_STREQ(UpdateCheck::Message(Outcome::NewVersion), "New version is available!");
}

TEST(UpdateCheck, TheRequestIsAPostOfVersionTxtWithTheUsageHeaders)
{
    const SettingsData saved = SettingsDataInstance;
    SettingsDataInstance.serial = 4711;
    SettingsDataInstance.cnt = 12;
    SettingsDataInstance.tim = 345;
    SettingsDataInstance.mem = 2048;
    // Ends the text at its first character, which is why the expected Kd-Os line has nothing after
    // the colon.
    SettingsDataInstance.os[0] = 0;
    const juce::String headers = UpdateCheck::Headers();
    EXPECT_EQ(headers, "Kd-Ver: Vantrello Orvex 2018.4.24\nKd-Ser: 4711\nKd-Cnt: 12\nKd-Tim: 345\nKd-Os: \nKd-Mem: 2048\n");

    LocalHttpServer server(200, "Vantrello Orvex 2018.4.24");
    ASSERT_TRUE(server.Ok());
    // The extra slash at the end of the address must not double up: the request line below still
    // has to read /version.txt.
    EXPECT_EQ(UpdateCheck::Ask(server.Address() + "/", headers), Outcome::Latest);
    const juce::String request = server.Requests().joinIntoString("");
    EXPECT_TRUE(request.startsWith("POST /version.txt HTTP/1.")) << request;
    for (const char* line : { "Kd-Ver: Vantrello Orvex 2018.4.24", "Kd-Ser: 4711", "Kd-Cnt: 12", "Kd-Tim: 345", "Kd-Mem: 2048" })
        EXPECT_TRUE(request.contains(line)) << line << " in " << request;
    SettingsDataInstance = saved;
    SettingsHandOut::HandOut();
}

TEST(UpdateCheck, NoServerIsAClearFailure)
{
    juce::String address;
    {
        LocalHttpServer closed(200, "");
        // The port can only be asked for while the listener is open. After this block the address
        // is still well formed, but nobody listens there.
        address = closed.Address();
    }
    EXPECT_EQ(UpdateCheck::Ask(address, UpdateCheck::Headers()), Outcome::Unreachable);
}
