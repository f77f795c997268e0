// The parameter file ("Parameters.txt"): any text loads without fault into an
// interpreter; the persistent values it set are written back so that a load
// of the written file gives each of them again, and the written file, saved
// once more, does not change.
#include "FuzzSupport.h"
#include "interpreter/InterpCls.h"
#include "interpreter/params/ParameterFile.h"
#include <cmath>
#include <limits>
#include <memory>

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
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    // Built once (a third of a megabyte); Init returns it to its fresh state.
    static const std::unique_ptr<Interpreter::InterpCls> interp = [] {
        auto i = std::make_unique<Interpreter::InterpCls>();
        return i;
    }();
    interp->Init(nullptr, nullptr, nullptr);
    const juce::File file = Fuzz::ScratchFolder().getChildFile("Parameters.txt");
    Fuzz::WriteFile(file, data, size);
    ModalState& m = interp->state.modal;
    Unset(m);
    Fuzz::Check(interp->LoadParameters(Wide(file).c_str()) == 0, "a readable file did not load");
    for (const auto& line : interp->ParameterLinesNotRead())
        Fuzz::Check(line.first >= 1 && !line.second.empty(), "a line not read has no number or text");
    ModalState loaded = m;
    Fuzz::Check(interp->SaveParameters(), "the file could not be written");
    const std::string first = Fuzz::Bytes(file);

    Unset(m);
    Fuzz::Check(interp->LoadParameters(Wide(file).c_str()) == 0, "a written file does not load");
    for (int g = 0; g < 3; ++g)
        for (int a = 0; a < 9; ++a)
        {
            const double before = Groups(loaded, g)->axis[a], after = Groups(m, g)->axis[a];
            if (std::isfinite(before)) Fuzz::Check(after == before, "a persistent value changed through writing");
            else Fuzz::Check(std::isnan(after), "an unset persistent value was written");
        }
    Fuzz::Check(interp->SaveParameters(), "the file could not be written again");
    Fuzz::Check(Fuzz::Bytes(file) == first, "writing the parameters again changed the file");
    file.deleteFile();
    return 0;
}
