# The layers of src/, enforced by the build. All project includes are written
# from src/ ("run/transport.h"), and no library is given src/ itself: each
# library gets an include folder of its layer in the build tree, holding
# links to its own folder of src/ and to the folders its layer may include
# (cmake/layers.txt) and to nothing else, so an include up or across the
# layers finds no file and fails to compile. A folder that holds a layer of
# its own (platform/qt inside platform) is left out of the folder around it.
# Libraries hand their include folder on to what links them, so a test sees
# every layer it links. vok_check_layers() then checks the link lines: a
# library links only libraries of its own layer or of the layers below, and
# only a target marked WIDGETS links Qt Widgets or a library marked so.
#
#   vok_layer(TARGET target FOLDER folder [WIDGETS])   one call per target of src/
#   vok_check_layers()                                 once, after every target

set(VOK_LAYER_TABLE ${CMAKE_CURRENT_LIST_DIR}/layers.txt)
get_filename_component(VOK_LAYER_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/../src ABSOLUTE)
set(VOK_LAYER_BINARY_DIR ${CMAKE_BINARY_DIR}/layers)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VOK_LAYER_TABLE})

file(STRINGS ${VOK_LAYER_TABLE} vok_layer_lines REGEX "^[^#]")
set(VOK_LAYERS)
foreach(line IN LISTS vok_layer_lines)
  string(STRIP "${line}" line)
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(POP_FRONT fields folder)
  list(APPEND VOK_LAYERS ${folder})
  set(VOK_LAYER_USES_${folder} ${fields})
endforeach()
file(REMOVE_RECURSE ${VOK_LAYER_BINARY_DIR})

# The include folder of a layer, made at the first call for it: `out` gets its path.
function(vok_layer_include_folder folder out)
  string(REPLACE "/" "-" name ${folder})
  set(root ${VOK_LAYER_BINARY_DIR}/${name})
  set(${out} ${root} PARENT_SCOPE)
  get_property(made GLOBAL PROPERTY VOK_LAYER_FOLDER_${name})
  if(made)
    return()
  endif()
  set_property(GLOBAL PROPERTY VOK_LAYER_FOLDER_${name} TRUE)
  foreach(seen IN ITEMS ${folder} ${VOK_LAYER_USES_${folder}})
    # The layers of their own inside this folder, by their first step below it.
    set(inner)
    foreach(layer IN LISTS VOK_LAYERS)
      if(layer MATCHES "^${seen}/([^/]+)")
        list(APPEND inner ${CMAKE_MATCH_1})
      endif()
    endforeach()
    get_filename_component(parent ${root}/${seen} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT inner)
      # A folder named before it exists links all the same, and is found
      # once it does.
      file(CREATE_LINK ${VOK_LAYER_SOURCE_DIR}/${seen} ${root}/${seen} SYMBOLIC)
      continue()
    endif()
    # One link per entry, so that a file added to the folder is seen at the
    # next build.
    file(MAKE_DIRECTORY ${root}/${seen})
    file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true
         RELATIVE ${VOK_LAYER_SOURCE_DIR}/${seen} ${VOK_LAYER_SOURCE_DIR}/${seen}/*)
    foreach(entry IN LISTS entries)
      if(NOT entry IN_LIST inner)
        file(CREATE_LINK ${VOK_LAYER_SOURCE_DIR}/${seen}/${entry} ${root}/${seen}/${entry}
             SYMBOLIC)
      endif()
    endforeach()
  endforeach()
endfunction()

function(vok_layer)
  cmake_parse_arguments(L "WIDGETS" "TARGET;FOLDER" "" ${ARGN})
  if(NOT L_FOLDER IN_LIST VOK_LAYERS)
    message(FATAL_ERROR "vok_layer: ${L_TARGET}: src/${L_FOLDER} is no layer of cmake/layers.txt")
  endif()
  vok_layer_include_folder(${L_FOLDER} include_folder)
  target_include_directories(${L_TARGET} PUBLIC ${include_folder})
  set_target_properties(${L_TARGET} PROPERTIES VOK_LAYER ${L_FOLDER} VOK_WIDGETS "${L_WIDGETS}")
  set_property(GLOBAL APPEND PROPERTY VOK_LAYERED_TARGETS ${L_TARGET})
endfunction()

# The targets built in `dir` and the folders below it, into `out`.
function(vok_targets_below dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    vok_targets_below(${subdir} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(vok_check_layers)
  set(problems)
  get_property(layered GLOBAL PROPERTY VOK_LAYERED_TARGETS)
  get_property(subdirs DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    if(NOT subdir MATCHES "^${VOK_LAYER_SOURCE_DIR}/")
      continue()
    endif()
    vok_targets_below(${subdir} targets)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(NOT type STREQUAL "UTILITY" AND NOT target IN_LIST layered)
        list(APPEND problems "${target} has no vok_layer() call")
      endif()
    endforeach()
  endforeach()

  foreach(target IN LISTS layered)
    get_target_property(folder ${target} VOK_LAYER)
    get_target_property(widgets ${target} VOK_WIDGETS)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(NOT links)
      set(links)
    endif()
    foreach(link IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
      set(below NOTFOUND)
      set(below_widgets FALSE)
      if(TARGET ${link})
        get_target_property(below ${link} VOK_LAYER)
        get_target_property(below_widgets ${link} VOK_WIDGETS)
      endif()
      if(below AND NOT below STREQUAL folder AND NOT below IN_LIST VOK_LAYER_USES_${folder})
        list(APPEND problems
             "${target} (src/${folder}) links ${link} of src/${below}, above or beside it")
      endif()
      if(NOT widgets AND (below_widgets OR link MATCHES "^Qt[0-9]*::Widgets$"))
        list(APPEND problems "${target} (src/${folder}) links ${link}, which is Qt Widgets, \
and its vok_layer() call does not say WIDGETS")
      endif()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "Targets cross the layers of cmake/layers.txt:\n  ${text}")
  endif()
endfunction()
