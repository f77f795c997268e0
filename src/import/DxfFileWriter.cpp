#include "import/DxfFileWriter.h"

// The base class is given no file name: its own stream never opens, and the
// flush it makes after each real is a no-op.
DxfFileWriter::DxfFileWriter(std::FILE* stream, DL_Codes::version version) : DL_WriterA("", version), out(stream) {}

void DxfFileWriter::dxfInt(int gc, int value) const
{
    dxfString(gc, std::to_string(value).c_str());
}

void DxfFileWriter::dxfString(int gc, const char* value) const
{
    // A group code stands right-aligned in three columns, as DXF readers expect.
    std::fprintf(out, "%3d\n%s\n", gc, value);
}

void DxfFileWriter::dxfString(int gc, const std::string& value) const
{
    dxfString(gc, value.c_str());
}
