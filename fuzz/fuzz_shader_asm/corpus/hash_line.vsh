#include "x.vsh"
vs.1.1
mov oPos, v0
