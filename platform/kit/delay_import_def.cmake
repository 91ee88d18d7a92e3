# Writes a module-definition file (DEF) that lists every function an import library imports, with
# the decorated names the compiler refers to them by:
#   cmake -DNM=... -DIMPORT_LIBRARY=... -DDEF=... [-DLEADING_UNDERSCORE=ON] -P delay_import_def.cmake
# LEADING_UNDERSCORE: the target's C names carry a leading "_" (i686), which the DEF file leaves out.
execute_process(COMMAND ${NM} ${IMPORT_LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot read ${IMPORT_LIBRARY}")
endif()
# Import thunks: "__imp_" followed by the C name, e.g. "__imp_GdipAlloc" or, on i686,
# "__imp__GdipAlloc@4".
string(REGEX MATCHALL " I __imp_[A-Za-z0-9_@]+" imports "${symbols}")
set(names "")
foreach(entry ${imports})
  string(REGEX REPLACE "^ I __imp_" "" name "${entry}")
  if(LEADING_UNDERSCORE)
    string(REGEX REPLACE "^_" "" name "${name}")
  endif()
  list(APPEND names "${name}")
endforeach()
list(REMOVE_DUPLICATES names)
list(LENGTH names count)
if(count EQUAL 0)
  message(FATAL_ERROR "${IMPORT_LIBRARY} lists no imports")
endif()
list(JOIN names "\n" lines)
file(WRITE ${DEF} "EXPORTS\n${lines}\n")
