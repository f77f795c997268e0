/*
 * Listens on a local port and serves one connection at a time on its own thread. Each request is
 * stored under the lock before the reply is sent, so a client that has its reply will find its
 * request in Requests().
 */
#pragma once
// A test tool: an HTTP server on 127.0.0.1 that answers each connection with
// one canned reply and keeps the requests it read. Every wait is bounded; the
// destructor stops it.
#include <juce_core/juce_core.h>
#include <atomic>
#include <mutex>
#include <thread>

class LocalHttpServer
{
public:
    LocalHttpServer(int status, juce::String body) : status(status), body(std::move(body))
    {
        // Port 0 lets the system pick a free port, so callers must take it from Address().
        ok = listener.createListener(0, "127.0.0.1");
        if (ok) thread = std::thread([this] { Run(); });
    }
    ~LocalHttpServer()
    {
        stop = true;
        listener.close();
        // The thread uses the members, so it must have ended before they are destroyed. It is not
        // joinable if listening failed.
        if (thread.joinable()) thread.join();
    }
    bool Ok() const { return ok; }
    juce::String Address() const { return "http://127.0.0.1:" + juce::String(listener.getBoundPort()); }
    juce::StringArray Requests() const
    {
        std::lock_guard<std::mutex> g(lock);
        return requests;
    }

private:
    void Run()
    {
        // 600 waits of 50 ms end an idle server after about 30 seconds.
        for (int rounds = 0; !stop && rounds < 600; ++rounds)
        {
            if (listener.waitUntilReady(true, 50) != 1) continue;
            std::unique_ptr<juce::StreamingSocket> client(listener.waitForNextConnection());
            if (client == nullptr) continue;
            juce::String request;
            char buffer[1024];
            // Reading stops at the blank line after the headers; a body is kept only as far as it
            // came along with them.
            for (int reads = 0; reads < 100 && !request.contains("\r\n\r\n"); ++reads)
            {
                if (client->waitUntilReady(true, 50) != 1) continue;
                const int n = client->read(buffer, sizeof(buffer), false);
                if (n <= 0) break;
                request += juce::String::fromUTF8(buffer, n);
            }
            {
                std::lock_guard<std::mutex> g(lock);
                requests.add(request);
            }
            // Content-Length counts UTF-8 bytes, which can be more than the characters in the
            // body.
            const juce::String reply = "HTTP/1.1 " + juce::String(status) + " X\r\nContent-Length: "
                                     + juce::String((int) body.getNumBytesAsUTF8()) + "\r\nConnection: close\r\n\r\n" + body;
            client->write(reply.toRawUTF8(), (int) reply.getNumBytesAsUTF8());
        }
    }

    int status;
    juce::String body;
    juce::StreamingSocket listener;
    bool ok = false;
    std::atomic<bool> stop { false };
    std::thread thread;
    mutable std::mutex lock;
    juce::StringArray requests;
};
