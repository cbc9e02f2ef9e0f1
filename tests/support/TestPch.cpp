// Nothing of its own: the library that carries the test programs' shared
// precompiled header (tests/CMakeLists.txt).
