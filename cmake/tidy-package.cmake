# Run by CPack on the staged tree before it builds the package, after the
# pages are compressed: the programs lose the .comment and .note sections
# (the compiler's name and version, nothing a program uses), as Debian's
# own packages do; the changelog, and any other document over 4 KB, is
# gzipped (-n: the same file gives the same bytes).  The examples stay as
# they are, so that the manual pages' commands can name them.
set(root "${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
file(GLOB programs "${root}/*/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND strip --remove-section=.comment --remove-section=.note "${program}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip ${program} failed")
  endif()
endforeach()

file(GLOB docs "${root}/*/share/doc/korvane/*")
foreach(doc IN LISTS docs)
  get_filename_component(name "${doc}" NAME)
  if(IS_DIRECTORY "${doc}" OR name STREQUAL "copyright")
    continue()
  endif()
  file(SIZE "${doc}" size)
  if(name STREQUAL "changelog" OR size GREATER 4096)
    execute_process(COMMAND gzip -9nf "${doc}" RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip ${doc} failed")
    endif()
  endif()
endforeach()
