# tavimor_warnings: the warning set every target of ours builds with.
add_library(tavimor_warnings INTERFACE)
target_compile_options(tavimor_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wnon-virtual-dtor
  -Wcast-align -Wunused -Woverloaded-virtual -Wnull-dereference -Wdouble-promotion
  -Wformat=2 -Wimplicit-fallthrough)
if(TAVIMOR_WERROR)
  target_compile_options(tavimor_warnings INTERFACE -Werror)
endif()
