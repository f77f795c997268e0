(a run that stops on an error saves nothing it changed)
G10 L1 P2 Z-12.5 D6
G10 L2 P3 X7
#<_workoff_y> = 3
G1 X1 Q5
M30
