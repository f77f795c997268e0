(nested calls: arguments become #1.., the caller's #1..#30 come back,)
(the value of return or endsub lands in #0 and _returnvalue)
O<inner> sub
  #40 = [#1 * 10]
O<inner> endsub [#1 + 100]
O<outer> sub
  #41 = #1
  O<inner> call [#2]
  #42 = #0
  #43 = #1
  O<outer> return [#42 + #1]
  #44 = 1
O<outer> endsub
O<bare> sub
O<bare> endsub
#1 = 5
#2 = 6
O<outer> call [1] [2]
#20 = #0
#21 = #<_returnvalue>
#22 = #1
#23 = #2
O<bare> call
#24 = #0
#25 = #<_returnvalue>
#26 = #<_level>
M30
