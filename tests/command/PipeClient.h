#pragma once
// Another program's side of the command pipe: writes bytes into the input
// FIFO and reads answers from the output FIFO, every wait bounded.
#include <juce_core/juce_core.h>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

class PipeClient
{
public:
    explicit PipeClient(const juce::File& folder)
        : in(folder.getChildFile("Vantrello_in")), out(folder.getChildFile("Vantrello_out"))
    {
    }
    ~PipeClient()
    {
        if (outFd >= 0) ::close(outFd);
    }

    /// Writes the bytes as they are (no line end added); false when the
    /// program does not read its FIFO.
    bool Send(const std::string& bytes) const
    {
        const int fd = ::open(in.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) return false;
        const bool ok = ::write(fd, bytes.data(), bytes.size()) == (ssize_t) bytes.size();
        ::close(fd);
        return ok;
    }

    /// Opens the output FIFO for reading (before a query, so its answer has a
    /// reader).
    bool Listen()
    {
        if (outFd < 0) outFd = ::open(out.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
        return outFd >= 0;
    }

    /// Reads until `lines` line ends came or `ms` passed; what came.
    std::string Receive(int lines = 1, int ms = 3000)
    {
        std::string text;
        if (!Listen()) return text;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        int count = 0;
        while (count < lines && std::chrono::steady_clock::now() < until)
        {
            char buffer[4096];
            const ssize_t n = ::read(outFd, buffer, sizeof buffer);
            if (n <= 0)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            for (ssize_t i = 0; i < n; ++i) count += buffer[i] == '\n';
            text.append(buffer, (size_t) n);
        }
        return text;
    }

    /// Sends one query line and reads its answer.
    std::string Ask(const std::string& query, int lines = 1)
    {
        Listen();
        if (!Send(query + "\n")) return "(not sent)";
        return Receive(lines);
    }

    juce::File in, out;

private:
    int outFd = -1;
};
