# CPack runs this on the staged files before it builds the Debian package: the manual pages are
# compressed as Debian keeps them (gzip -9n: no file name or time inside, so the package's bytes
# do not depend on when it was made).
file(GLOB pages ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/man/man1/*.1)
foreach(page ${pages})
  execute_process(COMMAND gzip -9nf ${page} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip could not compress ${page}")
  endif()
endforeach()
