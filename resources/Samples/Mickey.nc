(Mouse head: a face and two ears drawn with full circles)
G21 G90 G17
G0 Z5
M3 S12000
(face, radius 20 around 0,0)
G0 X20 Y0
G1 Z-0.5 F200
G2 X20 Y0 I-20 J0 F600
G0 Z5
(left ear, radius 10 around -20,22)
G0 X-10 Y22
G1 Z-0.5 F200
G2 X-10 Y22 I-10 J0 F600
G0 Z5
(right ear, radius 10 around 20,22)
G0 X30 Y22
G1 Z-0.5 F200
G2 X30 Y22 I-10 J0 F600
G0 Z5
(smile)
G0 X-10 Y-6
G1 Z-0.5 F200
G3 X10 Y-6 I10 J4 F600
G0 Z5
M5
G0 X0 Y0
M30
