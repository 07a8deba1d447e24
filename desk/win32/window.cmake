# The Win32 window desk: the main window and its controls, the picture box's drawing,
# the message box and the save-file dialog, and the program's resources.
set(deskWin32Dir ${CMAKE_CURRENT_LIST_DIR})
add_library(tavimor_window STATIC
  ${deskWin32Dir}/BlockingCall.cpp ${PROJECT_SOURCE_DIR}/platform/BlockingCall.h
  ${deskWin32Dir}/BoxPainter.cpp ${deskWin32Dir}/BoxPainter.h
  ${deskWin32Dir}/DrawnControl.cpp ${deskWin32Dir}/DrawnControl.h
  ${deskWin32Dir}/GdiHandles.h
  ${deskWin32Dir}/IntervalTimer.cpp ${deskWin32Dir}/IntervalTimer.h
  ${deskWin32Dir}/LinkLabel.cpp ${deskWin32Dir}/LinkLabel.h
  ${deskWin32Dir}/MainWindow.cpp ${deskWin32Dir}/MainWindow.h
  ${deskWin32Dir}/MessageBox.cpp
  ${deskWin32Dir}/NumberEdit.cpp ${deskWin32Dir}/NumberEdit.h
  ${deskWin32Dir}/PictureBox.cpp ${deskWin32Dir}/PictureBox.h
  ${deskWin32Dir}/PlatformControl.cpp ${deskWin32Dir}/PlatformControl.h
  ${deskWin32Dir}/SaveFileDialog.cpp ${deskWin32Dir}/SaveFileDialog.h
  ${deskWin32Dir}/SleepingClock.cpp ${deskWin32Dir}/SleepingClock.h
  ${deskWin32Dir}/TextLabel.cpp ${deskWin32Dir}/TextLabel.h)
target_compile_definitions(tavimor_window PUBLIC
  TAVIMOR_DESK_WIN32 UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX)
target_link_libraries(tavimor_window
  PUBLIC tavimor_boxdecoders tavimor_decode tavimor_animation tavimor_gif tavimor_normalize tavimor_link
         tavimor_text comctl32 comdlg32 gdi32 user32
  PRIVATE tavimor_warnings)

# The program's icon file, drawn at build time by the icon generator built for this
# machine (the cross compiler's programs cannot run here).
find_program(TAVIMOR_HOST_CXX NAMES g++ c++ REQUIRED)
set(iconDir ${PROJECT_SOURCE_DIR}/ui/icon)
set(TAVIMOR_WIN32_ICON_FILE ${CMAKE_CURRENT_BINARY_DIR}/tavimor.ico)
add_custom_command(
  OUTPUT ${TAVIMOR_WIN32_ICON_FILE} ${CMAKE_CURRENT_BINARY_DIR}/ProgramIconData.cpp
  COMMAND ${TAVIMOR_HOST_CXX} -std=c++20 -O1 -I${PROJECT_SOURCE_DIR}
          ${iconDir}/GenerateIcon.cpp ${iconDir}/IconArt.cpp ${iconDir}/IconFileWriter.cpp
          -o ${CMAKE_CURRENT_BINARY_DIR}/tavimor_icon_generate_host
  COMMAND ${CMAKE_CURRENT_BINARY_DIR}/tavimor_icon_generate_host
          ${TAVIMOR_WIN32_ICON_FILE} ${CMAKE_CURRENT_BINARY_DIR}/ProgramIconData.cpp
  DEPENDS ${iconDir}/GenerateIcon.cpp ${iconDir}/IconArt.cpp ${iconDir}/IconFileWriter.cpp
          ${iconDir}/IconArt.h ${iconDir}/IconFileWriter.h
  COMMENT "Drawing the program icon with a generator built for this machine")
add_custom_target(tavimor_win32_icon DEPENDS ${TAVIMOR_WIN32_ICON_FILE})

# The manifest names the processor the program is built for: a 64-bit program asking
# for the x86 common controls would get the old ones (no Ctrl+A in its edit boxes).
set(manifestArchitecture x86)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(manifestArchitecture amd64)
endif()
set(TAVIMOR_WIN32_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/tavimor.manifest)
configure_file(${deskWin32Dir}/tavimor.manifest.in ${TAVIMOR_WIN32_MANIFEST} @ONLY)
configure_file(${deskWin32Dir}/tavimor.rc.in ${CMAKE_CURRENT_BINARY_DIR}/tavimor.rc @ONLY)
set(TAVIMOR_WIN32_RESOURCES ${CMAKE_CURRENT_BINARY_DIR}/tavimor.rc CACHE INTERNAL
    "the program's resource script")
set_source_files_properties(${TAVIMOR_WIN32_RESOURCES} PROPERTIES
  OBJECT_DEPENDS "${TAVIMOR_WIN32_ICON_FILE};${TAVIMOR_WIN32_MANIFEST}")
