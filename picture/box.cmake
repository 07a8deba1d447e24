# The PictureBox widget (Qt).
set(CMAKE_AUTOMOC ON)
add_library(tavimor_picturebox STATIC PictureBox.cpp PictureBox.h)
target_link_libraries(tavimor_picturebox PUBLIC Qt6::Widgets PRIVATE tavimor_warnings)
