(G5.1 needs both words of its control offset)
G0 X0 Y0
F600
G5.1 X10 Y0 I5
M30
