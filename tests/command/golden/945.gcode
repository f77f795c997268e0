O<Vantrello> if[#<_coord_x_en_dlg> GT 0]
  G92.1 X[#<_coord_x_dlg>]
O<Vantrello> endif
O<Vantrello> if[#<_coord_y_en_dlg> GT 0]
  G92.1 Y[#<_coord_y_dlg>]
O<Vantrello> endif
O<Vantrello> if[#<_coord_z_en_dlg> GT 0]
  G92.1 Z[#<_coord_z_dlg>]
O<Vantrello> endif
O<Vantrello> if[#<_coord_a_en_dlg> GT 0]
  G92.1 A[#<_coord_a_dlg>]
O<Vantrello> endif
O<Vantrello> if[#<_coord_b_en_dlg> GT 0]
  G92.1 B[#<_coord_b_dlg>]
O<Vantrello> endif
O<Vantrello> if[#<_coord_c_en_dlg> GT 0]
  G92.1 C[#<_coord_c_dlg>]
O<Vantrello> endif
O<Vantrello> if[#<_coord_u_en_dlg> GT 0]
  G92.1 U[#<_coord_u_dlg>]
O<Vantrello> endif
O<Vantrello> if[#<_coord_v_en_dlg> GT 0]
  G92.1 V[#<_coord_v_dlg>]
O<Vantrello> endif
O<Vantrello> if[#<_coord_w_en_dlg> GT 0]
  G92.1 W[#<_coord_w_dlg>]
O<Vantrello> endif
