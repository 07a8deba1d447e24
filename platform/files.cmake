# tavimor_files: the file functions over POSIX (no Qt).
add_library(tavimor_files STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Files.h
  ${CMAKE_CURRENT_LIST_DIR}/PosixFiles.h
  ${CMAKE_CURRENT_LIST_DIR}/PosixFiles.cpp)
target_link_libraries(tavimor_files PRIVATE tavimor_warnings)

# tavimor_filenames: file names between code page 936, Qt and the file system.
add_library(tavimor_filenames STATIC
  ${CMAKE_CURRENT_LIST_DIR}/FileNames.h
  ${CMAKE_CURRENT_LIST_DIR}/FileNames.cpp)
target_link_libraries(tavimor_filenames PUBLIC Qt6::Core PRIVATE tavimor_text tavimor_warnings)

# tavimor_savedialog: the save-file dialog (Qt Widgets).
add_library(tavimor_savedialog STATIC
  ${CMAKE_CURRENT_LIST_DIR}/SaveFileRequest.h
  ${CMAKE_CURRENT_LIST_DIR}/SaveFileDialog.h
  ${CMAKE_CURRENT_LIST_DIR}/SaveFileDialog.cpp)
target_link_libraries(tavimor_savedialog PUBLIC Qt6::Widgets
  PRIVATE tavimor_filenames tavimor_text tavimor_warnings)
