(a subroutine that calls itself, returning from inside an if)
O<fact> sub
  O1 if [#1 le 1]
    O<fact> return [1]
  O1 endif
  O<fact> call [#1 - 1]
O<fact> endsub [#1 * #0]
(one that never stops: the 101st nested call is refused)
O<deep> sub
  #41 = [#41 + 1]
  O<deep> call
O<deep> endsub
O<fact> call [5]
#40 = #0
O<fact> call [3]
#42 = #0
O<deep> call
M30
