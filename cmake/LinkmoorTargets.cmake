# Helpers that give every library and test target the same shape.
include(GenerateExportHeader)

# linkmoor_library(NAME <target> EXPORT_MACRO <MACRO> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A shared library named after its deliverable, version 1.0, whose headers are
# included as <dir/Header.h> from the source root.
function(linkmoor_library)
    cmake_parse_arguments(ARG "" "NAME;EXPORT_MACRO;EXPORT_HEADER" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
    add_library(${ARG_NAME} SHARED ${ARG_SOURCES})
    set_target_properties(${ARG_NAME} PROPERTIES VERSION 1.0 SOVERSION 1.0)
    target_include_directories(${ARG_NAME} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/exports)
    generate_export_header(${ARG_NAME}
        BASE_NAME ${ARG_NAME}
        EXPORT_MACRO_NAME ${ARG_EXPORT_MACRO}
        EXPORT_FILE_NAME ${PROJECT_BINARY_DIR}/exports/${ARG_EXPORT_HEADER})
    if(ARG_PUBLIC_LIBS)
        target_link_libraries(${ARG_NAME} PUBLIC ${ARG_PUBLIC_LIBS})
    endif()
    if(ARG_PRIVATE_LIBS)
        target_link_libraries(${ARG_NAME} PRIVATE ${ARG_PRIVATE_LIBS})
    endif()
    # Beside each other once installed, so each finds the others it links by its own folder.
    set_target_properties(${ARG_NAME} PROPERTIES INSTALL_RPATH "$ORIGIN")
    install(TARGETS ${ARG_NAME} LIBRARY DESTINATION ${LINKMOOR_INSTALL_LIBDIR} NAMELINK_SKIP)
endfunction()

# linkmoor_test(NAME <target> SOURCES ... LIBS ...)
# A GoogleTest program registered with ctest case by case.
function(linkmoor_test)
    if(NOT LINKMOOR_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBS" ${ARGN})
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${ARG_NAME} PRIVATE
        LINKMOOR_TEST_SERVER="${LINKMOOR_TEST_SERVER}"
        LINKMOOR_DATA_DIR="${LINKMOOR_DATA_DIR}")
    gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()

# linkmoor_qttest(NAME <target> SOURCES ... LIBS ...)
# A QtTest program of the desktop program, run by ctest on the offscreen platform
# so that it needs no display.
function(linkmoor_qttest)
    if(NOT LINKMOOR_TESTS)
        return()
    endif()
    cmake_parse_arguments(ARG "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 300)
    endif()
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    set_target_properties(${ARG_NAME} PROPERTIES AUTOMOC ON)
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} Qt6::Test)
    target_compile_definitions(${ARG_NAME} PRIVATE
        LINKMOOR_TEST_SERVER="${LINKMOOR_TEST_SERVER}"
        LINKMOOR_DATA_DIR="${LINKMOOR_DATA_DIR}"
        LINKMOOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
    set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
endfunction()

# linkmoor_widgets_pch(<target>)
# The Qt Widgets headers that most desktop sources include, parsed once for the target
# instead of once per source file.
function(linkmoor_widgets_pch target)
    if(LINKMOOR_PCH)
        target_precompile_headers(${target} PRIVATE
            <QApplication> <QCheckBox> <QComboBox> <QDialog> <QDialogButtonBox> <QFormLayout>
            <QHBoxLayout> <QHeaderView> <QIcon> <QLabel> <QLineEdit> <QPainter> <QPointer>
            <QPushButton> <QSettings> <QString> <QVBoxLayout> <QWidget>)
    endif()
endfunction()

# linkmoor_discovered_tests_environment(<target> <NAME=value>)
# An environment for every case gtest_discover_tests finds in <target>. The cases only exist
# once ctest reads the discovery's list, so it is set by a file read after that list.
function(linkmoor_discovered_tests_environment target setting)
    set(file ${CMAKE_CURRENT_BINARY_DIR}/${target}_env.cmake)
    file(WRITE ${file}
        "set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT \"${setting}\")\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${file})
endfunction()
