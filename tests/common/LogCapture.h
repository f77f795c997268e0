#pragma once
// Catches the log and status lines while it lives, in place of the main form,
// and puts back whatever received them before.
#include "core/CoreInstances.h"
#include <mutex>
#include <string>
#include <vector>

class LogCapture : public LogSink
{
public:
    /// Log lines are kept with `logPrefix` in front. With a `statusPrefix`
    /// every status text (also an empty one) is kept with it in front; without
    /// one a status text is kept as a log line, as it is logged when there is
    /// no status line (an empty one then not at all).
    explicit LogCapture(std::string logPrefix = {}, const char* statusPrefix = nullptr)
        : logPrefix(std::move(logPrefix)), statusPrefix(statusPrefix), saved(LogSinkInstance)
    {
        LogSinkInstance = this;
    }
    ~LogCapture() override { LogSinkInstance = saved; }

    void AddLogLine(const std::string& text, bool) override
    {
        std::lock_guard<std::mutex> guard(lock);
        lines.push_back(logPrefix + text);
    }
    void ShowStatusText(const std::string& text) override
    {
        if (statusPrefix != nullptr)
        {
            std::lock_guard<std::mutex> guard(lock);
            lines.push_back(statusPrefix + text);
        }
        else if (!text.empty()) AddLogLine(text, false);
    }

    std::vector<std::string> lines;
    /// A copy of `lines`, for reading them while another thread logs.
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> guard(lock);
        return lines;
    }

private:
    std::mutex lock;
    std::string logPrefix;
    const char* statusPrefix;
    LogSink* saved;
};
