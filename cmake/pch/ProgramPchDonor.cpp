// Nothing to run: the precompiled headers that programs share are made beside this file, and every
// program that shares them takes them from its target (fuzz/CMakeLists.txt).
int main() { return 0; }
