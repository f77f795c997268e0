(Mouse head: a face and two ears drawn with full circles)
G21 G90 G17
G0 Z5
M3 S12000
(face, radius 20 around 50,50)
G0 X70 Y50
G1 Z-0.5 F200
G2 X70 Y50 I-20 J0 F600
G0 Z5
(left ear, radius 10 around 30,72)
G0 X40 Y72
G1 Z-0.5 F200
G2 X40 Y72 I-10 J0 F600
G0 Z5
(right ear, radius 10 around 70,72)
G0 X80 Y72
G1 Z-0.5 F200
G2 X80 Y72 I-10 J0 F600
G0 Z5
(smile)
G0 X40 Y44
G1 Z-0.5 F200
G3 X60 Y44 I10 J4 F600
G0 Z5
M5
G0 X0 Y0
M30
