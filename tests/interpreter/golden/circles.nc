(Circle cycles about the current point: one circle with straight lead-in and)
(out; rings from Q outwards by P; arc lead-in with H; spiral pockets with)
(finishing circles at the wall; centres relative to the start in G91.1)
G0 X10 Y10 Z1
F600
G12 I5
G13 I3 J4 P1 Q2
G12 I4 P1 Q2 H1
G91.1 G13 I2
G90.1 G0 Z5
G13.1 X0 Y0 Z1 R5 D2 P2 K1 E100 H2
G12.1 X20 R4 D2 P1 K1 E50 I0.8
M30
