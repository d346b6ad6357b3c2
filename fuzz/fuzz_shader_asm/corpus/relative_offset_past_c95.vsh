vs.1.1
mov a0.x, c0.x
mov oPos, c[a0.x + 96]
