#pragma once
// The single objective of a one-objective round: its number (-1 while the round has none) and the
// team that holds it (-1 nobody). The in-game commands read the number and set the holder. Main
// thread.
struct SingleObjective {
    int number = -1;
    int owner = -1;
};
extern SingleObjective g_SingleObjective;
