# The stages and the demonstration, made from the text sources in content/stages/ and
# content/demo/ by kibbo-map. Included by content/CMakeLists.txt before the archive is packed:
# it adds what it makes to KIBBO_CONTENT_MADE_FILES, under KIBBO_CONTENT_MADE at the paths that
# stages.manifest names (stages/, pictures/, data/).
set(kibbo_content_dir ${CMAKE_CURRENT_LIST_DIR}/..)
file(GLOB kibbo_stage_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/stage[0-9][0-9][0-9].txt)
list(SORT kibbo_stage_sources)
list(LENGTH kibbo_stage_sources kibbo_stage_count)

set(kibbo_stage_outputs
    ${KIBBO_CONTENT_MADE}/data/A_VERSION ${KIBBO_CONTENT_MADE}/data/STAGENUM ${KIBBO_CONTENT_MADE}/data/VISUALMAP)
if(kibbo_stage_count GREATER 0)
  math(EXPR kibbo_last_stage "${kibbo_stage_count} - 1")
  foreach(n RANGE ${kibbo_last_stage})
    string(LENGTH "${n}" digits)
    if(digits EQUAL 1)
      set(n "00${n}")
    elseif(digits EQUAL 2)
      set(n "0${n}")
    endif()
    list(APPEND kibbo_stage_outputs ${KIBBO_CONTENT_MADE}/stages/map${n}.map ${KIBBO_CONTENT_MADE}/pictures/mmap${n}.png)
  endforeach()
endif()

# The thumbnails are miniatures of the board pieces when the sheet is there. The build fails when
# stages.manifest does not list the Map and MMAP entries of exactly these stage files, so that a
# stage added without its lines never gives a STAGENUM that promises a stage the archive lacks.
set(kibbo_stage_parts)
if(EXISTS ${kibbo_content_dir}/pictures/bparts.png)
  set(kibbo_stage_parts --parts ${kibbo_content_dir}/pictures/bparts.png)
endif()

add_custom_command(
  OUTPUT ${kibbo_stage_outputs}
  COMMAND kibbo-map build-stages ${KIBBO_CONTENT_MADE} --version 1 ${kibbo_stage_parts}
          --listed ${CMAKE_CURRENT_LIST_DIR}/stages.manifest ${kibbo_stage_sources}
  DEPENDS kibbo-map ${kibbo_stage_sources} ${CMAKE_CURRENT_LIST_DIR}/stages.cmake
          ${CMAKE_CURRENT_LIST_DIR}/stages.manifest
  COMMENT "Making the stages, their thumbnails and the stage data" VERBATIM)

# The demonstration: its map, and its steps checked on that map (the build fails on a move
# that would not step or steps that do not end with the clear).
add_custom_command(
  OUTPUT ${KIBBO_CONTENT_MADE}/stages/demomap.map ${KIBBO_CONTENT_MADE}/stages/demostep.bin
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KIBBO_CONTENT_MADE}/stages
  COMMAND kibbo-map to-binary ${kibbo_content_dir}/demo/demomap.txt ${KIBBO_CONTENT_MADE}/stages/demomap.map
  COMMAND kibbo-map demo ${kibbo_content_dir}/demo/demostep.txt ${kibbo_content_dir}/demo/demomap.txt
          ${KIBBO_CONTENT_MADE}/stages/demostep.bin
  DEPENDS kibbo-map ${kibbo_content_dir}/demo/demomap.txt ${kibbo_content_dir}/demo/demostep.txt
  COMMENT "Making the demonstration" VERBATIM)

list(APPEND KIBBO_CONTENT_MADE_FILES ${kibbo_stage_outputs} ${KIBBO_CONTENT_MADE}/stages/demomap.map
     ${KIBBO_CONTENT_MADE}/stages/demostep.bin)
