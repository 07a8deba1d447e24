# 64-bit Windows: the same program for machines that run only 64-bit Wine.
set(mingwPrefix x86_64-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw.cmake)
