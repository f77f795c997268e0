(runs in place of M100: _lastm holds the code, _lastm_p, _lastm_q and _lastm_r its words)
G0 X[#<_lastm_p> * 10] Z#<_lastm_q>
#40 = #<_lastm>
#41 = exists[#<_lastm_r>]
