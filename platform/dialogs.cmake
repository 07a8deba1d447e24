# tavimor_dialogs: the message box (Qt Widgets).
add_library(tavimor_dialogs STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MessageBox.h
  ${CMAKE_CURRENT_LIST_DIR}/MessageBox.cpp)
target_link_libraries(tavimor_dialogs PUBLIC Qt6::Widgets PRIVATE tavimor_warnings)
