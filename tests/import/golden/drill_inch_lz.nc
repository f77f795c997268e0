%
;  Units: Inches
;  Format: 2 : 4
;  Keep Leading Zeros
;  Suppress Trailing Zeros
;  Tool: 1; Dia: 0.8mm
;  Tool: 2; Dia: 1.0mm
G17
G90
G21
G64 P0.05
G00 Z5.0
M03
;  Layer: Tool: 1
;  Feed Speed: 1500.0000
;  Plunge Speed: 100.0000
;  Safe Height: 5.0000
;  Start Height: 0.0000
;  Cut Height: -3.0000
;  Tool Number: 1
;  Tool Diameter: 0.8128 mm
G00 X31.75 Y127.0
G00 Z0.0
G01 Z-3.0 F100.0
G01 Z0.0 F1500.0
G00 Z5.0
G00 X-31.75
G00 Z0.0
G01 Z-3.0 F100.0
G01 Z0.0 F1500.0
G00 Z5.0
;  Layer: Tool: 2
;  Feed Speed: 1500.0000
;  Plunge Speed: 100.0000
;  Safe Height: 5.0000
;  Start Height: 0.0000
;  Cut Height: -3.0000
;  Tool Number: 2
;  Tool Diameter: 1.0160 mm
G00 X38.1 Y31.75
G00 Z0.0
G01 Z-3.0 F100.0
G01 Z0.0 F1500.0
G00 Z5.0
M05
%
