O5 sub
O5 endsub
G0 X1
o<5> Sub
