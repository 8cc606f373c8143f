# Debian's JUCE leaves out its bundled image and zip libraries. On Linux its
# own CMake support links the system's; for Windows they come from the mingw
# sysroot (zlib) and the dependency folder (libpng, libjpeg), statically.
find_package(ZLIB REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)

add_library(tamsio_juce_image_libraries INTERFACE)
target_link_libraries(tamsio_juce_image_libraries INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
