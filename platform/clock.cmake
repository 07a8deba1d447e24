# tavimor_localclock: the local wall clock (no Qt).
add_library(tavimor_localclock STATIC
  ${CMAKE_CURRENT_LIST_DIR}/DateTime.h
  ${CMAKE_CURRENT_LIST_DIR}/LocalClock.h
  ${CMAKE_CURRENT_LIST_DIR}/LocalClock.cpp)
target_link_libraries(tavimor_localclock PRIVATE tavimor_warnings)
