# The game built for a web page with Emscripten (scripts/web.sh configures and runs this).
# The content, the program's resources and the baked canvas font come from a native build of
# this tree (KIBBO_NATIVE_DIR), whose own tools made them; the songs' synthesizer comes from npm
# (KIBBO_WEB_NPM_DIR, the node_modules folder the script installed). The site lands in site/.
set(KIBBO_NATIVE_DIR "" CACHE PATH "A native build folder of this tree with the content and tools built")
set(KIBBO_WEB_NPM_DIR "" CACHE PATH "node_modules with js-synthesizer")
set(KIBBO_WEB_SOUNDFONT "/usr/share/sounds/sf2/TimGM6mb.sf2" CACHE FILEPATH "The songs' soundfont")
option(KIBBO_WEB_SIMD "Compile the fast kernels onto WebAssembly SIMD" ON)
if(NOT EXISTS "${KIBBO_NATIVE_DIR}/content/builtin_resources.cpp")
  message(FATAL_ERROR "KIBBO_NATIVE_DIR must name a native build of this tree (scripts/web.sh does this)")
endif()

# Emscripten's optimizer, run at link time, needs acorn, which Debian keeps in its own folder.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

# The whole program uses exceptions (a halting message ends the game through one).
add_compile_options(-fexceptions -Wno-unknown-pragmas)
add_link_options(-fexceptions)
if(KIBBO_WEB_SIMD)
  add_compile_options(-msimd128 -msse4.1)
endif()

include(cmake/KibboLayer.cmake)

set(web_kernels kernels_avx2.cpp)
if(NOT KIBBO_WEB_SIMD)
  list(APPEND web_kernels kernels_sse41.cpp)
endif()
# The layers as in the native build; the FreeType face gives way to the baked glyphs the web
# backend reads.
kibbo_layer(kibbo_base     src/base)
kibbo_layer(kibbo_board    src/board             LIBS kibbo_base)
kibbo_layer(kibbo_raster   src/platform/raster   LIBS kibbo_base EXCLUDE canvas_font.cpp)
kibbo_layer(kibbo_platform src/platform          LIBS kibbo_raster kibbo_base)
kibbo_layer(kibbo_backend_web src/platform/backends/web LIBS kibbo_platform)
kibbo_layer(kibbo_runtime  src/runtime           LIBS kibbo_platform)
kibbo_layer(kibbo_archive  src/archive           LIBS kibbo_runtime)
kibbo_layer(kibbo_music    src/music             LIBS kibbo_runtime)
kibbo_layer(kibbo_graphics src/graphics          LIBS kibbo_archive EXCLUDE ${web_kernels})
kibbo_layer(kibbo_effects  src/effects           LIBS kibbo_graphics)
kibbo_layer(kibbo_menu     src/menu              LIBS kibbo_effects)
kibbo_layer(kibbo_rules    src/rules             LIBS kibbo_menu kibbo_music kibbo_board)
kibbo_layer(kibbo_shell    src/shell             LIBS kibbo_rules)

# A copy that changes only when the native build's output does, so a fresh native build does
# not make the web build compile and link again.
configure_file(${KIBBO_NATIVE_DIR}/content/builtin_resources.cpp ${CMAKE_BINARY_DIR}/builtin_resources.cpp COPYONLY)
add_library(kibbo_program_resources STATIC ${CMAKE_BINARY_DIR}/builtin_resources.cpp)
target_link_libraries(kibbo_program_resources PUBLIC kibbo_platform)

set(site ${CMAKE_BINARY_DIR}/site)
add_executable(kibbo src/main/web_main.cpp)
target_link_libraries(kibbo PRIVATE kibbo_shell kibbo_backend_web kibbo_program_resources -lidbfs.js)
set_target_properties(kibbo PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${site} SUFFIX .js)
target_link_options(kibbo PRIVATE
  -sASYNCIFY -sASYNCIFY_IMPORTS=['KibboWebWait'] -sASYNCIFY_STACK_SIZE=1048576
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=5242880
  -sINVOKE_RUN=0 -sEXIT_RUNTIME=0 -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_NAME=KibboProgram
  -sEXPORTED_RUNTIME_METHODS=['callMain','FS','IDBFS']
  -sEXPORTED_FUNCTIONS=['_main','_KibboWebAudioRender'])

# The site: the page, the program, the content and the songs' synthesizer.
set(site_inputs
  ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/web/kibbo-page.js
  ${KIBBO_NATIVE_DIR}/KIBBO.QAF ${KIBBO_NATIVE_DIR}/MDAT.DLL ${KIBBO_NATIVE_DIR}/CANVAS.FNT)
if(EXISTS ${KIBBO_WEB_SOUNDFONT})
  list(APPEND site_inputs ${KIBBO_WEB_SOUNDFONT})
endif()
# Without the synthesizer (npm could not install it) the site plays without music.
if(EXISTS ${KIBBO_WEB_NPM_DIR}/js-synthesizer/dist/js-synthesizer.min.js)
  list(APPEND site_inputs ${KIBBO_WEB_NPM_DIR}/js-synthesizer/dist/js-synthesizer.min.js
                          ${KIBBO_WEB_NPM_DIR}/js-synthesizer/externals/libfluidsynth-2.4.6.js
                          ${KIBBO_WEB_NPM_DIR}/js-synthesizer/externals/LICENSE.fluidsynth.txt)
  set(synth_license ${KIBBO_WEB_NPM_DIR}/js-synthesizer/LICENSE)
endif()
set(site_licenses)
if(synth_license)
  set(site_licenses COMMAND ${CMAKE_COMMAND} -E copy_if_different ${synth_license} ${site}/LICENSE.js-synthesizer.txt)
endif()
add_custom_target(kibbo-site ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${site_inputs} ${site}
  ${site_licenses}
  DEPENDS ${site_inputs} ${synth_license} COMMENT "Assembling the site" VERBATIM)

# The benchmark beside the native one: the kernels, an effect frame and the picture decoder.
add_executable(bench-web-compare bench/web_compare_bench.cpp)
target_link_libraries(bench-web-compare PRIVATE kibbo_effects)
target_compile_options(bench-web-compare PRIVATE -O2)
target_link_options(bench-web-compare PRIVATE -O2 -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1)
