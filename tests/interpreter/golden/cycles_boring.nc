(Dwelling and boring cycles: G82 dwells at the bottom; G86 and G88 stop the)
(spindle at the bottom and turn it again once out of the hole; P stays with)
(the cycle until a move or another cycle family replaces it)
G0 X0 Y0 Z10
F600
M3 S1000
G98 G82 X1 Y2 Z-5 R2 P0.5
G86 X3 Z-4 R1 L2
G99 G88 X5 P1
G80
G0 Z10
M30
