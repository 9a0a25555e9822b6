# Each subsystem folder of Lodrek/ becomes one static library holding every
# source under it; a subsystem may use only those built before it, so a folder
# that is broken halfway never stops the ones below it from building.
#
# The lower libraries name exactly what they link (LINKS), so the layers hold
# by construction: data/ sees no Gui, qtf/ no widgets, and only companies/
# reads and writes archives. A library without LINKS (the upper subsystems)
# links every library before it and the Qt modules of the user interface.
#
# A feature's engine (its stores, documents, computations and file writers)
# is declared with ENGINE: it links Qt Core and Sql, data, core, qtf and the
# engines declared before it, never a Gui or widget module.
# LODREK_ENGINE_SUBSYSTEMS lists the engines; the tests probe each of them.
#
# A subsystem may sit in a subfolder of another (qtf/layout above qtf, a
# feature's dialogs above its engine): the outer one names it in EXCLUDE. LODREK_SUBSYSTEM_DIRS keeps the folders in
# the same order as LODREK_SUBSYSTEMS; the tests and the include-order check
# read the layers from it.
set(LODREK_QT_LIBS Qt6::Core Qt6::Gui Qt6::Widgets Qt6::PrintSupport Qt6::Sql Qt6::Svg)
set(LODREK_SUBSYSTEMS "")
set(LODREK_SUBSYSTEM_DIRS "")
set(LODREK_ENGINE_SUBSYSTEMS "")

function(lodrek_subsystem name dir)
  cmake_parse_arguments(ARG "ENGINE" "" "EXCLUDE;LINKS;PRIVATE_LINKS" ${ARGN})
  set(base ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${base}/*.cpp ${base}/*.h ${base}/*.qrc)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "^${base}/${ex}/")
  endforeach()
  list(FILTER srcs EXCLUDE REGEX "/main\\.cpp$")
  if(ARG_ENGINE)
    set(links Qt6::Core Qt6::Sql lodrek_data lodrek_core lodrek_qtf ${LODREK_ENGINE_SUBSYSTEMS})
  elseif(ARG_LINKS)
    set(links ${ARG_LINKS})
  else()
    set(links ${LODREK_QT_LIBS} SQLite::SQLite3 ${LODREK_SUBSYSTEMS})
  endif()
  set(cpp ${srcs})
  list(FILTER cpp INCLUDE REGEX "\\.(cpp|qrc)$")
  if(cpp)
    add_library(lodrek_${name} STATIC ${srcs})
    target_include_directories(lodrek_${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(lodrek_${name} PUBLIC ${links})
    if(ARG_PRIVATE_LINKS)
      target_link_libraries(lodrek_${name} PRIVATE ${ARG_PRIVATE_LINKS})
    endif()
  else()
    add_library(lodrek_${name} INTERFACE)
    target_include_directories(lodrek_${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(lodrek_${name} INTERFACE ${links} ${ARG_PRIVATE_LINKS})
  endif()
  list(APPEND LODREK_SUBSYSTEMS lodrek_${name})
  list(APPEND LODREK_SUBSYSTEM_DIRS ${dir})
  if(ARG_ENGINE)
    list(APPEND LODREK_ENGINE_SUBSYSTEMS lodrek_${name})
    set(LODREK_ENGINE_SUBSYSTEMS ${LODREK_ENGINE_SUBSYSTEMS} PARENT_SCOPE)
  endif()
  set(LODREK_SUBSYSTEMS ${LODREK_SUBSYSTEMS} PARENT_SCOPE)
  set(LODREK_SUBSYSTEM_DIRS ${LODREK_SUBSYSTEM_DIRS} PARENT_SCOPE)
endfunction()
