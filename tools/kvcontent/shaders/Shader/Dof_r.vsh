; Depth-of-field composite, vertex side (declaration B: v0 position, v2 texture set).
; Reads v0 and v2. oPos = v0; oT0-oT3 = v2 (sharp, small blur, large blur, depth target).
vs.1.1
mov oPos, v0
mov oT0, v2
mov oT1, v2
mov oT2, v2
mov oT3, v2
