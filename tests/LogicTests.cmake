# The logic's Qt-free tests as the builds without the Qt desk run them: the Windows
# build under Wine (tests/win32) and the build with no desk, 32-bit x86 under qemu-i386
# (cmake/DeskNone.cmake). The same sources the Linux build runs in tests/*/.
# The including file defines add_logic_tests(name TIMEOUT seconds SOURCES ... LIBRARIES ...),
# which makes the program and its tests as that build runs them.
set(logicTests ${PROJECT_SOURCE_DIR}/tests)

# Sizes and ranges of outside bytes, at 32 and 64 bits.
add_logic_tests(bytes_tests TIMEOUT 60
  SOURCES ${logicTests}/bytes/CheckedSizeTest.cpp
  LIBRARIES tavimor_bytes)

# What caps a child process's address space and reads /proc is POSIX only.
set(decoderSources RecognitionTest.cpp BmpDecodeTest.cpp JpegDecodeTest.cpp IconDecodeTest.cpp
  PcxDecodeTest.cpp SizeLimitTest.cpp PngImageDataTest.cpp PngUnfilterTest.cpp)
if(UNIX)
  list(APPEND decoderSources PngDecodeTest.cpp HostileInputTest.cpp)
endif()
list(TRANSFORM decoderSources PREPEND ${logicTests}/decoders/)
add_logic_tests(decoder_tests TIMEOUT 300
  SOURCES ${decoderSources}
  LIBRARIES tavimor_decode tavimor_fixtures PNG::PNG)

add_logic_tests(png_memory_tests TIMEOUT 300
  SOURCES ${logicTests}/decoders/PngMemoryTest.cpp ${logicTests}/decoders/CountingAllocator.cpp
  LIBRARIES tavimor_decode tavimor_fixtures)

# Each format's largest picture in a child process with its memory capped and measured
# (POSIX; an address-space cap means nothing under a sanitizer's shadow memory). Under
# qemu's user mode the guest is given the 2 GiB of address space the shipped 32-bit
# Windows program has (qemu keeps no RLIMIT_AS cap of its own).
if(UNIX AND NOT TAVIMOR_SANITIZE AND NOT TAVIMOR_TSAN)
  add_logic_tests(largest_picture_tests TIMEOUT 600
    SOURCES ${logicTests}/decoders/LargestPictureTest.cpp
    LIBRARIES tavimor_boxdecoders tavimor_fixtures
    PROPERTIES ENVIRONMENT QEMU_RESERVED_VA=0x80000000 RUN_SERIAL TRUE)
endif()

add_logic_tests(gif_tests TIMEOUT 120
  SOURCES ${logicTests}/gif/GifLzwTest.cpp ${logicTests}/gif/GifReadTest.cpp
          ${logicTests}/gif/GifAnimatorTest.cpp ${logicTests}/gif/GifPlayerTest.cpp
  LIBRARIES tavimor_gif tavimor_fixtures)

# The fake internet layer answers the address calls with the platform's own parser:
# WinINet's on Windows (tests/win32/WinInetUrlText.cpp), libcurl's elsewhere (the
# internet layer's own). The program options and the view's texts (iconv) are POSIX only.
set(lookupSources ${logicTests}/lookup/FakeInternet.cpp ${logicTests}/lookup/DownloadAlgorithmTest.cpp)
if(WIN32)
  list(APPEND lookupSources ${logicTests}/win32/WinInetUrlText.cpp)
else()
  list(APPEND lookupSources ${logicTests}/lookup/ProgramOptionsTest.cpp
                            ${logicTests}/lookup/ViewPictureTest.cpp)
endif()
add_logic_tests(lookup_tests TIMEOUT 120
  SOURCES ${lookupSources}
  LIBRARIES tavimor_lookup)

add_logic_tests(save_logic_tests TIMEOUT 60
  SOURCES ${logicTests}/save/SaveDialogRequestTest.cpp ${logicTests}/save/WriteBytesRulesTest.cpp
  LIBRARIES tavimor_save)

add_logic_tests(text_tests TIMEOUT 60
  SOURCES ${logicTests}/clock/FormatDateTimeTest.cpp ${logicTests}/window/NormalizeIntegerTextTest.cpp
          ${logicTests}/link/OpenLinkTest.cpp
  LIBRARIES tavimor_clock tavimor_normalize tavimor_link)
