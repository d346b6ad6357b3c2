// Nothing to compile: the precompiled headers of a build are made beside this file, and every
// target that shares them takes them from its target (cmake/KvFunctions.cmake).
