# The interface module: widgets and the event system (headless), plus a GL backend for drawing.
set(SP_MODULE_DEPS stb PkgConfig::EPOXY platform_input platform_render platform_physics)

# The default interface font, copied into the build at configure time (no font file is kept in
# the repository). A rounded face suits the game; DejaVu is the fallback everywhere.
# It goes to <build>/fonts, not <build>/assets/fonts: a <build>/assets folder would make
# Assets::Root() of every binary in <build>/bin resolve there, where no scenes are. The UI looks
# in <assets>/fonts first, then in <build>/fonts, then in the system font folders.
set(SP_UI_FONT "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf" CACHE FILEPATH
    "TrueType font the interface uses by default (tools/install-deps.sh installs it)")
set(_sp_ui_font "${SP_UI_FONT}")
if(NOT EXISTS "${_sp_ui_font}")
  message(WARNING "SP_UI_FONT ${_sp_ui_font} not found; falling back to DejaVu Sans Bold")
  set(_sp_ui_font "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
endif()
if(EXISTS "${_sp_ui_font}")
  file(COPY "${_sp_ui_font}" DESTINATION "${CMAKE_BINARY_DIR}/fonts")
else()
  message(WARNING "no interface font found (${_sp_ui_font}); texts will not be drawn")
endif()
get_filename_component(_sp_ui_font_name "${_sp_ui_font}" NAME)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/font.cpp PROPERTIES COMPILE_DEFINITIONS
  "SP_UI_FONT_NAME=\"${_sp_ui_font_name}\";SP_UI_FONT_PATH=\"${_sp_ui_font}\";SP_UI_BUILD_FONT_DIR=\"${CMAKE_BINARY_DIR}/fonts\"")
