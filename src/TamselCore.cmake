# The core library: basic types and files (base/), the model (model/), the renderer (render/:
# maps in, hits out) and the export (export/: plan, target, rows, file). Qt Core and Gui, libpng and zlib only: no Widgets, no PrintSupport,
# no CUPS. The program's build and the fuzz targets' (tests/fuzz, built apart with clang and the
# fuzzer's flags) both include this one definition; every file in these rooms is part of it.
file(GLOB TAMSEL_CORE_SOURCES CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_LIST_DIR}/base/*.cpp ${CMAKE_CURRENT_LIST_DIR}/base/*.h
    ${CMAKE_CURRENT_LIST_DIR}/model/*.cpp ${CMAKE_CURRENT_LIST_DIR}/model/*.h
    ${CMAKE_CURRENT_LIST_DIR}/render/*.cpp ${CMAKE_CURRENT_LIST_DIR}/render/*.h
    ${CMAKE_CURRENT_LIST_DIR}/export/*.cpp ${CMAKE_CURRENT_LIST_DIR}/export/*.h)
add_library(tamselcore STATIC ${TAMSEL_CORE_SOURCES})
set_target_properties(tamselcore PROPERTIES AUTOMOC ON)
target_include_directories(tamselcore PUBLIC ${CMAKE_CURRENT_LIST_DIR})
# zlib is named itself: the core calls it directly (picture chunks, the coloured PNG's
# deflate), so it must not depend on libpng happening to link it.
target_link_libraries(tamselcore PUBLIC Qt6::Core Qt6::Gui PNG::PNG ZLIB::ZLIB)
# The classic IFS collection is read from the source tree when the program (or a test program)
# runs from its build folder. A build that is only to be installed, such as the Debian
# package's, turns TAMSEL_FIND_SOURCE_DATA off: its programs then hold no path of the folders
# they were built in, and find the collection where it is installed (share/tamsel/ifs beside
# the program's bin/, or in the system's data folders).
option(TAMSEL_FIND_SOURCE_DATA
       "Let the programs run from the build folder read the IFS collection from the source tree" ON)
if(TAMSEL_FIND_SOURCE_DATA)
    set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/model/CIfsLibrary.cpp PROPERTIES
        COMPILE_DEFINITIONS TAMSEL_SOURCE_IFS_DIR="${CMAKE_CURRENT_LIST_DIR}/../resources/ifs")
endif()
# PNG pictures name the program's version.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/model/CIfsPicture.cpp PROPERTIES
    COMPILE_DEFINITIONS TAMSEL_VERSION_TEXT="${PROJECT_VERSION}")
