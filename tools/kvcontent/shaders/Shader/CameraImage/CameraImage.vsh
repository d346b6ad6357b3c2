; Camera image, vertex side (declaration A: v0 position, v2 texture set, v3 unused).
; Reads v0, v2 and c0-c2, three horizontal sample offsets in texture units.
; oPos = v0; oTn = v2 + cn for n = 0..2.
vs.1.1
mov oPos, v0
add oT0, v2, c0
add oT1, v2, c1
add oT2, v2, c2
