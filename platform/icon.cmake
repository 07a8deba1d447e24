# The icon maker: an icon (size and 0xAARRGGBB pixels with their transparency) from
# one image of an ICO or CUR file. DIB images are read here; PNG images go through
# Qt's image reader, so only this target links Qt6::Gui.
add_library(tavimor_icon STATIC IconMaker.cpp IconMaker.h PngImage.cpp PngImage.h)
target_include_directories(tavimor_icon PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tavimor_icon PRIVATE Qt6::Gui tavimor_warnings)
