%
G17
G90
G21
G64 P0.05
G00 Z5.0
M03
;  Layer: 1
;  Feed Speed: 1000.0000
;  Plunge Speed: 100.0000
;  Safe Height: 5.0000
G00 X5.0 Y5.0
G01 Z-1.0 F100.0
G01 X15.0 F1000.0
G01 Y15.0 Z-2.0
G01 X5.0
G01 Y5.0 Z-1.0
G00 Z5.0
;  Layer: 2
;  Feed Speed: 1000.0000
;  Plunge Speed: 100.0000
;  Safe Height: 5.0000
;  Tool Number: 2
;  Tool Diameter: 3.0000 mm
G00 X40.0 Y10.0
G01 Z-1.0 F100.0
G03 X60.0 Y10.0 I10.0 F1000.0
G01 Y0.0
G00 Z5.0
M05
%
