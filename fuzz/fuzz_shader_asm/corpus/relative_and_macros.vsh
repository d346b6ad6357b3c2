vs.1.1
mov a0.x, c0.x
m4x4 oPos, v0, c[a0.x + 4]
lit r1, v1
expp r2, v1.x
logp r3, v1.y
mov oD0, r1
