; Gaussian passes, vertex side (declaration B: v0 position, v2 texture set).
; Reads v0, v2 and c1-c4, the sample offsets in texture units (c0 and c5 are set to 0 and unread).
; oPos = v0; oTn = v2 + c(n+1) for n = 0..3.
vs.1.1
mov oPos, v0
add oT0, v2, c1
add oT1, v2, c2
add oT2, v2, c3
add oT3, v2, c4
