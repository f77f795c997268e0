(G5 needs both words of a first control offset it is given)
G0 X0 Y0
F600
G5 X10 Y0 I1 P1 Q1
M30
