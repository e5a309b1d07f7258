# SPDX-License-Identifier: GPL-3.0-or-later
# VOK in the user's language: the catalogue template made from the sources, each translation
# checked and compiled where vok finds it in the build tree and installed where it finds it
# beside bin/, the desktop entries and the metainfo merged with their translations, and the help
# and man pages translated by po4a. With the tests, the pseudo-locale en@pseudo as well.
#
# Translators: `cmake --build build --target vok-po-update` brings po/vok.pot, po/docs/vok-docs.pot
# and every po/LANG.po and po/docs/LANG.po up to date with the sources; a new language is a line
# in po/LINGUAS and its two .po files.

find_program(VOK_XGETTEXT xgettext REQUIRED)
find_program(VOK_MSGMERGE msgmerge REQUIRED)
find_program(VOK_MSGFMT msgfmt REQUIRED)
find_program(VOK_PO4A po4a REQUIRED)
find_program(VOK_PO4A_TRANSLATE po4a-translate REQUIRED)

set(VOK_PO_DIR ${CMAKE_SOURCE_DIR}/po)
set(VOK_PO_BUILD_DIR ${CMAKE_BINARY_DIR}/po)
# vok, the bar and the test programs all lie in the build tree's top folder; locale/ beside them
# is where they find the catalogues (platform/translate.cpp).
set(VOK_LOCALE_BUILD_DIR ${CMAKE_BINARY_DIR}/locale)
set(VOK_HELP_BUILD_DIR ${CMAKE_BINARY_DIR}/help)
set(VOK_MAN_BUILD_DIR ${CMAKE_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${VOK_PO_BUILD_DIR}/docs)

# The languages VOK ships: po/LINGUAS, as msgfmt --desktop and --xml read it too.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VOK_PO_DIR}/LINGUAS)
file(STRINGS ${VOK_PO_DIR}/LINGUAS linguas_lines REGEX "^[^#]")
string(REGEX MATCHALL "[^ \t;]+" VOK_LANGUAGES "${linguas_lines}")

# --- Where the installed programs find the catalogues -------------------------------------------

file(RELATIVE_PATH VOK_LOCALE_RELATIVE_DIR ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LOCALEDIR})
target_compile_definitions(vok_platform PRIVATE VOK_LOCALE_RELATIVE_DIR="${VOK_LOCALE_RELATIVE_DIR}")
# The module and the bar ask the same catalogue from inside Qt, and give Qt its own words.
target_sources(vok-gui PRIVATE ${CMAKE_SOURCE_DIR}/platform/translate.cpp ${CMAKE_SOURCE_DIR}/platform/process.cpp
  ${CMAKE_SOURCE_DIR}/resources/qt_words.cpp)
target_compile_definitions(vok-gui PRIVATE VOK_LOCALE_RELATIVE_DIR="${VOK_LOCALE_RELATIVE_DIR}")
target_sources(vok_dropper_core PRIVATE ${CMAKE_SOURCE_DIR}/resources/qt_words.cpp)

# --- The program's catalogue --------------------------------------------------------------------

# Every text the programs show is marked by one of these (platform/translate.h,
# resources/translatable.h, gui/translated.h); no default keyword of xgettext's is taken.
set(vok_keywords
  --keyword --keyword=N_ --keyword=NC_:1c,2 --keyword=NP_:1,2
  --keyword=Translate --keyword=TranslatePlural:1,2 --keyword=TranslateInContext:1c,2
  --keyword=TranslatedText --keyword=TranslatedPlural:1,2 --keyword=TranslatedInContext:1c,2)
