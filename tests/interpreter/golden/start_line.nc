(run from line 6: the lines before it run without output; the machine gets the blending they set,)
(rises to the height they ended at only when lower, moves there at that height and then goes down)
G21 G90
G0 X10 Y20 Z-3
G92 X0 Y0
G64 P0.2
G0 X5
G1 Z-5 F600
X7
M30
