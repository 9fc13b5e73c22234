# The program's code is one static library per folder, lk_<folder>, in
# layers that depend one way (X <-- Y: Y uses X):
#
#   base <-- forms <-- torrent <------------------ app
#    ^         ^                                    |
#    |         +---- webview <-- bridge <-- desktop <-+
#    +-- resources <---+
#
# A layer's sources see the headers of their own folder and of the layers
# below it (through a folder of links made at configure time), and nothing
# else: an include that points up or sideways does not compile.
#
# lk_add_layer(<folder> [USES <folders below>] [LIBRARIES <system libraries>]
#              [EXCLUDE <file names of the folder that are not part of it>])
function(lk_add_layer folder)
  cmake_parse_arguments(layer "" "" "USES;LIBRARIES;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  foreach(excluded ${layer_EXCLUDE})
    list(REMOVE_ITEM sources "${CMAKE_SOURCE_DIR}/${folder}/${excluded}")
  endforeach()

  set(visible ${folder})
  foreach(lower ${layer_USES})
    get_property(lower_visible GLOBAL PROPERTY LK_LAYER_VISIBLE_${lower})
    if(NOT lower_visible)
      message(FATAL_ERROR "layer ${folder} uses ${lower}, which is not a layer below it")
    endif()
    list(APPEND visible ${lower_visible})
  endforeach()
  list(REMOVE_DUPLICATES visible)
  set_property(GLOBAL PROPERTY LK_LAYER_VISIBLE_${folder} ${visible})

  set(view "${CMAKE_BINARY_DIR}/layer_headers/${folder}")
  file(REMOVE_RECURSE "${view}")
  file(MAKE_DIRECTORY "${view}")
  foreach(name ${visible})
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${name}" "${view}/${name}" SYMBOLIC)
  endforeach()
  set_property(GLOBAL PROPERTY LK_LAYER_VIEW_${folder} "${view}")

  add_library(lk_${folder} STATIC ${sources})
  target_include_directories(lk_${folder} PRIVATE "${view}")
  foreach(lower ${layer_USES})
    target_link_libraries(lk_${folder} PUBLIC lk_${lower})
  endforeach()
  target_link_libraries(lk_${folder} PUBLIC ${layer_LIBRARIES})
endfunction()

# Puts a target (a program living in a layer's folder) behind the same wall.
function(lk_use_layer_headers target folder)
  get_property(view GLOBAL PROPERTY LK_LAYER_VIEW_${folder})
  target_include_directories(${target} PRIVATE "${view}")
endfunction()
