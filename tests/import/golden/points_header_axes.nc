%
; CSV line 1: no coordinates, skipped
G01 X1.5 Y2.25 Z-0.5
G01 X-3.125 Y4.0 Z0.5
G01 X1.0 Y1.0 Z1.0 A90.0 B45.0 C30.0 U1.0 V2.0 W3.0
G01 Y2.0 Z3.0 A4.0 B5.0 C6.0 U7.0 V8.0 W9.0
; CSV line 8: "10,5" is not a number, skipped
G01 Y7.0
%
