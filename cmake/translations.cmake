# The English translations of what the programs print on a terminal
# (tobelu-cli's messages and usage, tobelu --help): translations/<name>_en.ts,
# kept in the tree, made into .qm files by lrelease (Debian's qt6-l10n-tools)
# into the build tree's share/tobelu/translations, where the built programs
# find them, and installed into <prefix>/share/tobelu/translations.
# scripts/update-translations.sh brings the .ts files up to date with the
# sources.

find_program(TOBELU_LRELEASE NAMES lrelease HINTS /usr/lib/qt6/bin "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" REQUIRED)

set(TOBELU_TRANSLATIONS_DIR "${CMAKE_BINARY_DIR}/share/tobelu/translations")

# tobelu_translation(<target> <name>): builds <name>_en.qm before <target>
# from translations/<name>_en.ts and translations/messages_en.ts (the core's
# messages, which both programs print), and installs it.
function(tobelu_translation target name)
  set(ts "${PROJECT_SOURCE_DIR}/translations/${name}_en.ts" "${PROJECT_SOURCE_DIR}/translations/messages_en.ts")
  set(qm "${TOBELU_TRANSLATIONS_DIR}/${name}_en.qm")
  add_custom_command(OUTPUT "${qm}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${TOBELU_TRANSLATIONS_DIR}"
    COMMAND "${TOBELU_LRELEASE}" -silent ${ts} -qm "${qm}"
    DEPENDS ${ts} VERBATIM)
  add_custom_target(${target}_translation ALL DEPENDS "${qm}")
  add_dependencies(${target} ${target}_translation)
  install(FILES "${qm}" DESTINATION ${CMAKE_INSTALL_DATADIR}/tobelu/translations)
endfunction()
