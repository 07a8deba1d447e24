# The application's default font: fontconfig's choice for Chinese text.
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
add_library(tavimor_font STATIC ${CMAKE_CURRENT_LIST_DIR}/DefaultFont.cpp ${CMAKE_CURRENT_LIST_DIR}/DefaultFont.h)
target_link_libraries(tavimor_font PUBLIC Qt6::Widgets PRIVATE PkgConfig::FONTCONFIG tavimor_warnings)

