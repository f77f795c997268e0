%
;  Units: Inches
;  Format: 2 : 4
;  Keep Leading Zeros
;  Keep Trailing Zeros
;  Tool: 0; Dia: not given in the file
;  Tool: 5; Dia: not given in the file
G17
G90
G21
G64 P0.05
G00 Z5.0
M03
;  Layer: Tool: 0
;  Feed Speed: 1500.0000
;  Plunge Speed: 100.0000
;  Safe Height: 5.0000
;  Start Height: 0.0000
;  Cut Height: -3.0000
G00 X31.75 Y95.25
G00 Z0.0
G01 Z-3.0 F100.0
G01 Z0.0 F1500.0
G00 Z5.0
G00 X63.5
G00 Z0.0
G01 Z-3.0 F100.0
G01 Z0.0 F1500.0
G00 Z5.0
;  Layer: Tool: 5
;  Feed Speed: 1500.0000
;  Plunge Speed: 100.0000
;  Safe Height: 5.0000
;  Start Height: 0.0000
;  Cut Height: -3.0000
;  Tool Number: 5
G00 X127.0 Y31.75
G00 Z0.0
G01 Z-3.0 F100.0
G01 Z0.0 F1500.0
G00 Z5.0
M05
%
