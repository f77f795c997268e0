(M codes whose script files are in the Scripts folder run those files in their place)
G0 X1
M100 P2 Q3
G0 Y1
M30
G0 X99
