#pragma once
// The points and calls files of a traced run, shared by the recording
// controller and the simulator's trace so both write the same formats (the
// formats are described in RecordingController.h).
//
// Each file is written to "<path>.tmp" through a large stdio buffer (no
// system call per row) and renamed into place by Close, so a file that exists
// is complete. An empty path writes nothing. Not thread-safe: the owner calls
// it from one thread at a time.
#include <cstdint>
#include <cstdio>
#include <string>

class RunTraceWriter
{
public:
    static constexpr int axes = 9;

    struct SlotInfo
    {
        int line = -1;
        std::string note;   ///< added to SendMarker lines as "record=<note>"; empty: nothing
    };

    RunTraceWriter(std::string pointsPath, std::string callsPath);
    ~RunTraceWriter();

    /// Creates the temporary files and reads `motorStepsPerUnit`; false when
    /// a file cannot be created (nothing is left behind then).
    bool Open();
    /// Completes the files and renames them into place; false (and no file)
    /// when one could not be written.
    bool Close();

    /// A move point: the motor steps as sent, converted to machine units and
    /// through the current kinematics' forward transform.
    void Point(int64_t cycle, int32_t slot, int line, const int32_t steps[axes]);
    /// "cycle=<n> <operation> slot=<s> line=<l> <args>"
    void Call(int64_t cycle, const char* operation, int32_t slot, int line, const std::string& args);
    /// "cycle=<n> <operation> <args>"
    void CallNoSlot(int64_t cycle, const char* operation, const std::string& args);

    static std::string Join(const int32_t* v, int n);
    static std::string Join16(const int16_t* v, int n);
    static std::string Hex(const uint8_t* data, int32_t length);
    static std::string Num(double v);

private:
    static bool OpenTemp(const std::string& path, FILE*& file);
    static bool Finish(const std::string& path, FILE*& file);

    std::string pointsPath, callsPath;
    FILE* pointsFile = nullptr;
    FILE* callsFile = nullptr;
    double stepsPerUnit[axes] = {};
};
