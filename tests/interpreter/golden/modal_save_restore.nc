(M70 stores the modal state, M72 brings it back with the records the machine)
(needs, M73 brings it back when its subroutine returns, M71 forgets it)
G64 P0.5
M70
G91 G20 G61
M3 S500 M8
M72
#40 = #<_units>
#41 = #<_distancemode>
G0 X1
O<s> sub
  M73
  G91 G64 P0.1
  G0 X1
O<s> endsub
O<s> call
#42 = #<_distancemode>
G0 X1
M71
M72
M30
