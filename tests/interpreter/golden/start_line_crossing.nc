(run from line 6, the machine at 0: the rapid at Z5 to X0 Y0, where the machine stands, is)
(where the program crosses; the approach rises to Z5 before X moves, and enters at the plunge's feed)
G21 G90 G17
G0 Z5
G0 X0 Y0
G1 Z-1 F300
G1 X20 F600
G1 X40
G0 Z5
M2
