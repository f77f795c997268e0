%
;  Units: Millimeters
;  Format: 4 : 3
;  Suppress Leading Zeros
;  Keep Trailing Zeros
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
;  Tool Diameter: 0.8000 mm
G00 X-1.5 Y0.25
G00 Z0.0
G01 Z-3.0 F100.0
G01 Z0.0 F1500.0
G00 Z5.0
G00 X2.0 Y1.0
G00 Z0.0
G01 Z-3.0 F100.0
G01 Z0.0 F1500.0
G00 Z5.0
G00 X12.5 Y3.25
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
;  Tool Diameter: 1.0000 mm
G00 X30.0 Y30.0
G00 Z0.0
G01 Z-3.0 F100.0
G01 Z0.0 F1500.0
G00 Z5.0
G00 Y35.0
G00 Z0.0
G01 Z-3.0 F100.0
G01 Z0.0 F1500.0
G00 Z5.0
M05
%
