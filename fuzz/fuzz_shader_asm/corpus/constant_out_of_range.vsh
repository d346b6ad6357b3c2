vs.1.1
mov oPos, c96
