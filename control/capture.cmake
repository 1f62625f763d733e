# Keystroke capture of the control: translation to set-2 codes, the key code tables and the
# keyboard hook on Qt. Included by this folder's CMakeLists.txt.
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Test)

# Windows virtual-key codes of Qt keys; also used by the programming tool.
add_library(tq780_virtual_keys STATIC virtual_keys.cc)
target_include_directories(tq780_virtual_keys PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tq780_virtual_keys PRIVATE Qt6::Core)

# The translation: no Qt here. The Linux key code table is the device folder's.
add_library(tq780_keystrokes STATIC scan_translation.cc keystroke_translation.cc)
target_include_directories(tq780_keystrokes PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tq780_keystrokes PUBLIC tq780_device)

# Capture state of a control and the hook, an event filter on the Qt application.
add_library(tq780_capture STATIC key_capture.cc qt_keyboard_hook.cc qt_keystroke.cc
                                 release_holdback.cc chord_order.cc)
target_include_directories(tq780_capture PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tq780_capture PUBLIC tq780_keystrokes PRIVATE tq780_virtual_keys Qt6::Gui)

add_executable(capture_test keystroke_translation_test.cc
                            virtual_keys_test.cc key_capture_without_gui_test.cc
                            release_holdback_test.cc chord_order_test.cc)
target_link_libraries(capture_test PRIVATE tq780x_core tq780_virtual_keys Qt6::Core
                                           GTest::gtest_main)
gtest_discover_tests(capture_test)

# Key events as the platform delivers them, on Qt's offscreen platform.
add_executable(capture_qt_test key_capture_test.cc qt_keystroke_test.cc qt_test_main.cc)
target_link_libraries(capture_qt_test PRIVATE tq780x_core Qt6::Widgets GTest::gtest)
gtest_discover_tests(capture_qt_test PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")

# A host window for capture with real keystrokes, and the run under Xvfb with xdotool.
add_executable(capture_host capture_host_main.cc)
target_link_libraries(capture_host PRIVATE tq780x Qt6::Widgets)

find_program(XVFB_PROGRAM Xvfb)
find_program(XDOTOOL_PROGRAM xdotool)
find_package(Python3 COMPONENTS Interpreter)
if(XVFB_PROGRAM AND XDOTOOL_PROGRAM AND Python3_Interpreter_FOUND)
  add_test(NAME capture_under_xvfb
           COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/capture_xvfb_test.py
                   $<TARGET_FILE:capture_host>)
  set_tests_properties(capture_under_xvfb PROPERTIES TIMEOUT 600
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/capture_host.lsan")
  # The holding back of releases exists only on X11: the case that ends capture during a hold,
  # on a display of its own.
  add_test(NAME capture_qt_test_on_x11
           COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/xvfb_display.py --
                   $<TARGET_FILE:capture_qt_test>
                   --gtest_filter=CaptureThroughQt.AReleaseStillHeldWhenCaptureEndsIsRecorded)
  set_tests_properties(capture_qt_test_on_x11 PROPERTIES
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_SOURCE_DIR}/capture_host.lsan")
endif()
