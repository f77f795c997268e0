(if / elseif / else: only the first branch whose value is true runs)
#1 = 2
O1 if [#1 eq 1]
  #10 = 1
O1 elseif [#1 eq 2]
  #10 = 2
O1 elseif [1]
  #10 = 3
O1 else
  #10 = 4
O1 endif
O2 if [0]
  #11 = 1
O2 else
  #11 = 2
O2 endif
(while tests before each pass)
O3 while [#12 lt 3]
  #12 = [#12 + 1]
O3 endwhile
(do runs its body before the test)
O4 do
  #13 = [#13 + 1]
O4 while [0]
(repeat; a count of 0 or less runs the body no time)
O5 repeat [3]
  #14 = [#14 + 1]
O5 endrepeat
O6 repeat [0]
  #15 = 1
O6 endrepeat
O7 repeat [-2]
  #15 = 2
O7 endrepeat
(break leaves the loop)
O8 do
  #16 = [#16 + 1]
  O9 if [#16 eq 2]
    O8 break
  O9 endif
O8 while [1]
(continue inside an if, on every pass)
O10 while [#17 lt 4]
  #17 = [#17 + 1]
  O11 if [#17 mod 2 eq 0]
    O10 continue
  O11 endif
  #18 = [#18 + 1]
O10 endwhile
O12 do
  #19 = [#19 + 1]
  O13 if [#19 lt 3]
    O12 continue
  O13 endif
  #20 = [#20 + 10]
O12 while [#19 lt 5]
(the same label in a subroutine names another block)
O<s> sub
  O1 repeat [2]
    #41 = [#41 + 1]
  O1 endrepeat
O<s> endsub
O1 repeat [3]
  O<s> call
O1 endrepeat
M30
