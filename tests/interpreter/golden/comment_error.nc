(msg,before)
(array,100,1.5)
(msg,never)
M30