set(vok_text_sources)
foreach(room app ui store trash mover profile platform gui resources dropper)
  file(GLOB_RECURSE room_sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
    ${CMAKE_SOURCE_DIR}/${room}/*.cpp ${CMAKE_SOURCE_DIR}/${room}/*.h)
  list(APPEND vok_text_sources ${room_sources})
endforeach()
list(SORT vok_text_sources)
set(vok_entry_templates resources/vok.desktop.in dropper/vok-dropper.desktop.in)
# The metainfo's texts are collected from its template in the source tree, and merged into the
# copy the build has given the version (the top CMakeLists.txt).
set(vok_metainfo_source resources/io.github.vok.vok.metainfo.xml.in)
set(vok_metainfo_template ${CMAKE_BINARY_DIR}/metainfo/io.github.vok.vok.metainfo.xml.in)

set(VOK_POT ${VOK_PO_BUILD_DIR}/vok.pot)
set(vok_pot_header --package-name=vok --package-version=${PROJECT_VERSION} "--copyright-holder=VOK's authors")
add_custom_command(OUTPUT ${VOK_POT}
  COMMAND ${VOK_XGETTEXT} ${vok_pot_header} --from-code=UTF-8 --language=C++ ${vok_keywords}
    --add-comments=TRANSLATORS: --sort-by-file -o ${VOK_POT} ${vok_text_sources}
  COMMAND ${VOK_XGETTEXT} ${vok_pot_header} --from-code=UTF-8 --join-existing --sort-by-file -o ${VOK_POT}
    ${vok_entry_templates} ${vok_metainfo_source}
  WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
  DEPENDS ${vok_text_sources} ${vok_entry_templates} ${vok_metainfo_source}
  COMMENT "Collecting VOK's texts into po/vok.pot"
  VERBATIM)

# A translation is checked as msgfmt checks one (formats that take the English's arguments, one
# mnemonic where the English has one, a sound header); a fault stops the build.
function(vok_compile_catalogue po mo)
  get_filename_component(mo_dir ${mo} DIRECTORY)
  add_custom_command(OUTPUT ${mo}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${mo_dir}
    COMMAND ${VOK_MSGFMT} --check --check-accelerators=& -o ${mo} ${po}
    DEPENDS ${po} ${ARGN}
    COMMENT "Checking and compiling ${po}"
    VERBATIM)
endfunction()

set(vok_catalogues)
set(vok_po_files)
foreach(lang ${VOK_LANGUAGES})
  set(mo ${VOK_LOCALE_BUILD_DIR}/${lang}/LC_MESSAGES/vok.mo)
  vok_compile_catalogue(${VOK_PO_DIR}/${lang}.po ${mo})
  list(APPEND vok_catalogues ${mo})
  list(APPEND vok_po_files ${VOK_PO_DIR}/${lang}.po)
  # With vok itself: the terminal speaks the language without the Qt half.
  install(FILES ${mo} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${lang}/LC_MESSAGES COMPONENT vok)
endforeach()

# --- The desktop entries and the metainfo, with every language's names in them -----------------

# msgfmt's --desktop or --xml: the build tree's copy of the template, with every language of
# po/LINGUAS merged in beside the English.
set(vok_merged_files)
foreach(template ${vok_entry_templates} ${vok_metainfo_template})
  get_filename_component(name ${template} NAME_WLE)
  cmake_path(ABSOLUTE_PATH template BASE_DIRECTORY ${CMAKE_SOURCE_DIR})
  if(name MATCHES "\\.desktop$")
    set(mode --desktop)
  else()
    set(mode --xml)
  endif()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${name}
    COMMAND ${VOK_MSGFMT} ${mode} --template=${template} -d ${VOK_PO_DIR} -o ${CMAKE_BINARY_DIR}/${name}
    DEPENDS ${template} ${vok_po_files} ${VOK_PO_DIR}/LINGUAS
    COMMENT "Translating ${name}"
    VERBATIM)
  list(APPEND vok_merged_files ${CMAKE_BINARY_DIR}/${name})
endforeach()

# --- The help pages and the man pages ------------------------------------------------------------

string(REPLACE ";" " " VOK_PO4A_LANGUAGES "${VOK_LANGUAGES}")
set(VOK_PO4A_CONFIG ${VOK_PO_BUILD_DIR}/po4a.cfg)
configure_file(${VOK_PO_DIR}/po4a.cfg.in ${VOK_PO4A_CONFIG} @ONLY)
set(vok_help_pages index.html options.html dirsetup.html)
set(vok_man_pages vok.1 vok-dropper.1)
# po4a reads its masters from the build tree: the man pages as the build has given them the
# version (the top CMakeLists.txt), and copies of the help pages beside them.
set(vok_docs_masters)
foreach(page ${vok_help_pages})
  configure_file(${CMAKE_SOURCE_DIR}/resources/help/${page} ${CMAKE_BINARY_DIR}/resources/help/${page} COPYONLY)
  list(APPEND vok_docs_masters ${CMAKE_BINARY_DIR}/resources/help/${page})
endforeach()
foreach(page ${vok_man_pages})
  list(APPEND vok_docs_masters ${CMAKE_BINARY_DIR}/man/${page})
endforeach()

# po4a reads a translation from the build tree before the source tree, so each run starts from
# fresh copies of the source's; a man page is written only once translated far enough, so each
# language's folder starts empty.
set(vok_docs_prepare)
set(vok_docs_po_files)
set(vok_help_translated)
foreach(lang ${VOK_LANGUAGES})
  list(APPEND vok_docs_po_files ${VOK_PO_DIR}/docs/${lang}.po)
  list(APPEND vok_docs_prepare
    COMMAND ${CMAKE_COMMAND} -E copy ${VOK_PO_DIR}/docs/${lang}.po ${VOK_PO_BUILD_DIR}/docs/${lang}.po
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${VOK_MAN_BUILD_DIR}/${lang})
  foreach(page ${vok_help_pages})
    list(APPEND vok_help_translated ${VOK_HELP_BUILD_DIR}/${lang}/${page})
  endforeach()
endforeach()
set(VOK_DOCS_POT ${VOK_PO_BUILD_DIR}/docs/vok-docs.pot)
set(vok_po4a_header "--copyright-holder=VOK's authors")
set(vok_docs_stamp ${VOK_PO_BUILD_DIR}/docs/translated.stamp)
add_custom_command(OUTPUT ${vok_docs_stamp} ${VOK_DOCS_POT} ${vok_help_translated}
  ${vok_docs_prepare}
  COMMAND ${VOK_PO4A} --force ${vok_po4a_header} --srcdir ${CMAKE_BINARY_DIR} --destdir ${CMAKE_BINARY_DIR}
    ${VOK_PO4A_CONFIG}
  COMMAND ${CMAKE_COMMAND} -E touch ${vok_docs_stamp}
  DEPENDS ${vok_docs_masters} ${vok_docs_po_files} ${VOK_PO4A_CONFIG}
  COMMENT "Translating the help pages and the man pages"
  VERBATIM)
foreach(lang ${VOK_LANGUAGES})
  foreach(page ${vok_man_pages})
    # Each page with its program's component, as the English one is.
    if(page STREQUAL "vok-dropper.1")
      set(component dropper)
    else()
      set(component vok)
    endif()
    install(FILES ${VOK_MAN_BUILD_DIR}/${lang}/${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/${lang}/man1 OPTIONAL
      COMPONENT ${component})
  endforeach()
endforeach()

# --- The pseudo-locale, for the tests ------------------------------------------------------------

set(vok_help_languages ${VOK_LANGUAGES})
set(pseudo_docs)
if(BUILD_TESTING)
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  set(pseudo en@pseudo)
  set(pseudo_script ${VOK_PO_DIR}/pseudo_locale.py)
  set(pseudo_po ${VOK_PO_BUILD_DIR}/${pseudo}.po)
  add_custom_command(OUTPUT ${pseudo_po}
    COMMAND ${Python3_EXECUTABLE} ${pseudo_script} ${VOK_POT} ${pseudo_po}
    DEPENDS ${VOK_POT} ${pseudo_script}
    COMMENT "Making the pseudo-locale ${pseudo}"
    VERBATIM)
  set(pseudo_mo ${VOK_LOCALE_BUILD_DIR}/${pseudo}/LC_MESSAGES/vok.mo)
  vok_compile_catalogue(${pseudo_po} ${pseudo_mo})
  list(APPEND vok_catalogues ${pseudo_mo})

  # The help pages and the man pages in the pseudo-locale, every text translated, by a po4a
  # configuration of their own that reads the template and the translation without changing them.
  set(pseudo_docs_po ${VOK_PO_BUILD_DIR}/docs/${pseudo}.po)
  add_custom_command(OUTPUT ${pseudo_docs_po}
    COMMAND ${Python3_EXECUTABLE} ${pseudo_script} ${VOK_DOCS_POT} ${pseudo_docs_po}
    DEPENDS ${VOK_DOCS_POT} ${vok_docs_stamp} ${pseudo_script}
    VERBATIM)
  set(VOK_PO4A_LANGUAGES ${pseudo})
  set(pseudo_po4a_config ${VOK_PO_BUILD_DIR}/po4a-pseudo.cfg)
  configure_file(${VOK_PO_DIR}/po4a.cfg.in ${pseudo_po4a_config} @ONLY)
  foreach(page ${vok_help_pages})
    list(APPEND pseudo_docs ${VOK_HELP_BUILD_DIR}/${pseudo}/${page})
  endforeach()
  foreach(page ${vok_man_pages})
    list(APPEND pseudo_docs ${VOK_MAN_BUILD_DIR}/${pseudo}/${page})
  endforeach()
  add_custom_command(OUTPUT ${pseudo_docs}
    COMMAND ${VOK_PO4A} --no-update --force --srcdir ${CMAKE_BINARY_DIR} --destdir ${CMAKE_BINARY_DIR}
      ${pseudo_po4a_config}
    DEPENDS ${vok_docs_masters} ${pseudo_docs_po} ${pseudo_po4a_config}
    COMMENT "Translating the help pages and the man pages into ${pseudo}"
    VERBATIM)
  list(APPEND vok_help_languages ${pseudo})

  # A German desktop's locale for the tests, built from the locales package into the build tree
  # (LOCPATH), so that they need no locale installed on the machine.
  find_program(VOK_LOCALEDEF localedef REQUIRED)
  set(german_locale ${CMAKE_BINARY_DIR}/locales/de_DE.UTF-8)
  add_custom_command(OUTPUT ${german_locale}/LC_CTYPE
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locales
    COMMAND ${VOK_LOCALEDEF} --inputfile=de_DE --charmap=UTF-8 ${german_locale}
    COMMENT "Building the locale de_DE.UTF-8 for the tests"
    VERBATIM)
  add_custom_target(vok-test-locales DEPENDS ${german_locale}/LC_CTYPE)
endif()

# The translated help pages go into the module beside the English ones, each language in a
# folder of its own (gui/help.cpp), with the style sheet the pages link to beside them.
set(vok_help_resources)
foreach(lang ${vok_help_languages})
  set(css ${VOK_HELP_BUILD_DIR}/${lang}/help.css)
  add_custom_command(OUTPUT ${css}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/resources/help/help.css ${css}
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/help/help.css
    VERBATIM)
  foreach(page ${vok_help_pages} help.css)
    list(APPEND vok_help_resources ${VOK_HELP_BUILD_DIR}/${lang}/${page})
  endforeach()
endforeach()
qt_add_resources(vok-gui vok_help_translations PREFIX "/resources/help" BASE ${VOK_HELP_BUILD_DIR}
  FILES ${vok_help_resources})

# Every file above is made by this one target, and whatever uses them waits for it: a second
# target listing them would run their commands again beside it.
add_custom_target(vok-translations ALL
  DEPENDS ${vok_catalogues} ${vok_merged_files} ${vok_docs_stamp} ${pseudo_docs} ${vok_help_resources})
add_dependencies(vok vok-translations)
add_dependencies(vok-gui vok-translations)

# --- For translators ----------------------------------------------------------------------------

set(vok_po_updates)
foreach(lang ${VOK_LANGUAGES})
  list(APPEND vok_po_updates
    COMMAND ${VOK_MSGMERGE} --quiet --update --backup=none --previous ${VOK_PO_DIR}/${lang}.po ${VOK_PO_DIR}/vok.pot)
endforeach()
add_custom_target(vok-po-update
  COMMAND ${CMAKE_COMMAND} -E copy ${VOK_POT} ${VOK_PO_DIR}/vok.pot
  ${vok_po_updates}
  COMMAND ${VOK_PO4A} --force --no-translations ${vok_po4a_header} --srcdir ${CMAKE_BINARY_DIR} --destdir ${CMAKE_SOURCE_DIR} ${VOK_PO4A_CONFIG}
  DEPENDS ${VOK_POT}
  COMMENT "Bringing po/ up to date with the sources"
  VERBATIM)
add_dependencies(vok-po-update vok-translations)
