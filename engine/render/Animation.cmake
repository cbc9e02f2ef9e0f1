# The animation part of engine_render: controllers, clips and the Animator
# component. Included by engine/render/CMakeLists.txt.
target_sources(engine_render PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AnimationClip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnimatorController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Animator.cpp
)
# Controllers are JSON files and name methods through the component registry.
target_link_libraries(engine_render PUBLIC engine_scene PRIVATE nlohmann_json::nlohmann_json)
