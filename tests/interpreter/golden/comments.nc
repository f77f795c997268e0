(Comment commands and program dialogs as the machine run sees them)
#<_my_value> = 1.375
#1 = 2.5
(msg,Probing starts)
(MSG,Upper case keyword)
(msgdlg,Sensor|Sensor is not configured)
(print,value #1 and #<_my_value,1> and #<_my_value,0> and #<missing>)
(log,X#<_my_value> Y#1)
(logclose)
(probeclose)
(a plain comment (with parentheses))
;msg,a semicolon comment is no command
(array,100,5,6,7)
(arrchr,200,AZ)
G0 X#100 Y#101 Z#202
(name,Setup, 1)
(dlg,X offset,2,12.5,-100,100)
(dlg,Depth,1,-3)
G0 X#<_setup-x_offset> Z#<_setup-depth>
M30
