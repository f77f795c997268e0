(A block line without coordinates opens the block; another one is an error)
G0 X0 Y0
F600
G5.2 P1
G5.2 X1 Y1 P1
G5.2 P1
M30
