; Water surface, vertex side (declaration: v0 position, three floats; v3 texture u, v and a third
; float that is never written, so only v3.xy is read).
; Reads c4-c7 (world x view x projection, transposed), c8 (the eye), c10 (up), c12-c15 (world),
; c16.x (0.4 t), c17 (scroll of the two normal-map sets), c18 (fog near, end, 1 / (end - near)),
; c20-c23 (to projective texture space), c26 (view depth row), c0.z (1).
; oPos = v0 by c4-c7; oT0 = v3.xy + c17.xy * c16.x; oT1 = v3.xy + c17.zw * c16.x;
; oT2 = oT3 = v0 by c20-c23, which divided by w is (0.5 x/w + 0.5, 0.5 - 0.5 y/w);
; oD0 = 1 - dot(normalize(c8 - world position), c10); oFog = (c18.y - view depth) * c18.z.
vs.1.1
m4x4 oPos, v0, c4
m4x4 r0, v0, c12
add r1, c8, -r0
dp3 r1.w, r1, r1
rsq r1.w, r1.w
mul r1.xyz, r1, r1.w
dp3 r2, r1, c10
add oD0, -r2, c0.z
mov r5, c16
mul r4, c17, r5.x
add oT0.xy, v3, r4.xy
add oT1.xy, v3, r4.zw
m4x4 r6, v0, c20
mov oT2, r6
mov oT3, r6
dp4 r7.z, v0, c26
add r7.z, -r7.z, c18.y
mul oFog.x, r7.z, c18.z
