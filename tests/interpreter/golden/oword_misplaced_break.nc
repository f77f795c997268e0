(break and continue belong to do and while loops, not to repeat)
O1 repeat [2]
  #1 = [#1 + 1]
  O1 break
O1 endrepeat
M30
