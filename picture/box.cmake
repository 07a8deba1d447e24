# Placement of a picture in a box (no Qt), and the PictureBox widget.
add_library(tavimor_placement STATIC Placement.cpp Placement.h BoxSettings.h)
target_link_libraries(tavimor_placement PRIVATE tavimor_warnings)

if(NOT TAVIMOR_FUZZ)
  add_library(tavimor_picturebox STATIC
    PictureBox.cpp PictureBox.h
    PictureImage.cpp PictureImage.h
    ShownPicture.cpp ShownPicture.h
    BoxDecoders.cpp BoxDecoders.h BoxAnimation.h)
  set_target_properties(tavimor_picturebox PROPERTIES AUTOMOC ON)
  target_link_libraries(tavimor_picturebox
    PUBLIC Qt6::Widgets tavimor_placement tavimor_picture
    PRIVATE tavimor_warnings)
endif()
