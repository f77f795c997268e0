(run from line 9: the lines before it run without output; the machine gets the spindle, coolant and)
(blending they set, rises to the height they ended at or last crossed at only when it is lower, moves)
(there at that height and only then goes down, at the feed in force: no F yet, the default 2100)
G21 G90
G0 X10 Y20 Z-3
G92 X0 Y0
M3 S800 M8
G64 P0.2
G0 X5
G1 Z-5 F600
X7
M30
