(G5.3 ends a block that G5.2 lines opened)
G0 X0 Y0
F600
G5.3
M30
