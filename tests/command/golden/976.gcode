O<Vantrello> if[[#<_sensor1_pin> GT 0] OR [#<_sensor2_pin> GT 0]]
M70 (store state)
#<xpos> = #<_x> (store current x position)
#<ypos> = #<_y> (store current y position)
#<zpos> = #<_z> (store current z position)
G90 (absolute mode)
G53 G0 Z#<_motorlimit_zp> (move to safe height)
G53 G0 X#<_sensor_x> Y#<_sensor_y> (move to tool sensor position)
F#<_speed_probe> (set probe speed)
G38.2 Z-100000 (touch down)
G43.1 Z[#<_probe_z> - #<_sensor_z>] (set tool offset)
G53 G0 Z#<_motorlimit_zp> (move to safe height)
G0 X#<xpos> Y#<ypos> (move to last xy position)
#<zposm> = [ToMachine[#<zpos>, 2]] (calculate new machine position of last z)
o<100> if[[#<zposm> LT #<_motorlimit_zp>] AND [#<zposm> GT #<_motorlimit_zm>]]
G0 Z#<zpos> (move to last z position)
o<100> endif
M72 (restore state)
O<Vantrello> else
(msgdlg,Sensor is not configured)
O<Vantrello> endif
