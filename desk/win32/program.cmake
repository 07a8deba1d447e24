# The Windows program: the life of WinMain over the Win32 window and the shared
# handlers, and the resources. One statically linked PE32 GUI program.
add_library(tavimor_program STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Program.cpp ${CMAKE_CURRENT_LIST_DIR}/Program.h
  ${CMAKE_CURRENT_LIST_DIR}/LoadFailureBox.cpp ${CMAKE_CURRENT_LIST_DIR}/LoadFailureBox.h)
target_link_libraries(tavimor_program
  PUBLIC tavimor_app tavimor_window tavimor_shell PRIVATE tavimor_warnings)

add_executable(tavimor WIN32 ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp ${CMAKE_CURRENT_LIST_DIR}/CommandLine.h ${TAVIMOR_WIN32_RESOURCES})
add_dependencies(tavimor tavimor_win32_icon)
target_link_libraries(tavimor PRIVATE tavimor_program tavimor_process tavimor_lookup tavimor_internet tavimor_text ole32
  tavimor_warnings)
target_link_options(tavimor PRIVATE -municode -mwindows -static)
# The shipped program carries no symbols (at most 2 MiB with everything linked in).
target_link_options(tavimor PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
add_test(NAME win32_program_size COMMAND sh -c
  "size=$(stat -c %s '$<TARGET_FILE:tavimor>') && echo \"tavimor.exe: $size bytes\" && [ $size -le 2097152 ]")
set_tests_properties(win32_program_size PROPERTIES LABELS win32)
set_target_properties(tavimor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/app)
add_subdirectory(${PROJECT_SOURCE_DIR}/tests/win32window ${CMAKE_BINARY_DIR}/tests/win32window)
add_subdirectory(${PROJECT_SOURCE_DIR}/tests/e2e-win32 ${CMAKE_BINARY_DIR}/tests/e2e-win32)
