# Placement of a picture in a box (no Qt), and the PictureBox widget.
add_library(tavimor_placement STATIC Placement.cpp Placement.h BoxSettings.h)
target_link_libraries(tavimor_placement PRIVATE tavimor_warnings)

set(CMAKE_AUTOMOC ON)
add_library(tavimor_picturebox STATIC PictureBox.cpp PictureBox.h)
target_link_libraries(tavimor_picturebox PUBLIC Qt6::Widgets PRIVATE tavimor_warnings)
