# What `make install` (cmake --install) puts where, and the Debian package CPack makes of it; in the
# Windows build, the zip of the Windows programs.
#
#   <prefix>/bin/quadrel, <prefix>/bin/quadrel-report
#   <prefix>/share/man/man1/quadrel.1, quadrel-report.1
#   <prefix>/share/doc/quadrel/README.md, docs/cycle-report-example.svg (the README's own link)
#
# The programs link our libraries statically and carry no path of the source or build tree, so an
# installed copy runs from any directory (the log goes to the current one). The version of the
# project() line is the one version: --version, the manual pages and the package take it from here.
if(QUADREL_TSAN OR QUADREL_FUZZ)
  return()
endif()

# Installing only copies: the targets it needs are built first by whoever installs (make install,
# make package, make package-windows), so a test tree never builds all of its tests for it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The Windows download of `make package-windows`: one folder quadrel-<version>-windows-x64 in a zip,
# holding the programs, statically linked (they need no DLL beside the system's), and README.txt,
# which says what to start for what and where the log goes.
if(WIN32)
  install(TARGETS quadrel quadrel-cli quadrel-report RUNTIME DESTINATION .)
  # configure_file ends each line of the template with CR LF, but not the lines of a value it puts in.
  string(REGEX REPLACE "\n+$" "" statuses "${QUADREL_EXIT_STATUSES}")
  string(REPLACE "\n" "\r\n" QUADREL_EXIT_STATUSES_CRLF "${statuses}")
  configure_file(${CMAKE_SOURCE_DIR}/docs/windows/README.txt.in ${CMAKE_BINARY_DIR}/README.txt @ONLY
                 NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME quadrel)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME quadrel-${PROJECT_VERSION}-windows-x64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_STRIP_FILES ON)
  include(CPack)
  return()
endif()

include(GNUInstallDirs)
set(QUADREL_DOC_DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/quadrel)

install(TARGETS quadrel quadrel-report RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# quadrel.1's EXIT STATUS is the list of docs/exit-statuses.txt, which --help prints as it stands:
# each line "  <status>  <text>" becomes a tagged paragraph, a more indented line goes on the text.
string(REPLACE "\\" "\\e" statuses "\n${QUADREL_EXIT_STATUSES}")
string(REGEX REPLACE "\n   +" "\n\\\\&" statuses "${statuses}")
string(REGEX REPLACE "\n  ([^ \n]+) +" "\n.TP\n.B \\1\n\\\\&" statuses "${statuses}")
string(STRIP "${statuses}" QUADREL_EXIT_STATUSES_MAN)

foreach(page quadrel.1 quadrel-report.1)
  configure_file(${CMAKE_SOURCE_DIR}/docs/man/${page}.in ${CMAKE_BINARY_DIR}/man/${page} @ONLY)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${QUADREL_DOC_DESTINATION})
install(FILES ${CMAKE_SOURCE_DIR}/docs/cycle-report-example.svg DESTINATION ${QUADREL_DOC_DESTINATION}/docs)

# The Debian package: `make package` runs CPack in the portable tree, whose kernels are chosen at
# run time, so that the package runs on any x86-64 processor.
set(QUADREL_PACKAGE_CONTACT "Quadrel maintainers <maintainers@quadrel.invalid>"
    CACHE STRING "The Maintainer of the Debian package: the project's address")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quadrel)
set(CPACK_PACKAGE_VENDOR Quadrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${QUADREL_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "test bench for squaring very large integers")
# The Description's first line is the summary; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quadrel squares very large integers with the classic (schoolbook) method,
Karatsuba, Toom-3 and Schoenhage-Strassen (SSA): for each size of a fixed
schedule it builds an input, squares it with every method, checks every
product against the first one and logs the processor cycles of each method,
in Dutch, English or German. It runs in a terminal, or headless on a script
read from standard input. quadrel-report turns the cycle lines of its logs
into SVG plots, a CSV table or a summary of where the fastest method changes.

This package is the portable build: it is not tuned for one processor
(-march=native), and the kernels that use the mulx/adcx/adox instructions are
chosen at run time where the processor has ADX and BMI2. A build from the
sources on the machine that runs it (make install) is tuned for that machine.")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Debian keeps its manual pages compressed (gzip -9n, no name or time inside).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/QuadrelCompressManPages.cmake)
include(CPack)
