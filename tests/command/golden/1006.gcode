(name,Measure CoordinateSystem, 1)
(dlg,Distance, 2, 30, 0.1, 200)

O<Vantrello> if[[#<_sensor1_pin> GT 0] OR [#<_sensor2_pin> GT 0]]
M70 (store state)
G90 (absolute mode)
G94 (units per minute mode)
F#<_speed_probe> (probe speed)

;clear offsets, scaling and rotations
#<csnum> = #<_coord_system_num>
G10 L2 P#<csnum> X0 Y0 R0
G68 R0
G50
G52.1
G92.1
;store start position
#<startx> = #<_x>
#<starty> = #<_y>

;probe in Y direction
G38.2 Y+10000
#<pax> = #<_probe_x>
#<pay> = [#<_probe_y> + #<_sensor_sizeXY>]

;go to second position
G91 (incremental mode)
G00 Y-#<_sensor_distXY>
G00 X#<_Measure_CoordinateSystem-Distance>
G90 (absolute mode)

;probe in Y direction
G38.2 Y+10000
#<pbx> = #<_probe_x>
#<pby> = [#<_probe_y> + #<_sensor_sizeXY>]

;go to third position
G91 (incremental mode)
G00 Y-#<_sensor_distXY>
G90(absolute mode)
G53 G00 X#<pax> Y[#<pay>-#<_sensor_distXY>]
G91 (incremental mode)
G00 X-[#<_Measure_CoordinateSystem-Distance>+#<_sensor_distXY>]
G00 Y[#<_sensor_distXY>+#<_Measure_CoordinateSystem-Distance>]
G90 (absolute mode)

;probe in X direction
G38.2 X+10000
#<pcx> = [#<_probe_x> + #<_sensor_sizeXY>]
#<pcy> = #<_probe_y>

;go to fourth position
G91 (incremental mode)
G00 X-#<_sensor_distXY>
G00 Y#<_Measure_CoordinateSystem-Distance>
G90 (absolute mode)

;probe in X direction
G38.2 X+10000
#<pdx> = [#<_probe_x> + #<_sensor_sizeXY>]
#<pdy> = #<_probe_y>

;go back to safe distance
G91 (incremental mode)
G00 X-#<_sensor_distXY>
G90 (absolute mode)

;check measured points
o<100> if [[[#<pax> EQ #<pbx>] AND [#<pay> EQ #<pby>]] OR [[#<pcx> EQ #<pdx>] AND [#<pcy> EQ #<pdy>]]]
  (print,ERROR)
  M2
o<100> endif

;Calculate and print both angles
#<ang1> = [ATAN2[[#<pby>-#<pay>],[#<pbx>-#<pax>]]]
#<ang2> = [ATAN2[[#<pdy>-#<pcy>],[#<pdx>-#<pcx>]]]
(print,Angle1: #<ang1>, Angle2: #<ang2>)

;translate origin
#<pbx> = [#<pbx>-#<pax>]
#<pby> = [#<pby>-#<pay>]
#<pcx> = [#<pcx>-#<pax>]
#<pcy> = [#<pcy>-#<pay>]
#<pdx> = [#<pdx>-#<pax>]
#<pdy> = [#<pdy>-#<pay>]

;calc distance
#<distab> = [SQRT[#<pbx>*#<pbx>+#<pby>*#<pby>]]

;rotate
#<cos> = [#<pbx>/#<distab>]
#<sin> = [#<pby>/#<distab>]

#<tmp> = [#<pcx>*#<cos>+#<pcy>*#<sin>]
#<pcy> = [#<pcy>*#<cos>-#<pcx>*#<sin>]
#<pcx> = #<tmp>
#<tmp> = [#<pdx>*#<cos>+#<pdy>*#<sin>]
#<pdy> = [#<pdy>*#<cos>-#<pdx>*#<sin>]
#<pdx> = #<tmp>

;fail if parallel
o<100> if [#<pcy> EQ #<pdy>]
  (print,ERROR)
  M2
o<100> endif

;calc pos
#<posab> = [#<pdx>+[#<pcx>-#<pdx>]*#<pdy>/[#<pdy>-#<pcy>]]

;unrotate
#<posx> = [#<pax>+#<posab>*#<cos>]
#<posy> = [#<pay>+#<posab>*#<sin>]

(print,Origin is at: X#<posx> Y#<posy> R#<ang1>)
G10 L2 P#<csnum> X#<posx> Y#<posy> R#<ang1>

;go to corner position with safe distance
G00 X-#<_sensor_distXY> Y-#<_sensor_distXY>

F#<_speed_feed>
(msgdlg,Coordinate system #<csnum,0> is set to X#<posx,3> Y#<posy,3> R#<ang1,1>)
M70 (restore state)
O<Vantrello> else
(msgdlg,Sensor is not configured)
O<Vantrello> endif
