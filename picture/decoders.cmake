# Still picture decoders, format recognition and dispatch: no Qt. The icon maker they
# hand ICO and CUR images to lives in platform/ (tavimor_icon).
add_library(tavimor_picture STATIC
  CheckedSize.h LittleEndian.h DecodedPicture.h
  Recognition.cpp Recognition.h
  DecodeStill.cpp DecodeStill.h
  DecodeJpeg.cpp DecodeJpeg.h
  DecodeBmp.cpp DecodeBmp.h
  DecodeIcon.cpp DecodeIcon.h
  DecodePcx.cpp DecodePcx.h
  IconDirectory.cpp IconDirectory.h)
target_include_directories(tavimor_picture PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tavimor_picture PUBLIC tavimor_icon PRIVATE JPEG::JPEG tavimor_warnings)
