vs.1.1
mov oPos, v0
foo r0, v0
