# The windowed program. Included from this folder's CMakeLists when the
# window is built.
add_executable(quorvel ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(quorvel PRIVATE quorvel_ui quorvel_app_core quorvel_core Qt6::Widgets)
install(TARGETS quorvel RUNTIME DESTINATION bin)
