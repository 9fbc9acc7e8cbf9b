# The glyphs of buttons and tool bars come from an icon theme Debian ships
# (scripts/install-deps.sh installs it), copied when the build is configured
# into a Qt resource of TARGET, so that the program looks the same on every
# desktop. TABLE names the icons; it goes into the resource too, and the
# program fills its glyph lists from it.
set(PICTORA_ICON_THEME /usr/share/icons/breeze CACHE PATH "Icon theme the glyphs are copied from")

function(pictora_glyphs target table)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} _lines REGEX "^[^#]")
  set(_out ${CMAKE_BINARY_DIR}/glyphs)
  set(_files)
  foreach(_line IN LISTS _lines)
    string(REGEX REPLACE "[ \t]+" ";" _fields "${_line}")
    list(LENGTH _fields _n)
    if(_n LESS 3)
      continue()
    endif()
    list(GET _fields 2 _name)
    if("${_out}/${_name}.svg" IN_LIST _files)
      continue()
    endif()
    file(GLOB _found ${PICTORA_ICON_THEME}/*/22/${_name}.svg)
    if(NOT _found)
      message(FATAL_ERROR "Icon \"${_name}\" not found in ${PICTORA_ICON_THEME}: "
        "run scripts/install-deps.sh (breeze-icon-theme)")
    endif()
    list(GET _found 0 _src)
    # Many icons of the theme are links; the copy holds the picture itself.
    configure_file(${_src} ${_out}/${_name}.svg COPYONLY)
    list(APPEND _files ${_out}/${_name}.svg)
  endforeach()
  configure_file(${table} ${_out}/Glyphs.tsv COPYONLY)
  list(APPEND _files ${_out}/Glyphs.tsv)
  qt_add_resources(${target} pictora_glyphs PREFIX /glyphs BASE ${_out} FILES ${_files})
endfunction()
