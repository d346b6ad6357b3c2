; Glare passes (bright pass, bloom, streaks, after-image), vertex side (declaration A).
; Reads v0, v2 and c0-c3, the offsets of the four neighbour samples in texture units.
; oPos = v0 (w reads 1); oT0 = v2, the centre; oTn = v2 + c(n-1) for n = 1..4.
vs.1.1
mov oPos, v0
mov oT0, v2
add oT1, v2, c0
add oT2, v2, c1
add oT3, v2, c2
add oT4, v2, c3
