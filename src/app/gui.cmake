# The windowed program. Included from this folder's CMakeLists when the
# window is built.
add_executable(quorvel ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(quorvel PRIVATE quorvel_ui quorvel_app_core quorvel_core Qt6::Widgets)
install(TARGETS quorvel RUNTIME DESTINATION bin)

# The user manual opens from the program's help when no help file is there:
# installed under share/quorvel/manual, and copied beside the program in the
# build tree so that a program started from there finds it too.
include(GNUInstallDirs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/manual/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvel/manual
        PATTERN take-screenshots EXCLUDE)
add_custom_command(TARGET quorvel POST_BUILD
                   COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/docs/manual
                           $<TARGET_FILE_DIR:quorvel>/manual
                   VERBATIM)
