#pragma once
// The DXF writer of dxflib, sent to a stream of ours. dxflib's own writer
// owns its file and drops every write error, so a drawing cut short by a
// full disk or a size limit would look whole; here each group goes to a
// FILE* whose errors the caller checks (AtomicFileWriter::Commit).
//
// dxflib formats reals and hexadecimal values itself and hands them to
// dxfString, which is what lands here; only dxfInt writes on its own.
#include <dxflib/dl_writer_ascii.h>
#include <cstdio>
#include <string>

class DxfFileWriter final : public DL_WriterA
{
public:
    /// Writes to `stream` (not owned, not closed here).
    DxfFileWriter(std::FILE* stream, DL_Codes::version version);

    void dxfInt(int gc, int value) const override;
    void dxfString(int gc, const char* value) const override;
    void dxfString(int gc, const std::string& value) const override;

private:
    std::FILE* out;
};
