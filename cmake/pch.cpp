// Compiles the libraries' shared precompiled headers (cmake/tessarine.cmake); it defines nothing of
// its own.
