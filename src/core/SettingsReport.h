#pragma once
// Where a library that takes its settings as a value sends what it learns
// that the settings keep (the controller opened, the simulator's position, an
// override set through the engine): a report interface of the library's own,
// implemented by the value's owner and installed here. The library never
// writes the settings itself.
#include <atomic>

template <typename Report>
struct SettingsReportSlot
{
    /// Installs the report (not owned; null: what is learnt is dropped).
    static void Set(Report* report) { Slot().store(report); }
    /// The report installed last, or null; any thread.
    static Report* Get() { return Slot().load(); }

private:
    static std::atomic<Report*>& Slot()
    {
        static std::atomic<Report*> slot { nullptr };
        return slot;
    }
};
