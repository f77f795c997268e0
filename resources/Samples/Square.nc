(Square: 40 mm sides, cut 1 mm deep in two passes)
G21 G90 G17
G0 Z5
G0 X0 Y0
M3 S12000
#1 = 0
o100 while [#1 GT -1]
  #1 = [#1 - 0.5]
  G1 Z#1 F200
  G1 X40 F600
  G1 Y40
  G1 X0
  G1 Y0
o100 endwhile
G0 Z5
M5
M30
