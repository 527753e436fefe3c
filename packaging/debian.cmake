# The Debian package (./package.sh): the programs, a man page for each and one
# for the base folder's files, the README, copyright and changelog, and the
# systemd units of the nightly run, made by CPack's DEB generator with the
# dependencies dpkg-shlibdeps finds. Everything carries the project version.

find_program(TARVEK_SCDOC scdoc REQUIRED)
find_program(TARVEK_GZIP gzip REQUIRED)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "tarvek maintainers <maintainers@users.noreply.c-seed-0c1945e2.example>")

# The release date is the one of the newest changelog entry; the Debian
# changelog and the man pages show it too.
file(STRINGS packaging/changelog.in tarvek_heading LIMIT_COUNT 1)
if(NOT tarvek_heading MATCHES "^tarvek @PROJECT_VERSION@ \\(([0-9]+-[0-9]+-[0-9]+)\\)$")
  message(FATAL_ERROR "packaging/changelog.in: the first line is not 'tarvek @PROJECT_VERSION@ (YYYY-MM-DD)'")
endif()
execute_process(COMMAND date -u -d "${CMAKE_MATCH_1} 12:00" +%s
                OUTPUT_VARIABLE tarvek_release_epoch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND date -u -R -d "@${tarvek_release_epoch}"
                OUTPUT_VARIABLE tarvek_release_date_rfc2822 OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

set(tarvek_package_dir ${CMAKE_CURRENT_BINARY_DIR}/package)

# Man pages: doc/<name>.<section>.scd with the version filled in, through
# scdoc, hyphenation off (the names of options and files must not break),
# compressed as Debian ships them.
set(tarvek_man_pages tarvek2.1 tarvek.1 tarvek-status.1 tarvek-explain.1 tarvek-convert.1 tarvek.5)
set(tarvek_man_outputs)
foreach(page ${tarvek_man_pages})
  configure_file(doc/${page}.scd ${tarvek_package_dir}/${page}.scd @ONLY)
  string(REGEX REPLACE "^.*\\.([0-9])$" "\\1" section ${page})
  set(out ${tarvek_package_dir}/man/man${section}/${page}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${tarvek_package_dir}/man/man${section}
    COMMAND sh -c "SOURCE_DATE_EPOCH=${tarvek_release_epoch} ${TARVEK_SCDOC} <'${page}.scd' | sed '/^\\.TH /a .nh' >'man/man${section}/${page}'"
    COMMAND ${TARVEK_GZIP} -9nf man/man${section}/${page}
    DEPENDS ${tarvek_package_dir}/${page}.scd
    WORKING_DIRECTORY ${tarvek_package_dir}
    COMMENT "Man page ${page}"
    VERBATIM)
  list(APPEND tarvek_man_outputs ${out})
  install(FILES ${out} DESTINATION share/man/man${section})
endforeach()

# The changelog of tarvek, and Debian's of the package (a package revision -1
# makes a package whose Debian changelog is changelog.Debian.gz).
set(tarvek_changelogs)
foreach(changelog changelog changelog.Debian)
  configure_file(packaging/${changelog}.in ${tarvek_package_dir}/${changelog} @ONLY)
  add_custom_command(OUTPUT ${tarvek_package_dir}/${changelog}.gz
    COMMAND ${TARVEK_GZIP} -9nkf ${changelog}
    DEPENDS ${tarvek_package_dir}/${changelog}
    WORKING_DIRECTORY ${tarvek_package_dir}
    VERBATIM)
  list(APPEND tarvek_changelogs ${tarvek_package_dir}/${changelog}.gz)
endforeach()
add_custom_target(tarvek_package_docs ALL DEPENDS ${tarvek_man_outputs} ${tarvek_changelogs})

set(tarvek_doc share/doc/tarvek)
install(FILES README.md packaging/copyright ${tarvek_changelogs} DESTINATION ${tarvek_doc})

# Units and the system user they run as. Debian 12 keeps unit files below
# /lib (its merged /usr is not yet the packages' place for them).
install(FILES packaging/tarvek@.service packaging/tarvek@.timer DESTINATION /lib/systemd/system)
install(FILES packaging/tarvek.sysusers DESTINATION lib/sysusers.d RENAME tarvek.conf)
install(FILES packaging/tarvek.lintian-overrides DESTINATION share/lintian/overrides RENAME tarvek)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "monthly dealer-benchmark files from a car dealer's account balances
tarvek reads a car dealer's account balances, exported from the bookkeeping
system as CSV files, and a table that translates the dealer's accounts to
SKR51, and writes for each of the last twelve closed months the make's
HbvData XML file, with a CSV copy of its working table, a protocol log and
diagnostic reports. A month whose XML file exists is not made again, so the
tool can run unattended.

tarvek2 exports one base folder, tarvek every customer folder of a dealer
group; tarvek-status shows the state of every month, tarvek-explain the road
of one figure, tarvek-convert turns records into CSV and back. Systemd units
run the export of a folder every night.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
  ${CMAKE_CURRENT_SOURCE_DIR}/packaging/postinst
  ${CMAKE_CURRENT_SOURCE_DIR}/packaging/prerm
  ${CMAKE_CURRENT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_CURRENT_BINARY_DIR})
include(CPack)
