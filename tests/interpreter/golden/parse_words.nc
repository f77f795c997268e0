%
g1x1y2
G1 X10 Y-2.5 F100
G1X10Y-2.5
G1 X 10 Y -2.5
X1 X2
G1.25
G1.00005
G38.2 Z-1 F10
G2.0 X1 Y0 I0.5 J0
G0 G1
M3 M5
M9 M8
G1 M2
M2 M5
G65 P1 M3
M3 G65 P1
M1000
M-1
M150
N10 G1 X1
G1 N10
X1E2
X
X+
#1=1 #1=2
#<a>=1 #<a>=2
#0=1
X#5001
X#<missing>
X#[1+1] Y##1
/G1 X5
G1 X5 /Y5
X[1 + 2 * 3] Y[2 ** 3 ** 2] Z[-7 mod 3]
X[5 / 0]
X[1 + 2
X[]
X[1 foo 2]
Xsin[90] Yatan2[1, 1] Zacos[0]
Xlog10[100] Ylog2[8] Zlog[1]
Xabs [ -3 ]
Xhex[ff] Ybin[101]
Xhex[]
Xexists[#<undefined>] Yexists[#1]
Xand[5, 3] Yor[5, 3] Z[5 and 3]
Xsqrt[-1]
Xpow[1 + 1, 3]
Xfoo[1]
Xsin 30
G1 X1 (open
G1 (a) (b)
G1 $
G1 X1 ~
G1 O100
#1 5
#<> = 3
X#<abc
M3.5
G1 !x
@1 @2
G1 F100 F200
G1 X1 ; the rest is a comment
(only a comment)
M30
%
