# GIF animation with no Qt: the animator that plays a GIF's images onto a canvas, the
# player whose worker thread drives it, its clock, and loading GIF bytes for a box.
add_library(tavimor_gif STATIC
  animation/GifAnimator.cpp animation/GifAnimator.h
  animation/GifPlayer.cpp animation/GifPlayer.h
  animation/AnimationClock.h
  animation/SteadyClock.cpp animation/SteadyClock.h
  animation/LoadGif.cpp animation/LoadGif.h)
find_package(Threads REQUIRED)
target_link_libraries(tavimor_gif PUBLIC tavimor_decode tavimor_animation Threads::Threads
  PRIVATE tavimor_warnings)
