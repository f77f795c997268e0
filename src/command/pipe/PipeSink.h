#pragma once
// Where the pipe's actions and answers go. The pipe role's own way posts
// actions to the message thread and writes answers to standard output and
// the pipe; tests and fuzz targets capture them instead.
#include "command/pipe/PipeLine.h"
#include <string>

class PipeSink
{
public:
    virtual ~PipeSink() = default;
    virtual void PostAction(const PipeLine::Match& action) = 0;
    /// `text` ends with "\n"; `throughPipe` is the caller's reply flag.
    virtual void Answer(const std::string& text, bool throughPipe) = 0;
};
