vs.1.1
def c0, 1e39, 0, 0, 0
mov oPos, c0
