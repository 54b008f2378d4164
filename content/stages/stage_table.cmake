# The stages' difficulty table, from the solver's own figures.
#
#   cmake -DSOLVE=kibbo-solve -DARCHIVE=KIBBO.QAF -DOUT=stage-table.md -P stage_table.cmake
#     solves every stage of the built archive (kibbo-solve --table) and writes the table without
#     its time column, so the same stages always give the same bytes;
#   cmake -DTABLE=stage-table.md -DREADME=README.md -P stage_table.cmake
#     puts that table into the README between its two marker lines.
set(begin_marker "<!-- The table below is made by the build (stage-table.md); do not edit it here. -->")
set(end_marker "<!-- End of the made table. -->")

if(DEFINED SOLVE)
  execute_process(COMMAND ${SOLVE} --table ${ARCHIVE} OUTPUT_VARIABLE table RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "kibbo-solve could not solve every stage:\n${table}")
  endif()
  string(REGEX REPLACE "\\| [^|\n]*\\|\n" "|\n" table "${table}")
  string(REGEX REPLACE "\\|---:\\|\n" "|\n" table "${table}")
  string(REPLACE "| Map" "| " table "${table}")
  string(REGEX REPLACE "\\| 0+([0-9])" "| \\1" table "${table}")
  file(WRITE ${OUT} "${table}")
elseif(DEFINED TABLE)
  file(READ ${TABLE} table)
  file(READ ${README} readme)
  string(FIND "${readme}" "${begin_marker}" at)
  string(FIND "${readme}" "${end_marker}" end)
  if(at LESS 0 OR end LESS at)
    message(FATAL_ERROR "${README} has no marker lines for the stage table")
  endif()
  string(LENGTH "${begin_marker}\n" skip)
  math(EXPR start "${at} + ${skip}")
  string(SUBSTRING "${readme}" 0 ${start} head)
  string(SUBSTRING "${readme}" ${end} -1 tail)
  file(WRITE ${README} "${head}${table}${tail}")
endif()
