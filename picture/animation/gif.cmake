# GIF animation with no Qt: the animator that plays a GIF's images onto a canvas.
add_library(tavimor_gif STATIC
  animation/GifAnimator.cpp animation/GifAnimator.h)
target_link_libraries(tavimor_gif PUBLIC tavimor_decode PRIVATE tavimor_warnings)
