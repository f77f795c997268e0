(subroutine files of the profile's Scripts folder)
O<offset> call [3] [4]
#41 = #0
O<twice> call
O<twice> call
#42 = #<_returnvalue>
O<offset> call [1] [1]
M30
