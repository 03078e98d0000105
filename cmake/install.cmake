# Installing Tobelu like a desktop program:
#
#   <prefix>/lib/tobelu/tobelu            the program
#   <prefix>/lib/tobelu/help/index.htm    its help, beside it
#   <prefix>/bin/tobelu                   a link to ../lib/tobelu/tobelu
#   <prefix>/bin/tobelu-cli               the command-line tool
#   <prefix>/share/applications/tobelu.desktop
#   <prefix>/share/icons/hicolor/<size>x<size>/apps/tobelu.png
#   <prefix>/share/man/man1/tobelu.1, tobelu-cli.1          manual pages
#   <prefix>/share/man/ja/man1/tobelu.1, tobelu-cli.1       in Japanese
#   <prefix>/share/metainfo/io.github.tobelu.tobelu.metainfo.xml
#                                         what software centres list
#   <prefix>/share/tobelu/translations/tobelu-cli_en.qm, tobelu_en.qm
#                                         English of what the programs print
#   <prefix>/share/bash-completion/completions/tobelu-cli, tobelu
#                                         bash completion
#
# The program finds its help from the folder of its real file, with links
# resolved, so it works when started through the link in bin. In the build
# tree the help folder is made beside the built program as well, with the
# project's version filled in.
#
# Include this file after the targets have been defined (after
# add_subdirectory(src)).

include(GNUInstallDirs)

set(TOBELU_PROGRAM_DIR "lib/tobelu" CACHE STRING
    "Folder, below the install prefix, that holds the program and its help folder")

set(tobelu_source_dir "${CMAKE_CURRENT_LIST_DIR}/..")
set(tobelu_help_dir "${tobelu_source_dir}/help")
set(tobelu_icon_sizes 16 22 24 32 48 64 128 256)

# The manual pages, with the project's version filled in, in the build tree
# under man/ and man/ja/, as they are installed.
set(TOBELU_MAN_PAGES)
function(tobelu_man_page program)
  foreach(folder IN ITEMS "man" "man/ja")
    set(page "${CMAKE_BINARY_DIR}/${folder}/${program}.1")
    configure_file("${tobelu_source_dir}/${folder}/${program}.1.in" "${page}" @ONLY)
    string(REPLACE "man" "" language "${folder}")
    install(FILES "${page}" DESTINATION ${CMAKE_INSTALL_MANDIR}${language}/man1)
    list(APPEND TOBELU_MAN_PAGES "${page}")
  endforeach()
  set(TOBELU_MAN_PAGES "${TOBELU_MAN_PAGES}" PARENT_SCOPE)
endfunction()

if(TARGET tobelu-cli)
  install(TARGETS tobelu-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  tobelu_man_page(tobelu-cli)
  install(FILES "${TOBELU_COMPLETION_DIR}/tobelu-cli" DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

if(TARGET tobelu)
  install(TARGETS tobelu RUNTIME DESTINATION ${TOBELU_PROGRAM_DIR})
  tobelu_man_page(tobelu)
  # Its completion beside that of tobelu-cli in the build tree, for the tests.
  configure_file("${tobelu_source_dir}/data/completion/tobelu" "${TOBELU_COMPLETION_DIR}/tobelu" COPYONLY)
  install(FILES "${TOBELU_COMPLETION_DIR}/tobelu" DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

  # The link in bin, relative so that the installed tree can be moved. The
  # folders are taken at install time, so that `cmake --install --prefix`
  # and DESTDIR are honoured.
  set(tobelu_link_code [[
    set(bin_dir "@CMAKE_INSTALL_BINDIR@")
    set(program_dir "@TOBELU_PROGRAM_DIR@")
    if(NOT IS_ABSOLUTE "${bin_dir}")
      set(bin_dir "${CMAKE_INSTALL_PREFIX}/${bin_dir}")
    endif()
    if(NOT IS_ABSOLUTE "${program_dir}")
      set(program_dir "${CMAKE_INSTALL_PREFIX}/${program_dir}")
    endif()
    file(RELATIVE_PATH link_target "${bin_dir}" "${program_dir}/tobelu")
    set(link "$ENV{DESTDIR}${bin_dir}/tobelu")
    message(STATUS "Installing: ${link} -> ${link_target}")
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${bin_dir}")
    file(REMOVE "${link}")
    file(CREATE_LINK "${link_target}" "${link}" SYMBOLIC)
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${bin_dir}/tobelu")
  ]])
  string(CONFIGURE "${tobelu_link_code}" tobelu_link_code @ONLY)
  install(CODE "${tobelu_link_code}")

  install(FILES "${tobelu_source_dir}/data/tobelu.desktop" DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES "${tobelu_source_dir}/data/io.github.tobelu.tobelu.metainfo.xml"
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size IN LISTS tobelu_icon_sizes)
    install(FILES "${tobelu_source_dir}/src/widgets/icons/tobelu-${size}.png"
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME tobelu.png)
  endforeach()

  # The help folder beside the built program, made at configure time (CMake
  # runs again when a help file changes). A file ending in ".in" gets the
  # project's version filled in and loses the ending; the rest are copied.
  get_target_property(tobelu_output_dir tobelu RUNTIME_OUTPUT_DIRECTORY)
  if(NOT tobelu_output_dir)
    get_target_property(tobelu_output_dir tobelu BINARY_DIR)
  endif()
  set(tobelu_built_help_dir "${tobelu_output_dir}/help")
  file(GLOB_RECURSE tobelu_help_files CONFIGURE_DEPENDS RELATIVE "${tobelu_help_dir}" "${tobelu_help_dir}/*")
  foreach(file IN LISTS tobelu_help_files)
    if(file MATCHES "\\.in$")
      string(REGEX REPLACE "\\.in$" "" built "${file}")
      configure_file("${tobelu_help_dir}/${file}" "${tobelu_built_help_dir}/${built}" @ONLY)
    else()
      configure_file("${tobelu_help_dir}/${file}" "${tobelu_built_help_dir}/${file}" COPYONLY)
    endif()
  endforeach()
  install(DIRECTORY "${tobelu_built_help_dir}/" DESTINATION ${TOBELU_PROGRAM_DIR}/help)
endif()
