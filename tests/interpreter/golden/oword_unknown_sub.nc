(a call of a subroutine that neither the program nor a subroutine folder has)
G0 X1
O<nosuch> call [7]
M30
