# Animation tests, added to the render module's test program.
target_sources(test_engine_render PRIVATE ${CMAKE_CURRENT_LIST_DIR}/AnimatorTest.cpp)
