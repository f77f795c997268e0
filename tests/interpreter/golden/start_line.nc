(run from line 9: the lines before it run without output; the machine gets the spindle, coolant and)
(blending they set, moves across at the height it stands at (higher than where they ended) and comes)
(down at rapid to Z-3, where the program's own rapid went: the machine's Z0 is not the program's height)
G21 G90
G0 X10 Y20 Z-3
G92 X0 Y0
M3 S800 M8
G64 P0.2
G0 X5
G1 Z-5 F600
X7
M30
