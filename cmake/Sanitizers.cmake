# Sanitizer and fuzzer flags, applied to the whole build.
if(TAVIMOR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TAVIMOR_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=thread)
endif()

if(TAVIMOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz build needs clang: -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang")
  endif()
  # Everything is instrumented for coverage and checked by ASan and UBSan;
  # only the fuzz targets themselves link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined -g)
  add_link_options(-fsanitize=address,undefined)
  # A picture a few hundred bytes long may declare the full decode limit; allocating and
  # clearing 256 MiB for each such input would slow the fuzzers to a few runs a second.
  # The same checks against a limit of 16 MiB keep every input in the milliseconds.
  add_compile_definitions(TAVIMOR_DECODE_LIMIT_BYTES=16777216)
  # Likewise a canvas of a few million pixels handed over as an animation frame: reducing
  # it to a million pixels for every input would cost far more than decoding it. Frames
  # are reduced past 64 K pixels instead, by the same code, with a corner of 256 x 256.
  add_compile_definitions(TAVIMOR_SHOWN_PIXELS=65536 TAVIMOR_CORNER_SIDE=256)
endif()
