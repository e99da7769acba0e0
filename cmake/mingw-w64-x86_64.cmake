# Cross build for Windows x64 with the mingw-w64 compiler (Debian packages
# g++-mingw-w64-x86-64 and binutils-mingw-w64-x86-64). Use with
#   cmake -S . -B build-windows -G Ninja \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KAVRIX_MINGW_TRIPLE x86_64-w64-mingw32)
# The POSIX-threads flavour when installed: its C++ runtime has std::thread,
# which the stand-in host's concurrent evaluation needs.
foreach(lang C CXX)
  if(lang STREQUAL "C")
    set(driver gcc)
  else()
    set(driver g++)
  endif()
  find_program(KAVRIX_MINGW_${lang} NAMES ${KAVRIX_MINGW_TRIPLE}-${driver}-posix
                                          ${KAVRIX_MINGW_TRIPLE}-${driver} REQUIRED)
  set(CMAKE_${lang}_COMPILER ${KAVRIX_MINGW_${lang}})
endforeach()
find_program(CMAKE_RC_COMPILER NAMES ${KAVRIX_MINGW_TRIPLE}-windres)
find_program(KAVRIX_OBJDUMP NAMES ${KAVRIX_MINGW_TRIPLE}-objdump)

set(CMAKE_FIND_ROOT_PATH /usr/${KAVRIX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config must not offer the build machine's libraries to
# the Windows targets: only .pc files of the cross sysroot count.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${KAVRIX_MINGW_TRIPLE}/lib/pkgconfig)
set(ENV{PKG_CONFIG_SYSROOT_DIR} /usr/${KAVRIX_MINGW_TRIPLE})

# Programs built here run under Wine.
find_program(KAVRIX_WINE NAMES wine64 wine)
if(KAVRIX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KAVRIX_WINE})
endif()
