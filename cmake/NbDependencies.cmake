# Third-party libraries, all from Debian packages (scripts/install-deps.sh installs them).

find_package(wxWidgets 3.2 REQUIRED COMPONENTS gl core base)
find_package(OpenGL REQUIRED)
find_package(ZLIB REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SNDFILE REQUIRED IMPORTED_TARGET sndfile)
pkg_check_modules(MPEG2 REQUIRED IMPORTED_TARGET libmpeg2 libmpeg2convert)
pkg_check_modules(XRANDR REQUIRED IMPORTED_TARGET x11 xrandr)

# One imported target for the toolkit, so that libraries say what they use in one word.
if(NOT TARGET nb::wx)
  add_library(nb_wx INTERFACE)
  add_library(nb::wx ALIAS nb_wx)
  target_link_libraries(nb_wx INTERFACE ${wxWidgets_LIBRARIES} OpenGL::GL)
  target_include_directories(nb_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
  target_compile_definitions(nb_wx INTERFACE ${wxWidgets_DEFINITIONS})
  separate_arguments(_nb_wx_cxx_flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
  target_compile_options(nb_wx INTERFACE ${_nb_wx_cxx_flags})
endif()
