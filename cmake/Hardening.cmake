# Hardening for the programs we ship: the program reads pictures from the network.
# On Linux the flags Debian's dpkg-buildflags gives (hardening=+all): stack protector,
# fortified C library calls, format-string errors, RELRO with immediate binding, PIE.
# On Windows: ASLR (dynamic base, high entropy on 64-bit) and DEP.
# The sanitizer, ThreadSanitizer and fuzz builds go without: their run-time libraries
# replace the same calls (_FORTIFY_SOURCE and ASan's interceptors clash).
option(TAVIMOR_HARDEN "Build with the hardening flags (off only to measure what they cost)" ON)
if(NOT TAVIMOR_HARDEN OR TAVIMOR_SANITIZE OR TAVIMOR_TSAN OR TAVIMOR_FUZZ)
  return()
endif()

if(WIN32 OR MINGW)
  add_link_options(-Wl,--dynamicbase -Wl,--nxcompat)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    add_link_options(-Wl,--high-entropy-va)
  endif()
  return()
endif()

include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# The C library checks buffer sizes only where the compiler optimises; a Debug build
# would also be told so by a #warning that -Werror turns into a failure.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro -Wl,-z,now)
