O<Vantrello> if[[#<_sensor1_pin> GT 0] OR [#<_sensor2_pin> GT 0]]
M70 (store state)
G90 (absolute mode)
G15 (cancel polar mode)
#<z> = #<_machine_z> (store current z position)
F#<_speed_probe> (set probe speed)
G38.2 Z-100000 (touch down)
G92 Z#<_sensor_sizeZ> (set Z)
G53 G0 Z#<z> (move back to stored position)
M72 (restore state)
O<Vantrello> else
(msgdlg,Sensor is not configured)
O<Vantrello> endif
