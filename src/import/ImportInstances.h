#pragma once
// What the importers and exporters reach above them: the main form's worker
// messages and the script's message box. The main form implements the
// interface and start-up publishes it; without it the messages go nowhere and
// a script message goes to the log.
#include <string>

class ConverterMessages
{
public:
    virtual ~ConverterMessages() = default;
    /// 100: busy of unknown length; 0..1: the part done; 0: work ended. Any thread.
    virtual void Progress(double value) = 0;
    /// 5: import finished; 6: import failed or stopped. Any thread.
    virtual void State(int code) = 0;
    /// Shows the import script's message and waits until it is closed; called
    /// on a converter thread.
    virtual void ScriptMessage(const std::string& text) = 0;
};

extern ConverterMessages* ConverterMessagesInstance;
