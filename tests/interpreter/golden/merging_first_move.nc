(the program's first move leaves on its own, so the lines after it merge from its end)
G64 Q0.01
G1 X1 Y0.001 F600
G1 X2 Y0
G1 X3 Y0.002
(a merge tolerance of 0 merges nothing)
G64 Q0
G1 X4
G1 X5
M30
