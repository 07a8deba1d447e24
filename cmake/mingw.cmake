# Cross-compiling for Windows with mingw-w64, for the processor the including
# toolchain file names in mingwPrefix. The -posix compilers carry std::thread and
# std::mutex; the -win32 ones do not.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${mingwPrefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingwPrefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingwPrefix}-windres)
set(CMAKE_ASM_NASM_COMPILER nasm)

# Libraries and headers come from TAVIMOR_CROSS_ROOT (the libraries cross-built
# into the build folder) and then from the mingw-w64 root; programs from the
# build machine.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TAVIMOR_CROSS_ROOT)
set(CMAKE_FIND_ROOT_PATH ${TAVIMOR_CROSS_ROOT} /usr/${mingwPrefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
