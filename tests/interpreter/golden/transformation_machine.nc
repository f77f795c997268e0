(a coordinate system under a transformation that turns the program by 90 degrees;)
(machine coordinates are not transformed)
G10 L2 P1 X10 Y5
G54
G10 L3 D0 E-1 F0 I1 J0 K0
G0 X1 Y0
G53 G0 X0 Y0
G1 X2 F600
M30
