# The PictureBox widget and what turns decoded pixels into the Qt images it draws.
add_library(tavimor_picturebox STATIC
  PictureBox.cpp PictureBox.h
  PictureImage.cpp PictureImage.h
  ShownPicture.cpp ShownPicture.h
  BoxDecoders.cpp BoxDecoders.h)
set_target_properties(tavimor_picturebox PROPERTIES AUTOMOC ON)
target_link_libraries(tavimor_picturebox
  PUBLIC Qt6::Widgets tavimor_decode tavimor_animation
  PRIVATE tavimor_gif tavimor_warnings)
