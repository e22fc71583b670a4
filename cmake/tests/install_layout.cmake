# Installs a built tree into fresh prefixes as a package would, and checks where every file lands
# and what is stripped; then configures the sources without a build type and checks that this
# builds optimised. Run by CTest:
#   cmake -DSOURCE=<sources> -DBUILD=<build dir> -DWORK=<scratch dir> -DREADELF=<readelf> -P ...
foreach(var SOURCE BUILD WORK READELF)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "install_layout: ${var} is not set")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})

function(install_into prefix)
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} ${ARGN}
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE errors)
  if(failed)
    message(FATAL_ERROR "cmake --install ${ARGN} into ${prefix} failed: ${errors}")
  endif()
endfunction()

function(expect_files prefix)
  foreach(file ${ARGN})
    if(NOT EXISTS ${prefix}/${file})
      file(GLOB_RECURSE found RELATIVE ${prefix} ${prefix}/*)
      message(FATAL_ERROR "missing ${prefix}/${file}; installed: ${found}")
    endif()
  endforeach()
endfunction()

# Whether the file still carries its symbol table.
function(has_symbols file out)
  execute_process(COMMAND ${READELF} -S ${file} OUTPUT_VARIABLE sections RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "readelf could not read ${file}")
  endif()
  string(FIND "${sections}" ".symtab" at)
  if(at EQUAL -1)
    set(${out} FALSE PARENT_SCOPE)
  else()
    set(${out} TRUE PARENT_SCOPE)
  endif()
endfunction()

set(system ${WORK}/usr)
install_into(${system} --strip)
expect_files(${system} lib/clap/PolyZorbel.clap lib/lv2/PolyZorbel.lv2/PolyZorbel.so
             lib/lv2/PolyZorbel.lv2/manifest.ttl lib/lv2/PolyZorbel.lv2/plugin.ttl
             lib/lv2/PolyZorbel.lv2/presets.ttl bin/polyzorbel share/doc/polyzorbel/LICENSE
             share/doc/polyzorbel/Jost-OFL.txt share/applications/polyzorbel.desktop
             share/icons/hicolor/48x48/apps/polyzorbel.png
             share/icons/hicolor/128x128/apps/polyzorbel.png
             share/icons/hicolor/256x256/apps/polyzorbel.png)
if(EXISTS ${system}/lib64)
  message(FATAL_ERROR "nothing belongs under lib64: the plug-in folders are fixed by the formats")
endif()
foreach(binary lib/clap/PolyZorbel.clap lib/lv2/PolyZorbel.lv2/PolyZorbel.so bin/polyzorbel)
  has_symbols(${system}/${binary} stripped_has)
  if(stripped_has)
    message(FATAL_ERROR "--strip left the symbol table in ${binary}")
  endif()
endforeach()

# The desktop entry starts the standalone under the icon installed beside it, and each icon is a
# PNG of its folder's size.
file(READ ${system}/share/applications/polyzorbel.desktop entry)
foreach(line "Exec=polyzorbel play" "Icon=polyzorbel" "Categories=AudioVideo;Audio;Midi;")
  string(FIND "\n${entry}" "\n${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry has no line \"${line}\":\n${entry}")
  endif()
endforeach()
foreach(pixels 48 128 256)
  set(icon ${system}/share/icons/hicolor/${pixels}x${pixels}/apps/polyzorbel.png)
  file(READ ${icon} header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 32 16 size)  # IHDR width and height, big-endian
  math(EXPR expected "(${pixels} << 32) | ${pixels}" OUTPUT_FORMAT HEXADECIMAL)
  string(REGEX REPLACE "^0x" "" expected "${expected}")
  string(LENGTH "${expected}" digits)
  while(digits LESS 16)
    string(PREPEND expected "0")
    math(EXPR digits "${digits} + 1")
  endwhile()
  if(NOT header MATCHES "^89504e470d0a1a0a" OR NOT size STREQUAL expected)
    message(FATAL_ERROR "${icon} is not a ${pixels} x ${pixels} PNG (header ${header})")
  endif()
endforeach()

# The installed manifest names the binary beside it.
file(READ ${system}/lib/lv2/PolyZorbel.lv2/manifest.ttl manifest)
string(FIND "${manifest}" "lv2:binary <PolyZorbel.so>" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the LV2 manifest does not name PolyZorbel.so as its binary:\n${manifest}")
endif()

# Without --strip the file keeps its symbols for a debug package.
set(plain ${WORK}/plain)
install_into(${plain})
has_symbols(${plain}/lib/clap/PolyZorbel.clap plain_has)
if(NOT plain_has)
  message(FATAL_ERROR "the plug-in was stripped although --strip was not given")
endif()

# A plain configure (no build type, no preset) builds optimised.
set(plain_tree ${WORK}/configure)
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${plain_tree} -G Ninja -DBUILD_TESTING=OFF
                        -DWEFTLINE_TOOLS=OFF -DWEFTLINE_BENCH=OFF
                RESULT_VARIABLE failed OUTPUT_QUIET ERROR_VARIABLE errors)
if(failed)
  message(FATAL_ERROR "a plain configure failed: ${errors}")
endif()
file(STRINGS ${plain_tree}/CMakeCache.txt build_type REGEX "^CMAKE_BUILD_TYPE:")
if(NOT build_type MATCHES ":STRING=Release$")
  message(FATAL_ERROR "a configure without a build type chose \"${build_type}\", not Release")
endif()
file(REMOVE_RECURSE ${WORK})
