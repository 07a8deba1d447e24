# tavimor_internet: the internet client layer over libcurl (no Qt).
add_library(tavimor_internet STATIC
  ${CMAKE_CURRENT_LIST_DIR}/InternetApi.h
  ${CMAKE_CURRENT_LIST_DIR}/HeaderText.h
  ${CMAKE_CURRENT_LIST_DIR}/InternetCurl.h
  ${CMAKE_CURRENT_LIST_DIR}/InternetCurl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InternetTransfer.h
  ${CMAKE_CURRENT_LIST_DIR}/InternetTransfer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InternetUrl.h
  ${CMAKE_CURRENT_LIST_DIR}/InternetUrl.cpp)
target_link_libraries(tavimor_internet PUBLIC CURL::libcurl PRIVATE tavimor_warnings)
