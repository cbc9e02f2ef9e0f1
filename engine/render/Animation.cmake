# The animation part of engine_render: controllers, clips and the Animator
# component. Included by engine/render/CMakeLists.txt.
target_sources(engine_render PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/AnimationClip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/AnimatorController.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Animator.cpp
)
