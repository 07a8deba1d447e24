# Code page 936 texts <-> Qt strings.
add_library(tavimor_text STATIC Cp936.cpp Cp936.h)
target_link_libraries(tavimor_text PUBLIC Qt6::Core PRIVATE tavimor_warnings)
