(M99 outside a subroutine)
G0 X1
M99
M30
