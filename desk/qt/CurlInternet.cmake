# tavimor_internet: the internet client over libcurl (no Qt), for the Qt desk and for
# the build with no desk (cmake/DeskNone.cmake), whose lookup tests parse addresses with it.
set(curlDir ${CMAKE_CURRENT_LIST_DIR})
add_library(tavimor_internet STATIC
  ${curlDir}/CurlProcessInternet.cpp
  ${curlDir}/CurlInternet.cpp ${curlDir}/CurlInternet.h
  ${curlDir}/CurlTransfer.cpp ${curlDir}/CurlTransfer.h
  ${curlDir}/CurlAddress.cpp
  ${curlDir}/CurlLibrary.cpp ${curlDir}/CurlLibrary.h
  ${curlDir}/CurlShare.cpp ${curlDir}/CurlShare.h
  $<TARGET_OBJECTS:tavimor_http>)
# libcurl's headers only: the library itself is loaded at the first download.
target_include_directories(tavimor_internet PUBLIC $<TARGET_PROPERTY:CURL::libcurl,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(tavimor_internet PUBLIC ${CMAKE_DL_LIBS} PRIVATE tavimor_warnings)
