(A control point weighs at least 0.1)
G0 X0 Y0
F600
G5.2 X1 Y1 P0.05
M30
