# tavimor_shell: opening addresses and starting programs on a freedesktop system (no Qt).
add_library(tavimor_shell STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Shell.h
  ${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.h
  ${CMAKE_CURRENT_LIST_DIR}/DesktopEntry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ProcessStart.h
  ${CMAKE_CURRENT_LIST_DIR}/ProcessStart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/XdgShell.h
  ${CMAKE_CURRENT_LIST_DIR}/XdgShell.cpp)
target_link_libraries(tavimor_shell PRIVATE tavimor_warnings)
