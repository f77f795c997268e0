M70
G90 G15
O<Vantrello> if[#<_coord_x_en_dlg> GT 0]
#<x> = #<_coord_x_dlg>
O<Vantrello> else
#<x> = #<_x>
O<Vantrello> endif
O<Vantrello> if[#<_coord_y_en_dlg> GT 0]
#<y> = #<_coord_y_dlg>
O<Vantrello> else
#<y> = #<_y>
O<Vantrello> endif
O<Vantrello> if[#<_coord_z_en_dlg> GT 0]
#<z> = #<_coord_z_dlg>
O<Vantrello> else
#<z> = #<_z>
O<Vantrello> endif
O<Vantrello> if[#<_coord_a_en_dlg> GT 0]
#<a> = #<_coord_a_dlg>
O<Vantrello> else
#<a> = #<_a>
O<Vantrello> endif
O<Vantrello> if[#<_coord_b_en_dlg> GT 0]
#<b> = #<_coord_b_dlg>
O<Vantrello> else
#<b> = #<_b>
O<Vantrello> endif
O<Vantrello> if[#<_coord_c_en_dlg> GT 0]
#<c> = #<_coord_c_dlg>
O<Vantrello> else
#<c> = #<_c>
O<Vantrello> endif
O<Vantrello> if[#<_coord_u_en_dlg> GT 0]
#<u> = #<_coord_u_dlg>
O<Vantrello> else
#<u> = #<_u>
O<Vantrello> endif
O<Vantrello> if[#<_coord_v_en_dlg> GT 0]
#<v> = #<_coord_v_dlg>
O<Vantrello> else
#<v> = #<_v>
O<Vantrello> endif
O<Vantrello> if[#<_coord_w_en_dlg> GT 0]
#<w> = #<_coord_w_dlg>
O<Vantrello> else
#<w> = #<_w>
O<Vantrello> endif
G00 X#<x> Y#<y> Z#<z> A#<a> B#<b> C#<c> U#<u> V#<v> W#<w>
M72
