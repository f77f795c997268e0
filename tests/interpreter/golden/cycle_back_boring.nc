(Back boring needs a spindle orientation and a shifted plunge that this)
(machine cannot do: G87 is refused before anything moves)
G0 X0 Y0 Z10
M3 S1000
G87 X1 Y2 Z-5 R2
M30
