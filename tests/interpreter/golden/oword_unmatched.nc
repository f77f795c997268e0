(a loop closed under another label)
O1 while [#1 lt 2]
  #1 = [#1 + 1]
O2 endwhile
M30
