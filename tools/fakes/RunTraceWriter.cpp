/*
 * Writes the rows of a traced run into temporary files and renames them when they are finished.
 * Open first closes whatever is still open, then creates the files and copies the step scales that
 * Point divides by, so it must run before any row is wanted. Point appends to one file, Call and
 * CallNoSlot to the other, and Close, which the destructor also runs, hands both to Finish. A null
 * file pointer stands for an output that is not in use, and the row methods and Finish return
 * early on it.
 */
#include "fakes/RunTraceWriter.h"
#include "core/SettingsData.h"
#include "kinematics/KinematicsExports.h"
#include <cmath>
#include <filesystem>

RunTraceWriter::RunTraceWriter(std::string points, std::string calls)
    : pointsPath(std::move(points)), callsPath(std::move(calls))
{
}

RunTraceWriter::~RunTraceWriter()
{
    Close();
}

std::string RunTraceWriter::Join(const int32_t* v, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s;
}

std::string RunTraceWriter::Join16(const int16_t* v, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s;
}

std::string RunTraceWriter::Hex(const uint8_t* data, int32_t length)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    // Null data, like a zero or negative length, gives an empty string.
    for (int32_t i = 0; data != nullptr && i < length; ++i)
    {
        // The high four bits go first: 0x3A indexes digits 3 and 10 and gives "3a".
        s += digits[data[i] >> 4];
        s += digits[data[i] & 15];
    }
    return s;
}

std::string RunTraceWriter::Num(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

bool RunTraceWriter::OpenTemp(const std::string& path, FILE*& file)
{
    // Counts as success and leaves the file null, which turns later rows and Finish into no-ops.
    if (path.empty()) return true;
    file = std::fopen((path + ".tmp").c_str(), "w");
    if (file == nullptr) return false;
    std::setvbuf(file, nullptr, _IOFBF, 1 << 20);
    return true;
}

bool RunTraceWriter::Finish(const std::string& path, FILE*& file)
{
    if (file == nullptr) return true;
    // The row methods ignore the results of their prints; the stream's error flag stays set, so a
    // write that failed earlier shows up here.
    const bool written = std::fflush(file) == 0 && ! std::ferror(file);
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    std::error_code ec;
    if (! (written && closed))
    {
        std::filesystem::remove(path + ".tmp", ec);
        return false;
    }
    std::filesystem::rename(path + ".tmp", path, ec);
    return ! ec;
}

bool RunTraceWriter::Open()
{
    Close();
    if (! OpenTemp(pointsPath, pointsFile) || ! OpenTemp(callsPath, callsFile))
    {
        Close();
        return false;
    }
    if (pointsFile != nullptr) std::fputs("cycle,slot,line,X,Y,Z,A,B,C,U,V,W\n", pointsFile);
    for (int i = 0; i < axes; ++i)
    {
        const double spu = SettingsDataInstance.motorStepsPerUnit[i];
        // A zero scale would make Point divide by zero; with 1 the motor value is simply the step
        // count.
        stepsPerUnit[i] = spu != 0 ? spu : 1.0;
    }
    return true;
}

bool RunTraceWriter::Close()
{
    // Both calls run before the results are combined; joined directly with && a failure of the
    // first would leave the second file open.
    const bool a = Finish(pointsPath, pointsFile);
    const bool b = Finish(callsPath, callsFile);
    return a && b;
}

void RunTraceWriter::Point(int64_t cycle, int32_t slot, int line, const int32_t steps[axes])
{
    if (pointsFile == nullptr) return;
    double motor[axes], machine[axes];
    // The scale is a double, so fractions survive: 500 steps at 200 per unit give 2.5.
    for (int i = 0; i < axes; ++i) motor[i] = steps[i] / stepsPerUnit[i];
    // A result of 0 is taken as no usable position: the row is still written, with nan in all nine
    // axis columns, so the column count stays the same.
    if (kinematics_Forward(motor, machine) == 0)
        for (double& v : machine) v = std::nan("");
    std::fprintf(pointsFile, "%lld,%d,%d", (long long) cycle, (int) slot, line);
    for (double v : machine) std::fprintf(pointsFile, ",%.6f", v);
    std::fputc('\n', pointsFile);
}

void RunTraceWriter::Call(int64_t cycle, const char* operation, int32_t slot, int line, const std::string& args)
{
    if (callsFile == nullptr) return;
    std::fprintf(callsFile, "cycle=%lld %s slot=%d line=%d%s%s\n", (long long) cycle, operation,
                 (int) slot, line, args.empty() ? "" : " ", args.c_str());
}

void RunTraceWriter::CallNoSlot(int64_t cycle, const char* operation, const std::string& args)
{
    if (callsFile == nullptr) return;
    std::fprintf(callsFile, "cycle=%lld %s%s%s\n", (long long) cycle, operation,
                 args.empty() ? "" : " ", args.c_str());
}
