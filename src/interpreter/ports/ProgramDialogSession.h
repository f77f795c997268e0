#pragma once
// One showing of a program dialog: what the interpreter's thread, which waits,
// and the message thread, which shows the form, share. Both sides hold it by
// shared_ptr, so the event and the result stay valid for whichever side
// finishes last: a run stopped while the window is still open can no longer
// leave the window signalling a freed event.
//
// The form never reads the interpreter's GCodeDialog (the interpreter deletes
// it as soon as the wait ends); it reads the copy made here. Once the waiting
// side has finished with the session (Finish, Abandon), Accept no longer
// writes anything, so a late confirmation never reaches a finished run or the
// next one.
//
// Threads: the constructor, Wait, Finish and Abandon run on the interpreter's
// thread; Accept, Closed and `closeWindow` belong to the message thread. The
// fields copied at construction are read-only afterwards.

#include <juce_core/juce_core.h>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class GCodeDialog;
class NamedParamTable;

namespace Interpreter
{
class ProgramDialogSession
{
public:
    struct Field
    {
        std::string label;          // program bytes, as written
        std::string paramName;
        int decimals;
        double value;               // as shown: the stored parameter, else the field's value or default
        double minimum;
        double maximum;
        double toStored;            // stored value = shown value x toStored (25.4 for a length shown in inches)
        double stored;              // the parameter's value when the dialog was made; NaN when it had none
    };

    /// Copies the dialog and presets each field from its global parameter
    /// when that holds a number (a length parameter shown in inches when
    /// `inchMode`); accepted values go into `globals`.
    ProgramDialogSession(const GCodeDialog& dialog, NamedParamTable& globals, bool inchMode = false);

    const std::string& GetTitle() const { return title; }
    const std::vector<Field>& GetFields() const { return fields; }

    // ---- message thread
    /// Writes values[i] into the global parameter of field i (plain write,
    /// unit kind 0; a length shown in inches goes back in millimetres, and
    /// exactly as it was when values[i] is still the value shown) and marks
    /// the dialog accepted, unless the waiting side
    /// has finished; false then, and nothing is written. `values` holds one
    /// value per field (extra values are ignored, missing ones refuse).
    bool Accept(const std::vector<double>& values);
    /// The form's window has closed (after Accept or not): wakes the waiter.
    void Closed() { closedEvent.signal(); }
    /// Set by the side that shows the form, called by it when the waiter gives
    /// up while the window is open. Message thread only.
    std::function<void()> closeWindow;

    // ---- interpreter thread
    /// Waits for Closed in steps of `stepMs`; after each step without it,
    /// `stop` is asked whether to give up. True when the window closed.
    bool Wait(int stepMs, const std::function<bool()>& stop);
    /// From now on Accept writes nothing; the result stays as it is.
    void Finish();
    /// Finish, and the dialog counts as not accepted (the run was stopped).
    void Abandon();

    bool IsAccepted() const;
    /// Whether the waiting side has finished: the form need not (or no longer)
    /// be shown.
    bool IsFinished() const;

private:
    std::string title;
    std::vector<Field> fields;
    NamedParamTable& globals;

    mutable std::mutex lock;        // guards accepted and finished
    bool accepted = false;
    bool finished = false;
    juce::WaitableEvent closedEvent;    // automatic reset, not signalled
};
}
