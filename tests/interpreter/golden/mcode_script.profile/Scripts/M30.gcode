(runs in place of M30: its return ends the program)
G0 X0 Y0 Z0
