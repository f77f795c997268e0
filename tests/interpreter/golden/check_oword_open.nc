G21 G90
o1 while [1]
G0 X1
G0 X0
