// The parameter file ("Parameters.txt"): any text loads without fault into an
// interpreter; the persistent values it set are written back so that a load
// of the written file gives each of them again, and the written file, saved
// once more, does not change. The text is read and written in memory; one
// input in 32 takes the same way through a real file (the save replaces it
// through a temporary file, which costs a hundred times more).
#include "FuzzSupport.h"
#include "interpreter/InterpCls.h"
#include "interpreter/params/ParameterFile.h"
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::wstring Wide(const juce::File& f)
{
    return f.getFullPathName().toWideCharPointer();
}

AxisVec* Groups(ModalState& m, int g)
{
    return g == 0 ? &m.workOffset : g == 1 ? &m.home1 : &m.home2;
}

void Unset(ModalState& m)
{
    for (int g = 0; g < 3; ++g)
        for (double& v : Groups(m, g)->axis) v = std::numeric_limits<double>::quiet_NaN();
}

// The parameter file as it is read, and the text a save puts in its place.
struct Memory
{
    int Load(Interpreter::InterpCls& interp, const std::string& text)
    {
        file = text;
        FILE* in = Fuzz::ReadStream(file.data(), file.size());
        const int result = interp.LoadParametersFrom(in);
        std::fclose(in);
        return result;
    }
    bool Save(Interpreter::InterpCls& interp)
    {
        std::vector<std::string> old;
        FILE* in = Fuzz::ReadStream(file.data(), file.size());
        Fuzz::Check(ParameterFile::ReadLines(in, old), "a text in memory could not be read");
        std::fclose(in);
        Fuzz::WriteStream out;
        const ModalState& m = interp.state.modal;
        const bool ok = ParameterFile::Write(out.Stream(), old, ParameterFile::FormatPersistent(m), m.workOffsetUnreadable);
        file = out.Text();
        return ok;
    }
    std::string Text() const { return file; }
    std::string file;
};

struct OnDisk
{
    int Load(Interpreter::InterpCls& interp, const std::string& text)
    {
        Fuzz::WriteFile(file, text.data(), text.size());
        return interp.LoadParameters(Wide(file).c_str());
    }
    bool Save(Interpreter::InterpCls& interp) { return interp.SaveParameters(); }
    std::string Text() const { return Fuzz::Bytes(file); }
    const juce::File file = Fuzz::ScratchFolder().getChildFile("Parameters.txt");
};

template <class Where>
void RoundTrip(Interpreter::InterpCls& interp, Where& where, const std::string& input)
{
    ModalState& m = interp.state.modal;
    Unset(m);
    Fuzz::Check(where.Load(interp, input) == 0, "a readable file did not load");
    for (const auto& line : interp.ParameterLinesNotRead())
    {
        Fuzz::Check(line.first >= 1 && !line.second.empty(), "a line not read has no number or text");
        Fuzz::CheckLineNotRead("Parameters.txt", line.first, line.second);
    }
    ModalState loaded = m;
    Fuzz::Check(where.Save(interp), "the file could not be written");
    const std::string first = where.Text();

    Unset(m);
    Fuzz::Check(where.Load(interp, first) == 0, "a written file does not load");
    for (int g = 0; g < 3; ++g)
        for (int a = 0; a < 9; ++a)
        {
            const double before = Groups(loaded, g)->axis[a], after = Groups(m, g)->axis[a];
            if (std::isfinite(before)) Fuzz::Check(after == before, "a persistent value changed through writing");
            else Fuzz::Check(std::isnan(after), "an unset persistent value was written");
        }
    Fuzz::Check(where.Save(interp), "the file could not be written again");
    Fuzz::Check(where.Text() == first, "writing the parameters again changed the file");
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    // Built once (a third of a megabyte); Init returns it to its fresh state.
    static const std::unique_ptr<Interpreter::InterpCls> interp = std::make_unique<Interpreter::InterpCls>();
    interp->Init(nullptr, nullptr, nullptr);
    const Fuzz::Input in(data, size);
    const std::string input = in.str();
    if (Fuzz::ThroughFile(in.data(), in.size()))
    {
        OnDisk disk;
        RoundTrip(*interp, disk, input);
        disk.file.deleteFile();
    }
    else
    {
        Memory memory;
        RoundTrip(*interp, memory, input);
    }
    return 0;
}


