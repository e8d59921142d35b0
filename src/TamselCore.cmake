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
# The classic IFS collection is read from the source tree when the program runs from its build
# folder; PNG pictures name the program's version.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/model/CIfsLibrary.cpp PROPERTIES
    COMPILE_DEFINITIONS TAMSEL_SOURCE_IFS_DIR="${CMAKE_CURRENT_LIST_DIR}/../resources/ifs")
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/model/CIfsPicture.cpp PROPERTIES
    COMPILE_DEFINITIONS TAMSEL_VERSION_TEXT="${PROJECT_VERSION}")
