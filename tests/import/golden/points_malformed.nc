%
G01 X1.0 Y1.0
G01 X2.0 Y2.0
; CSV line 3: longer than 511 characters, skipped
G01 X5.0 Y5.0
; CSV line 5: value out of range, skipped
G01 X6.0 Y6.0
; CSV line 8: value out of range, skipped
%
