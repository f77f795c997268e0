#<_home2_z> = 5
#<_workoff_y> = 3
#1 = #<_workoff_x>
G0 X#1
M30
