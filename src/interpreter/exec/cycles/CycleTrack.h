#pragma once
// Where a drilling cycle stands while it runs: the tool's X, Y, Z as the
// cycle has moved it, and the two levels it works out once per cycle line.
// Program coordinates in program units (machine coordinates with G53 on the
// line), as the cycle's words are.

namespace Interpreter
{
struct CycleTrack
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    double rLevel = 0.0;        // the R level: where feeds start and retracts end
    double clearLevel = 0.0;    // where the tool goes between holes (G98 / G99)
    bool machine = false;       // the line's words are machine coordinates
};
}
