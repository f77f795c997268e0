%
(program with two subroutines)
O1000
O<drill hole> sub
G81 X#1 Y#2 Z-3 R1
O<drill hole> endsub
o100 SUB
O101 if [#1 gt 0]
O<drill hole> call [1] [2]
O101 endif
O100 endsub [7]
O100 call
M30
%
O<after the end> sub
