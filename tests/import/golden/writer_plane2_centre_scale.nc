%
G19
G90
G21
G64 P0.05
M03
;  Layer: 1
;  Feed Speed: 1000.0000
;  Plunge Speed: 100.0000
;  Start Height: 0.0000
;  Cut Height: -3.0000
G00 Y-55.0 Z-5.0
G00 X0.0
G01 X-3.0 F100.0
G01 Y-35.0 F1000.0
G01 Z15.0
G01 Y-55.0
G01 Z-5.0
;  Layer: 2
;  Feed Speed: 1000.0000
;  Plunge Speed: 100.0000
;  Start Height: 0.0000
;  Cut Height: -3.0000
;  Tool Number: 2
;  Tool Diameter: 3.0000 mm
G00 Y15.0 Z5.0
G00 X0.0
G01 X-3.0 F100.0
G03 Y55.0 Z5.0 J20.0 F1000.0
G01 Z-15.0
M05
%
