// Compiles the end-to-end programs' shared precompiled header (see CMakeLists.txt); it defines
// nothing of its own.
