%
G21 G90
G0 X0 Y0
G1 X10 X20
#1 = [2 * 3]
G1 X#1 Y[#1 / 0]
M3 M5 S1000
(comment only)
G2 X1 Y1 I0.5 J0.5 F100
G1.5 X1
O100 sub
N10 G1 X#<undefined>
M30
%
