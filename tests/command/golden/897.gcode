M70
G90 G15
O<Vantrello> if[#<_selected_gcode> GT 0]
G53 G00 Z[max[#<_machine_z>, #<_selected_gcode_clearance>]]
G53 G00 X#<_selected_gcode_x> Y#<_selected_gcode_y> A#<_selected_gcode_a> B#<_selected_gcode_b> C#<_selected_gcode_c> U#<_selected_gcode_u> V#<_selected_gcode_v> W#<_selected_gcode_w>
O<VantrelloDown> if[#<_selected_gcode_clearance> GT #<_selected_gcode_z>]
G53 G00 Z#<_selected_gcode_clearance>
O<VantrelloDown> endif
G53 G01 G94 Z#<_selected_gcode_z> F#<_selected_gcode_plungefeed>
O<Vantrello> endif
M72
