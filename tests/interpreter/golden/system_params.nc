(system parameters: modes read back as the codes that select them, a write of)
(a code acts like the code, lengths read in inches while the program is in)
(inches, angles and steps per degree never change, writes are never converted)
G21 G90 G17 G94
G0 X25.4 Y50.8 Z-12.7 A30
#<_units> = 70
#40 = #<_units>
#41 = #<_x>
#42 = #<_a>
#43 = #<_machine_y>
#44 = #<_motorspu_x>
#45 = #<_motorspu_a>
#<_home2_z> = 5.08
#46 = #<_home2_z>
#<_distancemode_ijk> = 91.1
#47 = #<_distancemode_ijk>
#<_spindle_on> = -1
#48 = #<_spindle>
#<_spindle_on> = [1 / 100000000000000]
#49 = #<_spindle>
#<_feedmode> = 93
#50 = #<_feedspeed>
#<_x> = 99
#51 = #<_x>
#<_units> = 20.4
#<_units> = 21
#52 = #<_home2_z>
#53 = #<_motion>
#<_units> = 22
M30
