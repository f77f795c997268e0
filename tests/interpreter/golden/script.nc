(a one-line script and a block: the lines they add run before the next program line)
#1 = 3
!SetParam(2, GetParam(1) * 2); SetNamedParam('_depth', -1.5)
!{
for (var i = 1; i <= GetParam(1); i++)
  GCode.Add('G1 X' + i * 10 + ' Z' + GetNamedParam('_depth') + ' F600');
!}
G0 X#2
!throw new Error('stop here')
G0 X99
M30
