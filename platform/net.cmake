# tavimor_internet: the internet client layer over libcurl (no Qt).
add_library(tavimor_internet STATIC
  ${CMAKE_CURRENT_LIST_DIR}/InternetApi.h
  ${CMAKE_CURRENT_LIST_DIR}/ProcessInternet.h
  ${CMAKE_CURRENT_LIST_DIR}/CurlProcessInternet.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HeaderText.h
  ${CMAKE_CURRENT_LIST_DIR}/InternetCurl.h
  ${CMAKE_CURRENT_LIST_DIR}/InternetCurl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InternetTransfer.h
  ${CMAKE_CURRENT_LIST_DIR}/InternetTransfer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InternetUrl.h
  ${CMAKE_CURRENT_LIST_DIR}/InternetUrl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EscapeUnsafeBytes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InternetRedirect.h
  ${CMAKE_CURRENT_LIST_DIR}/InternetRedirect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CurlLibrary.h
  ${CMAKE_CURRENT_LIST_DIR}/CurlLibrary.cpp)
# libcurl's headers only: the library itself is loaded at the first download.
target_include_directories(tavimor_internet PUBLIC $<TARGET_PROPERTY:CURL::libcurl,INTERFACE_INCLUDE_DIRECTORIES>)
target_link_libraries(tavimor_internet PUBLIC ${CMAKE_DL_LIBS} PRIVATE tavimor_warnings)
