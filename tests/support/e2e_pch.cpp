// Compiles the test programs' shared precompiled headers (see CMakeLists.txt); it defines
// nothing of its own.
